/*
 * Builds and runs the graphic window: a menu bar, a chart popup menu, a seven-panel status bar and
 * four charts, plus, in engineering mode, a measurement panel beside the charts in a splitter. The
 * settings (settings_) and view options (options_) drive plotgraphic, which converts the sample
 * buffer into curves per chart, draws reference overlays, feeds the panel and ends in
 * arrangecharts, which sizes and ranges the charts. grafikstartclick sends the settings over the
 * shell's line and starts a 10 ms timer; each tick posts one exchange, and no further exchange is
 * posted until tickDone has applied the answer to the samples. When a tick reports a plot, the
 * settings taken at the start become recorded_, so the charts keep the names and time base the
 * samples were recorded under. The contents file is read at the first show and written at each
 * close request.
 */
#include "graphs/tgrafikform.h"

#include "common/dialogs.h"
#include "common/errorreport.h"
#include "common/panelstatusbar.h"
#include "common/textfile.h"
#include "common/widgets.h"
#include "common/windowmenu.h"
#include "graphs/analysisview.h"
#include "graphs/axislabels.h"
#include "graphs/channelresolution.h"
#include "graphs/chart.h"
#include "graphs/chartlayout.h"
#include "graphs/graphfile.h"
#include "graphs/graphstatus.h"
#include "graphs/measurepanel.h"
#include "graphs/measuringactions.h"
#include "graphs/plotconversion.h"
#include "graphs/steptestdialog.h"
#include "graphs/tgrafikinitform.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Colour of curve index 0..3; every chart uses the same four, so curve c has one colour in all
// charts.
const QColor kCurveColors[4] = {QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x80, 0x00),
                                QColor(0x00, 0x00, 0x80), QColor(0xFF, 0x00, 0xFF)};

// Widths of status panels 0 to 5; panel 6 takes the remaining width (set to -1 in buildStatusBar).
constexpr int kPanelWidths[6] = {80, 150, 170, 130, 140, 105};

// Lifetime in milliseconds of a click marker from ChartClickSeries before its single-shot timer
// deletes it.
constexpr int kMarkerMs = 5000;

} // namespace

// Order matters: the menus and chart area exist before buildCharts parents the charts to
// chartArea_, and buildMeasuring runs only after that, since it attaches the panel to charts_ and
// adds entries to the chart menu and the Edit menu.
Tgrafikform::Tgrafikform(Shell& shell, QWidget* owner) : QWidget(owner, Qt::Window), shell_(shell) {
    setFont(boldFont());
    buildMenus();
    buildChartMenu();
    buildStatusBar();
    chartArea_ = named(new QWidget(this), QStringLiteral("ChartArea"), QStringLiteral("charts"));
    buildCharts();

    QWidget* centre = chartArea_;
    // Outside engineering mode the chart area itself is the central widget, panel_ stays null (the
    // checks on panel_ below rely on it) and only the window's own resizeEvent rearranges the
    // charts.
    if (shell_.engineering()) {
        auto* splitter = new QSplitter(Qt::Horizontal, this);
        splitter->setObjectName(QStringLiteral("measuresplitter"));
        splitter->addWidget(chartArea_);
        buildMeasuring();
        splitter->addWidget(panel_);
        splitter->setStretchFactor(0, 3);
        splitter->setStretchFactor(1, 1);
        splitter->setChildrenCollapsible(false);
        centre = splitter;
        // The charts follow their area, which the splitter and the panel resize.
        chartArea_->installEventFilter(this);
    }

    // The menu bar is set as the layout's menu bar above the centre, which takes all the stretch;
    // the status bar sits at the bottom.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mainMenu1_);
    layout->addWidget(centre, 1);
    layout->addWidget(statusBar1_);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    // At most one exchange every 10 ms; only grafikstartclick starts the timer, and Timer1event or
    // tickDone stop it once the recording no longer runs.
    timer1_->setInterval(10);
    connect(timer1_, &QTimer::timeout, this, &Tgrafikform::Timer1event);
    // What the charts show until the first recording.
    samples_.fillRamps();
    // Panel texts from the constructed settings; the defaults are filled only at the first show in
    // anzeigeformshow.
    showStatus();
    resize(640, 480);
}

Tgrafikform::~Tgrafikform() {
    // The shared settings dialog is this window's child while it is open for
    // it; it must not go with the window.
    cancelSettingsDialog();
    // The panel would draw its cursors into charts whose label rules read
    // this window's settings, while the window goes.
    if (panel_)
        panel_->detach();
}

// Acts only on a settings dialog that is currently a direct child of this window; without one
// nothing happens.
void Tgrafikform::cancelSettingsDialog() {
    if (auto* dialog = findChild<Tgrafikinitform*>(QString(), Qt::FindDirectChildrenOnly))
        dialog->cancelExchange(this);
}

void Tgrafikform::buildMenus() {
    mainMenu1_ = named(new QMenuBar(this), QStringLiteral("MainMenu1"), QStringLiteral("menu"));
    // The window's bold font from the constructor is undone for the menu bar, which takes the
    // application font.
    mainMenu1_->setFont(QApplication::font());

    // Added first, so the shared working-window menu stands left of Edit and Start.
    addWorkingWindowFileMenu(mainMenu1_, this);

    QMenu* bearbeiten = mainMenu1_->addMenu(QStringLiteral("Edit"));
    setNames(bearbeiten, QStringLiteral("Bearbeiten1"), QStringLiteral("Edit"));
    connect(addEntry(bearbeiten, "formcaption", QStringLiteral("Change title")),
            &QAction::triggered, this, &Tgrafikform::formcaptionclick);
    // The settings dialog opens from the event loop, not from inside the
    // menu's own key or mouse handler: while it is open the project may
    // destroy this window, and the menu with it.
    connect(addEntry(bearbeiten, "grafikinit1", QStringLiteral("Change graphic settings")),
            &QAction::triggered, this, &Tgrafikform::grafikinitclick, Qt::QueuedConnection);

    // One action serves start and cancel: the lambda chooses by the recording state at the time of
    // the click, and showCaption keeps its text in step ("Cancel" while an engineering-mode
    // recording waits).
    startItem_ = mainMenu1_->addAction(QStringLiteral("&Start"));
    startItem_->setObjectName(QStringLiteral("start"));
    connect(startItem_, &QAction::triggered, this, [this] {
        if (shell_.engineering() && recording_.waiting())
            cancelclick();
        else
            startclick();
    });
}

// One popup menu serves all four charts; each chart's menuRequested opens it at the global
// position. The four legend entries are checkable but ungrouped: their handlers keep the
// right/bottom pair and the unlimited/limited pair exclusive through options_ and
// applyViewOptions.
void Tgrafikform::buildChartMenu() {
    chartMenu_ = named(new QMenu(this), QStringLiteral("PopupMenu1"), QStringLiteral("chart"));
    connect(addEntry(chartMenu_, "grafikinit", QStringLiteral("Change grafic settings")),
            &QAction::triggered, this, &Tgrafikform::grafikinitmclick, Qt::QueuedConnection);
    connect(addEntry(chartMenu_, "grafikzeichnen", QStringLiteral("Grafic plot")),
            &QAction::triggered, this, &Tgrafikform::grafikzeichnenclick);
    connect(addEntry(chartMenu_, "grafikstart", QStringLiteral("Start")), &QAction::triggered, this,
            &Tgrafikform::grafikstartclick);
    addSeparator(chartMenu_, "p1");
    connect(addEntry(chartMenu_, "legentf", QStringLiteral("Caption in grafic delete")),
            &QAction::triggered, this, &Tgrafikform::legentfclick);
    for (const auto& [name, caption, slot] :
         {std::tuple{"legenderechts", "Caption right", &Tgrafikform::legenderechtsclick},
          std::tuple{"legendeunten", "Caption buttom", &Tgrafikform::legendeuntenclick},
          std::tuple{"legendeoptimal", "Caption unlimited", &Tgrafikform::legendeoptimalclick},
          std::tuple{"legendebegrenzen", "Caption limited", &Tgrafikform::legendebegrenzenclick}}) {
        QAction* a = addEntry(chartMenu_, name, QString::fromLatin1(caption));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, slot);
    }
    addSeparator(chartMenu_, "p2");
    linienbreite_ = chartMenu_->addMenu(QStringLiteral("Line pen width"));
    linienbreite_->setObjectName(QStringLiteral("linienbreite"));
    linienbreite_->menuAction()->setObjectName(QStringLiteral("linienbreite"));
    // The group makes the five width entries exclusive; width 1 starts checked, matching
    // setLineWidth(1) in buildCharts.
    auto* widths = new QActionGroup(this);
    for (int w = 1; w <= 5; ++w) {
        QAction* a = linienbreite_->addAction(QStringLiteral("Line pen width %1").arg(w));
        a->setObjectName(QStringLiteral("breite%1").arg(w));
        a->setCheckable(true);
        a->setChecked(w == 1);
        widths->addAction(a);
        // w is captured by value, so entry "breite3" calls breite1click(3).
        connect(a, &QAction::triggered, this, [this, w] { breite1click(w); });
    }
    addSeparator(chartMenu_, "p3");
    connect(addEntry(chartMenu_, "GraphikdateninDateiabspeichern",
                     QStringLiteral("Save as grafics data")),
            &QAction::triggered, this, &Tgrafikform::GraphikdateninDateiabspeichernClick);
    QAction* read =
        addEntry(chartMenu_, "GraphikdatenausDateilesen", QStringLiteral("Read grafics data"));
    // Hidden here; buildMeasuring shows it, so reading data files is offered only in engineering
    // mode, and the handler refuses without a panel as well.
    read->setVisible(false);
    connect(read, &QAction::triggered, this, &Tgrafikform::GraphikdatenausDateilesenClick);
}

void Tgrafikform::buildStatusBar() {
    // Seven panels: 0 to 5 of fixed width, 6 for the rest; panel 6 carries the reference messages.
    statusBar1_ = named(new PanelStatusBar(7, QStringLiteral("Panel"), this),
                        QStringLiteral("StatusBar1"), QStringLiteral("status"));
    // The panels are cut at the window's edge; they never widen the window.
    statusBar1_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    statusBar1_->setShrinkToFit(true);
    for (int i = 0; i < 6; ++i)
        statusBar1_->setPanelWidth(i, kPanelWidths[i]);
    statusBar1_->setPanelWidth(6, -1);
}

void Tgrafikform::showStatus() {
    // Sets only as many panels as panelTexts returns, from index 0; later panels keep their text,
    // so panel 6 keeps its reference message.
    const QStringList texts = GraphStatus::panelTexts(settings_);
    for (int i = 0; i < texts.size(); ++i)
        statusBar1_->setPanelText(i, texts[i]);
}

// k numbers the charts 1..4 in names and captured lambdas, charts_ is 0-based, hence k - 1; curve
// 0 of chart 2 is named "Stairs12".
void Tgrafikform::buildCharts() {
    for (int k = 1; k <= 4; ++k) {
        auto* chart = new Chart(chartArea_);
        setNames(chart, QStringLiteral("Chart%1").arg(k), QStringLiteral("Chart%1").arg(k));
        for (int c = 0; c < 4; ++c) {
            chart->setCurveName(c, QStringLiteral("Stairs%1%2").arg(c + 1).arg(k));
            chart->setCurveColor(c, kCurveColors[c]);
        }
        chart->setLineWidth(1);
        // Charts start hidden; plotgraphic shows those its plot marks as shown, and arrangecharts
        // gives them their geometry.
        chart->move(0, 10 * k);
        chart->hide();
        // k is captured by value, so ChartClickSeries receives the 1-based chart number.
        connect(chart, &Chart::curveClicked, this,
                [this, k](int curve, double x, double y, QPoint pos) {
                    ChartClickSeries(k, curve, x, y, pos);
                });
        connect(chart, &Chart::menuRequested, this,
                [this](QPoint globalPos) { chartMenu_->popup(globalPos); });
        // The label rules read the flag at each drawing, so a show that
        // clears it gives decimal labels at the next redraw.
        chart->setValueLabels(
            [this, k](int index, double value, double increment) {
                // Each chart has its own hex flag (index k - 1); this rule gives the next label
                // value and the following one its text, both in the same base.
                lastLabelValue_ = settings_.zuord.hexenable[k - 1]
                                      ? AxisLabels::nextHexLabel(value, increment)
                                      : AxisLabels::nextDecimalLabel(index, value, increment);
                return lastLabelValue_;
            },
            [this, k](double value) {
                return settings_.zuord.hexenable[k - 1] ? AxisLabels::hexLabelText(value)
                                                        : AxisLabels::decimalLabelText(value);
            });
        // The cross hair belongs to the curves; whatever cursor the program
        // put over everything goes back to the arrow.
        connect(chart, &Chart::afterDraw, this, [] {
            // Override cursors stack and each restore removes one, so the loop empties the whole
            // stack.
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        });
        charts_[k - 1] = chart;
    }
}

void Tgrafikform::buildMeasuring() {
    // The panel is a child of this window, so it is deleted with it; the destructor detaches it
    // first.
    panel_ = new MeasurePanel(this);
    // The window's bold is for its own elements, not for a table of figures.
    QFont plain = QApplication::font();
    plain.setWeight(QFont::Normal);
    panel_->setFont(plain);
    // The panel receives all four charts, hidden ones included.
    panel_->attach({charts_.begin(), charts_.end()});
    // Shown on request: the charts keep the whole window until then.
    panel_->hide();
    // action searches all descendants by object name, so it also finds chart-menu entries:
    // chartMenu_ is a child of this window.
    action(QStringLiteral("GraphikdatenausDateilesen"))->setVisible(true);
    addSeparator(chartMenu_, "p4");
    QAction* show = addEntry(chartMenu_, "showmeasurements", QStringLiteral("Show measurements"));
    show->setCheckable(true);
    // Only the check mark drives the panel's visibility; once shown, the splitter gives it one
    // part in four of the width (stretch 3 to 1).
    connect(show, &QAction::toggled, panel_, &QWidget::setVisible);
    MeasuringActions::addEntries(chartMenu_, this, true);
    // windowFolder_ is read through the lambda at each use, so a later setWindowFolder takes
    // effect.
    analysis_ = AnalysisView::attach(panel_, {charts_.begin(), charts_.end()}, chartArea_,
                                     chartMenu_, [this] { return windowFolder_; });
    // From the event loop, as the settings dialog: the menu may go meanwhile.
    if (auto* edit = mainMenu1_->findChild<QMenu*>(QStringLiteral("Bearbeiten1")))
        connect(addEntry(edit, "steptest", QStringLiteral("Step test...")), &QAction::triggered,
                this, &Tgrafikform::steptestclick, Qt::QueuedConnection);
}

bool Tgrafikform::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the chart area are handled; the event is still passed on, never swallowed.
    if (watched == chartArea_ && event->type() == QEvent::Resize)
        arrangecharts();
    return QWidget::eventFilter(watched, event);
}

QAction* Tgrafikform::action(const QString& name) const {
    // findChild searches recursively and returns null when no descendant has that name; the
    // callers here use the result unchecked, relying on the entries the build methods create.
    return findChild<QAction*>(name);
}

QString Tgrafikform::contentsFile() const {
    // Nothing is inserted between the parts, so the folder must end in a separator: folder "proj/"
    // and name "Graph1" give "proj/Graph1.txt".
    return windowFolder_ + objectName() + QStringLiteral(".txt");
}

// --- window events ------------------------------------------------------------------

void Tgrafikform::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore; only shows the program
    // asks for run anzeigeformshow.
    if (!event->spontaneous())
        anzeigeformshow();
}

void Tgrafikform::closeEvent(QCloseEvent* event) {
    // A failed store refuses the close, so the window and its settings stay.
    if (grafikformclose())
        event->accept();
    else
        event->ignore();
}

void Tgrafikform::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    anzeigeformresize();
}

bool Tgrafikform::event(QEvent* event) {
    // Each activation records this window's name as the project's focus and marks the project
    // modified.
    if (event->type() == QEvent::WindowActivate)
        activate();
    return QWidget::event(event);
}

void Tgrafikform::closeAndStore() {
    // The project closes this window: a settings dialog open for it closes
    // first and applies nothing.
    cancelSettingsDialog();
    close();
}

void Tgrafikform::anzeigeformshow() {
    // A locked window has open, save as, "ObjektClear" and title change disabled at each show;
    // nothing here enables them again.
    if (locked_) {
        for (const char* name : {"open", "saveas", "ObjektClear", "formcaption"})
            action(QLatin1String(name))->setEnabled(false);
    }
    // Only the first show sets the defaults and reads the contents file; a
    // later show keeps the settings in force and the last recording.
    TZuord& z = settings_.zuord;
    // Both first-show steps run inside guarded, the same wrapper whose result grafikformclose
    // returns.
    guarded([this, &z] {
        if (fresh_) {
            options_.legendRight = true;
            z.hexenable.fill(false);
            z.vartypitemindex.fill(0);
            z.gnormierung.fill(32768.0);
            // Slot k * 4 + c is curve c of chart k: chart 1's curves get items 0, 1, 4 and 5, the
            // other charts 0 to 3; only charts 1 and 2 start enabled.
            z.varitemindex = {0, 1, 4, 5, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
            z.koordenable = {true, true, false, false};
            // Slot q is named "var" plus q % 4 + 1, so slot 6 gets "var3" and each chart repeats
            // var1..var4.
            for (int q = 0; q < 16; ++q)
                z.varname[q] = QStringLiteral("var%1").arg(q % 4 + 1);
            fresh_ = false;
            // The defaults are plotted first; a contents file found below replots through
            // loadSettings.
            plotgraphic();
        }
        if (contentsLoad_) {
            // Cleared before reading, so a load that fails is not tried again at a later show.
            contentsLoad_ = false;
            if (QFile::exists(contentsFile()))
                loadSettings(contentsFile());
        }
    });
}

bool Tgrafikform::grafikformclose() {
    // The settings are stored at every close request; the result alone decides whether closeEvent
    // accepts it.
    return guarded([this] { GraphFile::storeSettings(contentsFile(), settings_, options_); });
}

void Tgrafikform::activate() {
    shell_.projectKeys().set(QStringLiteral("focus"), objectName());
    shell_.setProjectModified();
}

void Tgrafikform::anzeigeformresize() {
    arrangecharts();
}

// --- settings, plot and layout -------------------------------------------------------

void Tgrafikform::ResolveChannels() {
    // Names are resolved from the shell's catalog and, through the callback, from its special
    // function register lookup.
    ChannelResolution::resolveChannels(settings_, shell_.catalog(), [this](const QString& name) {
        return shell_.spezLookup(name);
    });
}

void Tgrafikform::loadSettings(const QString& fileName) {
    // applyViewOptions follows the load so the menu checks and line width match the options just
    // read; the replot then uses the loaded settings.
    GraphFile::loadSettings(fileName, settings_, options_);
    applyViewOptions();
    plotgraphic();
}

// Check marks and line width as the options hold them.
void Tgrafikform::applyViewOptions() {
    action(QStringLiteral("legenderechts"))->setChecked(options_.rightChecked);
    action(QStringLiteral("legendeunten"))->setChecked(options_.bottomChecked);
    action(QStringLiteral("legendeoptimal"))->setChecked(options_.unlimitedChecked);
    action(QStringLiteral("legendebegrenzen"))->setChecked(options_.limitedChecked);
    for (int w = 1; w <= 5; ++w)
        action(QStringLiteral("breite%1").arg(w))->setChecked(options_.widthChecked[w - 1]);
    for (Chart* chart : charts_)
        chart->setLineWidth(options_.lineWidth());
}

GraphSettings Tgrafikform::plotted() const {
    // Starts from the settings in force (charts, conversions) and takes only the five recording
    // fields from recorded_; without recorded_ the current settings are returned unchanged.
    GraphSettings shown = settings_;
    if (recorded_) {
        shown.zuord.varname = recorded_->zuord.varname;
        shown.timeBase = recorded_->timeBase;
        shown.triggerLevel = recorded_->triggerLevel;
        shown.triggerFlags = recorded_->triggerFlags;
        shown.channelAddress = recorded_->channelAddress;
    }
    return shown;
}

void Tgrafikform::plotgraphic() {
    GraphSettings shown = plotted();
    // The conversion may change vartypitemindex in its copy; that one field is written back into
    // settings_.
    PlotConversion::PlotResult plot = PlotConversion::plotgraphic(shown, samples_);
    settings_.zuord.vartypitemindex = shown.zuord.vartypitemindex;
    // The units are read again from the project folder at every plot.
    units_ = GraphUnits::windowUnits(shell_.projectFolder(), shell_.engineering());
    // The time axis covers timeBase times (kPlotted - 1) sample steps: 100 samples at time base 2
    // span 198. Without a time axis the title is "time" and the factor 1.
    const auto time = GraphUnits::timeAxis(units_.samplePeriodUs(),
                                           shown.timeBase * (SampleBuffer::kPlotted - 1.0));
    timeTitle_ = time ? time->title : QStringLiteral("time");
    GraphUnits::applyToPlot(plot, shown, units_, time ? time->factor : 1.0);
    // References were scaled with the old factor, so a change forces plotReferences below to draw
    // them again; the reset must come before timeFactor_ takes the new value.
    if (timeFactor_ != (time ? time->factor : 1.0))
        referencesDrawn_.reset();
    timeFactor_ = time ? time->factor : 1.0;
    for (int k = 0; k < 4; ++k) {
        Chart* chart = charts_[k];
        const auto& p = plot[k];
        for (int c = 0; c < 4; ++c) {
            // Each curve is cleared first, so an inactive one keeps no old data.
            chart->clearCurve(c);
            if (p.curves[c].active)
                chart->setCurveData(c, p.curves[c].x, p.curves[c].y);
            chart->setCurveActive(c, p.curves[c].active);
        }
        // Without a new title the chart keeps its previous one.
        if (p.axisTitle)
            chart->setValueAxisTitle(*p.axisTitle);
        chart->setTimeAxisTitle(timeTitle_);
        chart->setVisible(p.shown);
    }
    // Runs after units_ and timeFactor_ are updated, since the references are drawn with them.
    plotReferences();
    if (panel_) {
        std::vector<MeasurePanel::Curve> curves;
        for (int k = 0; k < 4; ++k) {
            // Only visible charts and active curves go to the panel, titled with the slot's
            // recorded name and unit and carrying the 1-based chart number.
            if (!plot[k].shown)
                continue;
            for (int c = 0; c < 4; ++c)
                if (plot[k].curves[c].active)
                    curves.push_back(
                        {GraphUnits::titled(shown.zuord.varname[k * 4 + c],
                                            GraphUnits::slotUnit(units_, shown, k * 4 + c)),
                         k + 1, plot[k].curves[c].x, plot[k].curves[c].y});
        }
        // The charts draw the cursors with the plot.
        panel_->setCurves(curves, false);
    }
    // arrangecharts comes last because it reads each chart's active curves and value extent as
    // just set.
    showStatus();
    arrangecharts();
}

void Tgrafikform::plotReferences() {
    // References exist only in engineering mode.
    if (!panel_)
        return;
    // References change rarely; a recording alone leaves them drawn.
    if (referencesDrawn_ == settings_)
        return;
    referencesDrawn_ = settings_;
    for (Chart* chart : charts_)
        chart->clearReferences();
    for (const Reference& r : references_) {
        // Through a copy: the work row and the settings stay this window's.
        GraphSettings settings = settings_;
        settings.timeBase = r.timeBase;
        SampleBuffer samples = r.samples;
        PlotConversion::PlotResult plot = PlotConversion::plotgraphic(settings, samples);
        GraphUnits::applyToPlot(plot, settings, units_, timeFactor_);
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 4; ++c)
                // A reference file holds no trigger variable (row 3).
                if (const int row = settings.zuord.varitemindex[k * 4 + c];
                    plot[k].curves[c].active && row < 3)
                    charts_[k]->addReference(
                        plot[k].curves[c].x, plot[k].curves[c].y, c,
                        MeasuringActions::referenceTitle(r.names[row], r.path));
    }
}

void Tgrafikform::arrangecharts() {
    ChartLayout::Input in;
    in.usableHeight = chartArea_->height();
    // With the panel the charts fill the chart area's width; without it, the window's width less
    // 2.
    in.usableWidth = panel_ ? chartArea_->width() : width() - 2;
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 4; ++c)
            in.curveActive[k][c] = charts_[k]->curveActive(c);
        double lo = 0;
        double hi = 0;
        // A chart's extent goes into the input only when valueExtent reports one.
        if (charts_[k]->valueExtent(lo, hi))
            in.extent[k] = std::pair{lo, hi};
    }
    // plotted() makes the legend titles use the recorded names.
    const ChartLayout::Arrangement a = ChartLayout::arrangecharts(plotted(), options_, in);
    for (int k = 0; k < 4; ++k) {
        // Charts the arrangement does not show are left untouched.
        if (!a[k].shown)
            continue;
        Chart* chart = charts_[k];
        chart->setLegendSide(a[k].legendRight ? Chart::LegendSide::Right
                                              : Chart::LegendSide::Bottom);
        chart->setLegendVisible(options_.legendShown);
        for (int c = 0; c < 4; ++c)
            if (a[k].titles[c])
                chart->setCurveTitle(c, *a[k].titles[c]);
        chart->setValueRange(a[k].valueMin, a[k].valueMax);
        // Geometry changes only when the arrangement supplies one.
        if (a[k].geometry)
            chart->setGeometry(*a[k].geometry);
        chart->replot();
    }
}

// --- recording -----------------------------------------------------------------------

void Tgrafikform::showCaption() {
    // "Cancel" appears only in engineering mode while the recording waits; otherwise the
    // recording's own caption.
    const bool cancellable = shell_.engineering() && recording_.waiting();
    startItem_->setText(cancellable ? QStringLiteral("Cancel") : recording_.caption());
}

void Tgrafikform::startclick() {
    // Without a usable port no recording starts and nothing changes.
    if (!GraphRecording::portUsable(shell_.portOpen(), shell_.portHandle())) {
        dialogs().message(QStringLiteral("Sio not opened"));
        return;
    }
    // A name that no list knows is recorded at address 0: a flat line that
    // looks like a signal unless the user is told.
    const QStringList unknown = ChannelResolution::unresolvedNames(
        settings_, shell_.catalog(),
        [this](const QString& name) { return shell_.spezLookup(name); });
    // Unknown names only produce a message; the recording still starts.
    if (!unknown.isEmpty())
        dialogs().message(QStringLiteral("unknown variable ") + unknown.join(QStringLiteral(", ")) +
                          QStringLiteral(" - address 0 is recorded"));
    grafikstartclick();
}

void Tgrafikform::grafikstartclick() {
    // The settings are captured by copy, so the line sends them as they were at the start even if
    // settings_ changes meanwhile; the returned completion does nothing.
    recording_.begin(settings_);
    shell_.lineRun(this, [settings = settings_](int32_t handle) {
        GraphRecording::send(handle, settings);
        return std::function<void()>([] {});
    });
    // Taken now, but it becomes recorded_ only when a tick reports a plot.
    starting_ = settings_;
    // Cleared so the first tick of this run can go out.
    tickOnLine_ = false;
    showCaption();
    showStatus();
    timer1_->start();
}

void Tgrafikform::Timer1event() {
    // A tick still on the line makes this one wait, as a blocking call would.
    if (tickOnLine_)
        return;
    if (!recording_.running()) {
        // A recording that no longer runs, for instance a cancelled one, stops the timer and
        // resets the caption.
        timer1_->stop();
        showCaption();
        return;
    }
    tickOnLine_ = true;
    // The state is copied when the tick is posted; the exchange result goes into a shared_ptr so
    // the copyable std::function can carry it back to tickDone.
    shell_.lineRun(this, [state = recording_.state(), this](int32_t handle) {
        auto e =
            std::make_shared<GraphRecording::Exchange>(GraphRecording::exchange(handle, state));
        // The engine delivers this only while the window lives.
        return std::function<void()>([this, e] { tickDone(*e); });
    });
}

void Tgrafikform::tickDone(const GraphRecording::Exchange& e) {
    tickOnLine_ = false;
    // apply writes the answer into the samples and tells how the recording goes on.
    const GraphRecording::Tick tick = recording_.apply(e, samples_);
    if (!recording_.running())
        timer1_->stop();
    showCaption();
    if (tick == GraphRecording::Tick::Plot) {
        // recorded_ is set before plotgraphic so plotted() uses the start's settings;
        // recordedTime_ dates the picture export.
        recorded_ = starting_;
        recordedTime_ = QDateTime::currentDateTime();
        plotgraphic();
    }
    // Plot and GaveUp end the recording here; the cancel path emits in cancelclick.
    if (tick == GraphRecording::Tick::Plot || tick == GraphRecording::Tick::GaveUp)
        emit recordingEnded();
}

void Tgrafikform::cancelclick() {
    // The timer stops only when cancel reports success; otherwise it keeps ticking.
    const bool cancelled = recording_.cancel();
    if (cancelled)
        timer1_->stop();
    showCaption();
    if (cancelled)
        emit recordingEnded();
}

void Tgrafikform::steptestclick() {
    // The same port check as startclick; without a usable port the dialog does not open.
    if (!GraphRecording::portUsable(shell_.portOpen(), shell_.portHandle())) {
        dialogs().message(QStringLiteral("Sio not opened"));
        return;
    }
    StepTestDialog::showFor(this, shell_);
}

// --- menu entries ----------------------------------------------------------------------

void Tgrafikform::ObjektClearClick() {
    if (!confirmWindowDelete(shell_, this))
        return;
    // Stopped first so no tick posts an exchange while the window waits for deletion.
    timer1_->stop();
    // Not while this handler still runs on the window.
    deleteLater();
}

void Tgrafikform::openclick() {
    guarded([this] {
        const QString file =
            dialogs().openFile(QStringLiteral("Open"), windowFolder_, {},
                               QStringLiteral("*.gfk|*.gfk"), QStringLiteral("gfk"));
        // An empty name or a missing file leaves the settings as they are.
        if (!file.isEmpty() && QFile::exists(file))
            loadSettings(file);
    });
}

void Tgrafikform::saveasclick() {
    guarded([this] {
        const QString file =
            dialogs().saveFile(QStringLiteral("Save as"), windowFolder_, {},
                               QStringLiteral("*.gfk|*.gfk"), QStringLiteral("gfk"));
        // An empty name, a cancelled dialog, stores nothing.
        if (!file.isEmpty())
            GraphFile::storeSettings(file, settings_, options_);
    });
}

void Tgrafikform::mainfocusClick() {
    shell_.focusMain();
}

void Tgrafikform::BeendenClick() {
    close();
}

void Tgrafikform::BeendenmnClick() {
    shell_.closeMain();
}

void Tgrafikform::formcaptionclick() {
    changeWindowTitle(shell_, this);
}

void Tgrafikform::grafikinitclick() {
    // The dialog is shared and supplied by the shell; without one the click does nothing. Its
    // three callbacks resolve channels, replot, and show status before a start that runs
    // startclick's port and name checks.
    auto* dialog = qobject_cast<Tgrafikinitform*>(shell_.graphSettingsDialog());
    if (!dialog)
        return;
    dialog->exchange(
        this, settings_, shell_.portHandle(), [this] { ResolveChannels(); },
        [this] { plotgraphic(); },
        [this] {
            showStatus();
            startclick();
        });
}

void Tgrafikform::grafikinitmclick() {
    grafikinitclick();
}

void Tgrafikform::grafikzeichnenclick() {
    plotgraphic();
}

void Tgrafikform::legentfclick() {
    QAction* entry = action(QStringLiteral("legentf"));
    // The entry text offers the opposite of the new state, and the four legend position entries
    // are hidden while no legend is shown.
    options_.legendShown = !options_.legendShown;
    entry->setText(options_.legendShown ? QStringLiteral("delete caption")
                                        : QStringLiteral("display caption"));
    for (Chart* chart : charts_)
        chart->setLegendVisible(options_.legendShown);
    for (const char* name : {"legenderechts", "legendeunten", "legendeoptimal", "legendebegrenzen"})
        action(QLatin1String(name))->setVisible(options_.legendShown);
    plotgraphic();
}

void Tgrafikform::legenderechtsclick() {
    // Right and bottom are kept exclusive by hand, since these entries are not in an action group.
    options_.rightChecked = true;
    options_.bottomChecked = false;
    options_.legendRight = true;
    applyViewOptions();
    plotgraphic();
}

void Tgrafikform::legendeuntenclick() {
    options_.rightChecked = false;
    options_.bottomChecked = true;
    options_.legendRight = false;
    applyViewOptions();
    plotgraphic();
}

void Tgrafikform::legendeoptimalclick() {
    // Unlimited and limited are kept exclusive the same way as right and bottom.
    options_.unlimitedChecked = true;
    options_.limitedChecked = false;
    options_.legendFullLength = true;
    applyViewOptions();
    plotgraphic();
}

void Tgrafikform::legendebegrenzenclick() {
    options_.unlimitedChecked = false;
    options_.limitedChecked = true;
    options_.legendFullLength = false;
    applyViewOptions();
    plotgraphic();
}

void Tgrafikform::breite1click(int width) {
    // checkWidth sets the check and the width that applyViewOptions gives the charts; the data are
    // unchanged, so a replot suffices.
    options_.checkWidth(width);
    applyViewOptions();
    for (Chart* chart : charts_)
        chart->replot();
}

void Tgrafikform::GraphikdateninDateiabspeichernClick() {
    guarded([this] {
        const QString file =
            dialogs().saveFile(QStringLiteral("Save as grafics data"), windowFolder_, {},
                               QStringLiteral("*.gda|*.gda"), QStringLiteral("gda"));
        if (file.isEmpty())
            return;
        // An existing file is overwritten only after a yes.
        if (QFile::exists(file)) {
            if (!dialogs().askYesNo(QStringLiteral("Datei exists -\nDatei overwrite?"),
                                    QStringLiteral("Warnung")))
                return;
        }
        // plotted() makes the file carry the names and time base the samples were recorded under.
        TextFile::writeLines(file, GraphFile::dataLines(file, shell_.plugCode(), plotted(),
                                                        samples_, units_.samplePeriodUs()));
    });
}

void Tgrafikform::GraphikdatenausDateilesenClick() {
    // Without a panel, that is outside engineering mode, reading is refused.
    if (!panel_) {
        dialogs().message(QStringLiteral("not function"));
        return;
    }
    guarded([this] {
        const QString file =
            dialogs().openFile(QStringLiteral("Read grafics data"), windowFolder_, {},
                               QStringLiteral("*.gda|*.gda"), QStringLiteral("gda"));
        if (file.isEmpty())
            return;
        // Read whole before anything changes.
        const GraphFile::GraphData data = GraphFile::loadData(file);
        // Only rows 0 to 2 and the first kPlotted samples are copied; the remaining rows keep
        // their contents. Only names 0 to 3, chart 1's slots, are taken from the file.
        for (int row = 0; row < 3; ++row)
            std::copy_n(data.samples.rows[row].begin(), SampleBuffer::kPlotted,
                        samples_.rows[row].begin());
        settings_.timeBase = data.settings.timeBase;
        for (int n = 0; n < 4; ++n)
            settings_.zuord.varname[n] = data.settings.zuord.varname[n];
        // The file's samples go with the names they are read under now.
        recorded_.reset();
        plotgraphic();
    });
}

void Tgrafikform::addReferenceClick() {
    const auto file =
        MeasuringActions::askReference(windowFolder_, static_cast<int>(references_.size()));
    if (!file)
        return;
    const GraphFile::GraphData& data = file->data;
    references_.push_back(
        {data.samples, data.settings.timeBase, file->path, data.settings.zuord.varname});
    // Resetting forces plotReferences to draw the new reference in the plot below.
    referencesDrawn_.reset();
    const QString other =
        MeasuringActions::otherVariables(data, file->path, plotted().zuord.varname);
    // Names the file holds that the plot does not use are reported in panel 6.
    if (!other.isEmpty())
        statusBar1_->setPanelText(6, other);
    plotgraphic();
}

void Tgrafikform::clearReferencesClick() {
    references_.clear();
    referencesDrawn_.reset();
    // Panel 6 is cleared together with the references whose message it held.
    statusBar1_->setPanelText(6, QString());
    plotgraphic();
}

void Tgrafikform::exportCsvClick() {
    // Exports the panel's current curves under the time axis title of the last plot.
    MeasuringActions::exportCsv(windowFolder_, panel_->curves(), timeTitle_);
}

void Tgrafikform::exportPictureClick() {
    PictureCaption caption;
    caption.title = windowTitle();
    // The subtitle appears only after a recording arrived in this window; recordedTime_ is set
    // only in tickDone.
    if (recordedTime_.isValid())
        caption.subtitle = QStringLiteral("recorded ") +
                           recordedTime_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The figure table goes into the picture only while the panel is shown.
    if (panel_->isVisible())
        caption.table = panel_->shownTable();
    MeasuringActions::exportPicture(windowFolder_, chartArea_, caption);
}

void Tgrafikform::resetZoomClick() {
    for (Chart* chart : charts_)
        chart->resetZoom();
}

void Tgrafikform::ChartClickSeries(int chart, int, double x, double y, QPoint pos) {
    auto* marker =
        new QLabel(AxisLabels::markerText(x, y, settings_.zuord.hexenable[chart - 1]), this);
    marker->setObjectName(QStringLiteral("TMarker"));
    marker->setAccessibleName(marker->text());
    marker->setAutoFillBackground(true);
    QPalette p = marker->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x00));
    marker->setPalette(p);
    marker->setFrameShape(QFrame::Box);
    marker->setFont(boldFont());
    marker->adjustSize();
    // pos is in chart coordinates and is mapped into the window, the marker's parent.
    marker->move(charts_[chart - 1]->mapTo(this, pos));
    marker->show();
    marker->raise();
    // The timer is the marker's child, so deleting the marker after kMarkerMs also removes the
    // timer; a window deleted first takes both with it.
    auto* timer = new QTimer(marker);
    timer->setSingleShot(true);
    timer->setInterval(kMarkerMs);
    connect(timer, &QTimer::timeout, marker, &QObject::deleteLater);
    timer->start();
}
