/*
 * A trend window: a grid lists variables by reference, type letter, scaling value and colour, and
 * each tick reads their words or floats over the shell's line, shows the values in the grid and
 * appends them as one row to a TrendStore. Charts draw decimated curves of that store, following
 * its newest span unless paused; a log read back takes the store's place in view until following
 * resumes. While a CSV log runs, every kept row is also written to it. rows_ runs parallel to
 * contents_.variables with each variable's resolved address and read state, and generation_
 * changes whenever the drawn history is replaced, so cached measurement figures go stale.
 */
#include "trend/ttrendform.h"

#include "comm/kestro.h"
#include "common/dialogs.h"
#include "common/dragsource.h"
#include "common/errorreport.h"
#include "common/inttext.h"
#include "common/panelstatusbar.h"
#include "common/stringgrid.h"
#include "common/textfile.h"
#include "common/widgets.h"
#include "common/windowmenu.h"
#include "graphs/analysisview.h"
#include "graphs/chart.h"
#include "graphs/chartpicture.h"
#include "graphs/graphunits.h"
#include "graphs/measurepanel.h"
#include "trend/logopener.h"
#include "trend/trendlog.h"
#include "trend/trendvalue.h"
#include "values/representation.h"
#include "values/resolution.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct SpanChoice {
    const char* text;
    double seconds;
};
// The span box's choices in seconds; the constructor selects index 2, one minute, and
// contentsChanged() snaps a stored span to the nearest of them.
constexpr SpanChoice kSpans[] = {{"10 s", 10},   {"30 s", 30},    {"1 min", 60},
                                 {"5 min", 300}, {"10 min", 600}, {"30 min", 1800},
                                 {"1 h", 3600},  {"4 h", 14400},  {"24 h", 86400}};

// Both tables are indexed by the Columns enumerators, one entry per grid column.
const char* const kTitles[Ttrendform::Columns] = {"variable", "type", "scaling value", "colour",
                                                  "value"};
constexpr int kWidths[Ttrendform::Columns] = {110, 40, 80, 60, 80};

// Accepts only numbers from 0 to 0xFFFF as parseIntText reads them; anything else leaves the row
// without an address, and its reads stay NaN.
std::optional<uint16_t> wordAddress(const QString& text) {
    const auto v = parseIntText(text);
    if (!v || *v < 0 || *v > 0xFFFF)
        return std::nullopt;
    return static_cast<uint16_t>(*v);
}

} // namespace

// Order matters: clock_ starts first as the zero of every sample time, buildMenus() makes
// chartMenu_ for the charts and the analysis view, and the grid and charts exist before the panel
// attaches and contentsChanged() fills them.
Ttrendform::Ttrendform(Shell& shell, QWidget* owner) : QWidget(owner, Qt::Window), shell_(shell) {
    setFont(boldFont());
    clock_.start();
    buildMenus();

    auto* top = new QWidget(this);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(4, 2, 4, 2);
    span_ = named(new QComboBox(top), QStringLiteral("span"), QStringLiteral("span"));
    for (const SpanChoice& s : kSpans)
        span_->addItem(QLatin1String(s.text), s.seconds);
    span_->setCurrentIndex(2);
    span_->setToolTip(QStringLiteral("The time the plot shows while it follows the samples."));
    // activated, not currentIndexChanged, so the index set from code in contentsChanged() does not
    // redraw here.
    connect(span_, &QComboBox::activated, this, [this](int index) {
        contents_.spanSeconds = span_->itemData(index).toDouble();
        redraw();
    });
    pause_ = named(new QPushButton(QStringLiteral("Pause"), top), QStringLiteral("pause"));
    pause_->setCheckable(true);
    pause_->setToolTip(QStringLiteral("Freezes the view; sampling goes on."));
    connect(pause_, &QPushButton::toggled, this, &Ttrendform::pauseClick);
    fastest_ = named(new QPushButton(QStringLiteral("fastest"), top), QStringLiteral("fastest"));
    fastest_->setCheckable(true);
    fastest_->setToolTip(
        QStringLiteral("Samples back to back on the line, between the value windows' ticks."));
    // Samples come faster than a chart is worth drawing: the view follows
    // them at 25 Hz.
    redraw_ = new QTimer(this);
    // Runs only in fastest mode, where keep() just sets redrawDue_; a redraw then happens at most
    // once per 40 ms, and not while hidden or showing a log.
    redraw_->setInterval(40);
    connect(redraw_, &QTimer::timeout, this, [this] {
        if (redrawDue_ && isVisible() && !viewed_)
            redraw();
        redrawDue_ = false;
    });
    // Turning fastest on starts the bursts at once; turning it off lets those already queued
    // finish, since pump() queues none while unchecked.
    connect(fastest_, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            redraw_->start();
        else
            redraw_->stop();
        pump();
    });
    row->addWidget(span_);
    row->addWidget(pause_);
    row->addWidget(fastest_);
    row->addStretch(1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    buildGrid();
    splitter->addWidget(grid_);
    buildPlot();
    splitter->addWidget(chartArea_);
    // The measurement panel starts hidden; the Show measurements action shows it.
    panel_ = new MeasurePanel(splitter);
    QFont plain = QApplication::font();
    plain.setWeight(QFont::Normal);
    panel_->setFont(plain);
    panel_->attach({charts_.begin(), charts_.end()});
    panel_->figuresBetween = [this](double a, double b) { return figuresBetween(a, b); };
    panel_->hide();
    splitter->addWidget(panel_);
    analysis_ = AnalysisView::attach(panel_, {charts_.begin(), charts_.end()}, chartArea_,
                                     chartMenu_, [this] { return windowFolder_; });
    analysis_->setSecondsPerUnit(1);
    analysis_->samplesBetween = [this](double a, double b) { return samplesBetween(a, b); };
    splitter->setStretchFactor(1, 1);
    // The middle pane, the charts, takes any extra width when the window grows.
    splitter->setSizes({360, 600, 260});

    status_ = named(new PanelStatusBar(3, QStringLiteral("Panel"), this),
                    QStringLiteral("StatusBar1"), QStringLiteral("status"));
    // Three panels: the sample rate, the sample count and the log state, filled by showStatus().
    status_->setPanelWidth(0, 90);
    status_->setPanelWidth(1, 260);
    status_->setPanelWidth(2, -1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu_);
    layout->addWidget(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(status_);
    resize(1000, 520);
    // Builds the grid, the store and the charts from contents_ as it stands; the contents file is
    // read later, on the first show.
    contentsChanged();
    setUpLogging();
}

void Ttrendform::setUpLogging() {
    // Rows reach the file within a second, also when the ticks stop.
    logFlush_ = new QTimer(this);
    // Started by logClick() and stopped by stopLogClick(), so it ticks only while a log runs.
    logFlush_->setInterval(TrendLog::Writer::kFlushCallMs);
    connect(logFlush_, &QTimer::timeout, this, [this] {
        if (!log_)
            return;
        try {
            log_->flushIfDue();
        } catch (const ZorlError& e) {
            stopLogging(e.text());
        }
    });
    logOpener_ = new LogOpener(this);
    // A log read in the background arrives here and takes the view; a failure only shows its text.
    connect(logOpener_, &LogOpener::opened, this,
            [this](const QString& path, const TrendLog::Log& log) { showLog(log, path); });
    connect(logOpener_, &LogOpener::failed, this,
            [](const QString& text) { dialogs().message(text); });
}

QString Ttrendform::logFolder() const {
    // The folder of the last log saved or opened, else the window's own folder.
    return lastLogFolder_.isEmpty() ? windowFolder_ : lastLogFolder_;
}

// The panel lets go of the charts before they are destroyed; with drawing_ set, any
// timeRangeChanged they emit on the way returns at once.
Ttrendform::~Ttrendform() {
    panel_->detach();
    // Drawing stops here: the charts go with the window.
    drawing_ = true;
}

void Ttrendform::buildMenus() {
    // The names given to addEntry are the ones action() looks for later, as for stoplog and
    // logcsv.
    menu_ = named(new QMenuBar(this), QStringLiteral("MainMenu1"), QStringLiteral("menu"));
    menu_->setFont(QApplication::font());
    QMenu* file = menu_->addMenu(QStringLiteral("&File"));
    setNames(file, QStringLiteral("Datei1"), QStringLiteral("File"));
    // The Writer's constructor throws ZorlError when the file cannot be made, so logClick() runs
    // inside guarded.
    connect(addEntry(file, "logcsv", QStringLiteral("Log to CSV...")), &QAction::triggered, this,
            [this] { guarded([this] { logClick(); }); });
    connect(addEntry(file, "stoplog", QStringLiteral("Stop logging")), &QAction::triggered, this,
            &Ttrendform::stopLogClick);
    connect(addEntry(file, "openlog", QStringLiteral("Open log...")), &QAction::triggered, this,
            [this] { guarded([this] { openLogClick(); }); });
    addSeparator(file, "N1");
    connect(addEntry(file, "ObjektClear", QStringLiteral("Delete window")), &QAction::triggered,
            this, &Ttrendform::ObjektClearClick);
    addSeparator(file, "N4");
    connect(addEntry(file, "mainfocus", QStringLiteral("&Set focus mainform")), &QAction::triggered,
            this, &Ttrendform::mainfocusClick);
    addSeparator(file, "N2");
    connect(addEntry(file, "Beenden", QStringLiteral("&Close")), &QAction::triggered, this,
            &Ttrendform::BeendenClick);
    addSeparator(file, "N3");
    connect(addEntry(file, "Beendenmn", QStringLiteral("&Close all")), &QAction::triggered, this,
            &Ttrendform::BeendenmnClick);
    // Nothing to stop until logClick() succeeds; logClick and stoplog are then swapped, so only
    // one is enabled at a time.
    action(QStringLiteral("stoplog"))->setEnabled(false);

    QMenu* edit = menu_->addMenu(QStringLiteral("Edit"));
    setNames(edit, QStringLiteral("Bearbeiten1"), QStringLiteral("Edit"));
    connect(addEntry(edit, "formcaption", QStringLiteral("Change title")), &QAction::triggered,
            this, &Ttrendform::formcaptionclick);
    QAction* show = addEntry(edit, "showmeasurements", QStringLiteral("Show measurements"));
    show->setCheckable(true);
    // Only shows or hides the panel; which curves it measures is set by drawRange().
    connect(show, &QAction::toggled, this, [this](bool on) { panel_->setVisible(on); });

    chartMenu_ = new QMenu(this);
    chartMenu_->setObjectName(QStringLiteral("chartmenu"));
    connect(chartMenu_->addAction(QStringLiteral("Reset zoom")), &QAction::triggered, this,
            &Ttrendform::resetZoomClick);
    // One action in both menus keeps their check marks in step.
    chartMenu_->addAction(show);
    connect(chartMenu_->addAction(QStringLiteral("Export picture...")), &QAction::triggered, this,
            [this] { guarded([this] { exportPictureClick(); }); });
}

void Ttrendform::buildGrid() {
    grid_ = new StringGrid(Columns, 2, this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    // Every column is a cell of the row; only the title row is fixed.
    GridData cells(Columns, 2);
    cells.setFixedCols(0);
    grid_->setData(cells);
    grid_->setAccessibleName(QStringLiteral("trend variables"));
    for (int c = 0; c < Columns; ++c) {
        grid_->setCell(c, 0, QLatin1String(kTitles[c]));
        grid_->setColWidth(c, kWidths[c]);
    }
    // Variable rows accept every column but Value; the row after them accepts only a name.
    // Example: with three variables, rows 1 to 3 take any of those columns and row 4 only
    // Variable.
    grid_->canEdit = [this](int col, int row) {
        if (locked_ || col == Value)
            return false;
        // The last row takes a new variable; the others change theirs.
        return row <= static_cast<int>(contents_.variables.size()) + 1 &&
               (col == Variable || row <= static_cast<int>(contents_.variables.size()));
    };
    grid_->onEnter = [this](int col, int row) { gridEntered(col, row); };
    // Rows dragged from another grid or a value list editor are accepted, the sources dropped()
    // reads.
    grid_->dragOver = [this](const DragSource& source, int, int) {
        return !locked_ && (source.controlKind == QLatin1String("StringGrid") ||
                            source.controlKind == QLatin1String("ValueListEditor"));
    };
    grid_->drop = [this](const DragSource& source, int, int row) { dropped(source, row); };
    // Paints a swatch of the colour named in the cell inside a 3-pixel white frame, for variable
    // rows of the Colour column; false leaves every other cell to the grid's own drawing.
    grid_->drawCell = [this](QPainter& painter, const QRect& rect, int col, int row) {
        if (col != Colour || row < 1 || row > static_cast<int>(contents_.variables.size()))
            return false;
        painter.fillRect(rect, Qt::white);
        painter.fillRect(rect.adjusted(3, 3, -3, -3), QColor(grid_->cell(col, row)));
        return true;
    };
}

void Ttrendform::buildPlot() {
    // kCharts charts stacked, each drawing the next Chart::kCurves variables in order.
    chartArea_ = new QWidget(this);
    chartArea_->setObjectName(QStringLiteral("ChartArea"));
    chartArea_->setMinimumWidth(300);
    auto* stack = new QVBoxLayout(chartArea_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (int k = 0; k < kCharts; ++k) {
        auto* chart = new Chart(chartArea_);
        chart->setObjectName(QStringLiteral("Chart%1").arg(k + 1));
        chart->setLegendSide(Chart::LegendSide::Bottom);
        // The Ignored policy lets the layout share the height among the visible charts whatever
        // their size hints.
        chart->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        stack->addWidget(chart);
        charts_[k] = chart;
        connect(chart, &Chart::menuRequested, this,
                [this](QPoint globalPos) { chartMenu_->popup(globalPos); });
        // A zoom or pan by the user looks at the history: the view stops
        // following and is drawn again for the range chosen.
        connect(chart, &Chart::timeRangeChanged, this, [this](double lo, double hi) {
            // Ranges changed while drawRange() runs are its own and are not taken as the user's.
            if (drawing_)
                return;
            // Checking pause runs pauseClick(true), which freezes the panel's figures on the view
            // as it was.
            if (!pause_->isChecked())
                pause_->setChecked(true);
            drawRange(lo, hi);
        });
    }
}

QAction* Ttrendform::action(const QString& name) const {
    // Null when no child has that object name.
    return findChild<QAction*>(name);
}

QString Ttrendform::contentsFile() const {
    return windowFolder_ + objectName() + QStringLiteral(".txt");
}

std::optional<uint16_t> Ttrendform::address(int row) const {
    // None outside the rows, or when the reference did not resolve to a word address.
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return std::nullopt;
    return rows_[row].address;
}

double Ttrendform::span() const {
    return contents_.spanSeconds;
}

void Ttrendform::setLocked(bool locked) {
    // canEdit and dragOver read locked_, so a locked window takes no edits or drops; the delete
    // and title actions are disabled with it.
    locked_ = locked;
    for (const char* name : {"ObjektClear", "formcaption"})
        action(QLatin1String(name))->setEnabled(!locked);
}

// --- variables --------------------------------------------------------------------------

void Ttrendform::showList() {
    // Rows: the title, one per variable, and an empty one for a new name; clearing that last row
    // removes text typed there and not taken.
    const int n = static_cast<int>(contents_.variables.size());
    StringGrid::Batch batch(grid_);
    grid_->setRowCount(n + 2);
    for (int i = 0; i < n; ++i) {
        const TrendContents::Variable& v = contents_.variables[i];
        grid_->setCell(Variable, i + 1, v.reference);
        grid_->setCell(Type, i + 1, v.letter);
        grid_->setCell(Scaling, i + 1, v.scaling);
        grid_->setCell(Colour, i + 1, v.color);
    }
    grid_->clearRow(n + 1);
}

// from[i] names the old variable the new variable i continues, or -1, with one entry per new
// variable; without from, every history starts again in an empty store.
void Ttrendform::contentsChanged(const std::optional<std::vector<int>>& from) {
    const int n = static_cast<int>(contents_.variables.size());
    // The value texts go with their variables.
    QStringList texts;
    std::vector<bool> dimmed;
    // Value texts and their grey state are read from the old grid rows before showList() rewrites
    // them.
    for (int i = 0; i < n; ++i) {
        const int old = from ? (*from)[i] : -1;
        texts << (old >= 0 ? grid_->cell(Value, old + 1) : QString());
        dimmed.push_back(old >= 0 && grid_->cellDimmed(Value, old + 1));
    }
    // Addresses are resolved again below, and no variable counts as read until the next sample.
    rows_.assign(n, Row{});
    if (from)
        store_.remap(*from);
    else
        store_ = TrendStore(n);
    // A new generation makes figuresBetween() compute again instead of reusing figures of the old
    // list.
    ++generation_;
    showList();
    {
        StringGrid::Batch batch(grid_);
        for (int i = 0; i < n; ++i) {
            grid_->setCell(Value, i + 1, texts[i]);
            grid_->setCellDimmed(Value, i + 1, dimmed[i]);
        }
    }
    for (int i = 0; i < n; ++i)
        resolveRow(i);
    // The span box shows the stored span, or the nearest choice.
    int best = 0;
    // Example: a stored span of 45 s lies 15 s from both 30 s and 1 min; only a strictly nearer
    // choice replaces, so 30 s wins and the span becomes 30 s.
    for (int i = 0; i < span_->count(); ++i)
        if (std::abs(span_->itemData(i).toDouble() - span()) <
            std::abs(span_->itemData(best).toDouble() - span()))
            best = i;
    span_->setCurrentIndex(best);
    // Differences below 1e-9 count as equal, so a span already matching a choice up to rounding is
    // kept as stored.
    if (std::abs(span_->itemData(best).toDouble() - span()) > 1e-9)
        contents_.spanSeconds = span_->itemData(best).toDouble();
    redraw();
    showStatus();
}

void Ttrendform::changeList(const std::vector<TrendContents::Variable>& list,
                            const std::vector<int>& from) {
    // A log's columns are fixed by its header: while it runs, only what it
    // does not write (a colour, the scaling value of a type without one)
    // may change.
    auto logged = [](const std::vector<TrendContents::Variable>& l) {
        QStringList out;
        for (const TrendContents::Variable& v : l)
            out << v.reference << v.letter << (v.letter == u"N" ? v.scaling : QString());
        return out;
    };
    // Example: a new colour, or a new scaling of a D variable, passes; a rename, a new type or a
    // new N scaling while logging is refused, and the grid shows the list as it was.
    if (log_ && logged(list) != logged(contents_.variables)) {
        showList();
        dialogs().message(QStringLiteral("Stop logging to change the list."));
        return;
    }
    contents_.variables = list;
    contentsChanged(from);
}

// Refused when locked, for an empty name, or at kMaxVariables; an unknown letter becomes D.
// Existing histories keep their places and the new variable starts with NaN in every row held.
bool Ttrendform::addVariable(const QString& reference, const QString& letter,
                             const QString& scaling) {
    if (locked_ || reference.trimmed().isEmpty() ||
        contents_.variables.size() >= static_cast<size_t>(TrendContents::kMaxVariables))
        return false;
    TrendContents::Variable v;
    v.reference = reference.trimmed();
    v.letter = TrendContents::isLetter(letter) ? letter : QStringLiteral("D");
    v.scaling = scaling;
    v.color = TrendContents::defaultColor(static_cast<int>(contents_.variables.size()));
    std::vector<TrendContents::Variable> list = contents_.variables;
    list.push_back(v);
    std::vector<int> from(contents_.variables.size());
    std::iota(from.begin(), from.end(), 0);
    from.push_back(-1);
    changeList(list, from);
    // False when changeList() refused the list, as it does while a log runs.
    return contents_.variables.size() == list.size();
}

// Takes the type and scaling the window units table gives the reference, but only when it names a
// valid letter; an entry without scaling empties the scaling.
void Ttrendform::takeUnits(TrendContents::Variable& v) const {
    const Units::Table units =
        GraphUnits::windowUnits(shell_.projectFolder(), shell_.engineering());
    const auto entry = units.find(v.reference);
    if (!entry || !TrendContents::isLetter(entry->letter))
        return;
    v.letter = entry->letter;
    v.scaling = entry->scaling ? Representation::formatGeneral(*entry->scaling, 15) : QString();
}

// A reference without a units entry keeps the given scaling and the letter it has, which
// addVariable() replaces with D when not valid.
bool Ttrendform::addNamed(const QString& reference, const QString& scaling) {
    TrendContents::Variable v;
    v.reference = reference.trimmed();
    v.scaling = scaling;
    takeUnits(v);
    return addVariable(reference, v.letter, v.scaling);
}

// In the new-variable row only a name counts; a name addNamed() refuses is cleared from the cell.
void Ttrendform::gridEntered(int col, int row) {
    const int n = static_cast<int>(contents_.variables.size());
    const QString text = grid_->cell(col, row).trimmed();
    if (row == n + 1) {
        if (col == Variable && !addNamed(text))
            grid_->setCell(col, row, QString());
        return;
    }
    if (row < 1 || row > n)
        return;
    std::vector<TrendContents::Variable> list = contents_.variables;
    std::vector<int> from(n);
    std::iota(from.begin(), from.end(), 0);
    // Edits go to a copy; from starts as identity, so every history stays with its variable unless
    // a case below changes it.
    TrendContents::Variable& v = list[row - 1];
    switch (col) {
    case Variable:
        // An emptied name removes the variable; another name is another
        // variable, with a history of its own.
        if (text.isEmpty()) {
            list.erase(list.begin() + (row - 1));
            from.erase(from.begin() + (row - 1));
        } else if (text != v.reference) {
            v.reference = text;
            takeUnits(v);
            // -1: the renamed variable starts an empty history.
            from[row - 1] = -1;
        }
        break;
    case Type:
        // Typed letters are upper-cased; an unknown letter leaves the type as it was.
        if (TrendContents::isLetter(text.toUpper()))
            v.letter = text.toUpper();
        break;
    case Scaling:
        v.scaling = text;
        break;
    case Colour:
        // Only the #rrggbb form is taken, stored in lower case.
        if (QColor::isValidColorName(text) && text.startsWith(u'#') && text.size() == 7)
            v.color = text.toLower();
        break;
    default:
        break;
    }
    // Unchanged covers both a refused edit and the same text entered again; either way the grid is
    // shown again from contents_.
    if (list == contents_.variables) {
        showList(); // a refused text goes
        return;
    }
    changeList(list, from);
}

// A dragged variable is added by name with its scaling; otherwise only rows from windows whose
// names begin with anzeige or eingabe are taken, read with that window kind's column roles.
void Ttrendform::dropped(const DragSource& source, int) {
    if (const auto v = draggedVariable(source)) {
        addNamed(v->name, v->scaling);
        return;
    }
    // A value window's row: its variable, type and scaling value.
    const bool display = source.windowName.startsWith(QLatin1String("anzeige"));
    if (!display && !source.windowName.startsWith(QLatin1String("eingabe")))
        return;
    const ColumnRoles roles =
        ColumnRoles::of(display ? WindowKind::Display : WindowKind::Parameter);
    const QStringList& from = source.currentRow;
    // An unknown type in the source row falls back to D.
    QString letter = from.value(roles.type).trimmed();
    if (!TrendContents::isLetter(letter))
        letter = QStringLiteral("D");
    addVariable(from.value(roles.variable), letter, from.value(roles.scaling).trimmed());
}

// Tries the catalog, then spezLookup, then the reference itself; addresses from the first two get
// a '$' before parsing, and any result outside 0 to 0xFFFF leaves none.
void Ttrendform::resolveRow(int row) {
    const QString reference = contents_.variables[row].reference.trimmed();
    std::optional<uint16_t> address;
    if (const auto c = Resolution::catalogAddress(shell_.catalog(), reference))
        address = wordAddress(QLatin1Char('$') + c->address);
    else if (const auto r = shell_.spezLookup(reference))
        address = wordAddress(QLatin1Char('$') + *r);
    else
        address = wordAddress(reference);
    rows_[row].address = address;
}

void Ttrendform::resolve() {
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        resolveRow(i);
}

// --- sampling ---------------------------------------------------------------------------

double Ttrendform::now() const {
    // Seconds since clock_ started, the base sampleWork() times its reads on.
    return clock_.nsecsElapsed() / 1e9;
}

void Ttrendform::readValues() {
    // Empty work, in fastest mode or with no variables, runs nothing on the line.
    if (LineWork work = readWork())
        shell_.lineRun(this, std::move(work));
}

LineWork Ttrendform::readWork() {
    if (fastest_->isChecked()) {
        // Back after the line was closed or lost: sampling goes on.
        pump();
        return {};
    }
    return sampleWork(false);
}

// A copy of each row's address, letter and scaling; the work reads with it, and its answer is kept
// only while the list still matches.
std::vector<Ttrendform::Read> Ttrendform::reads() const {
    std::vector<Read> reads;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const TrendContents::Variable& v = contents_.variables[i];
        reads.push_back({rows_[i].address, v.letter, v.scaling});
    }
    return reads;
}

// A burst reads all rows again and again for 8 ms; a plain tick reads them once. A read that
// fails, has no address or yields no value stays NaN.
LineWork Ttrendform::sampleWork(bool burst) {
    if (rows_.empty())
        return {};
    // clock is a copy of clock_, so read times share its zero; self turns null when the window is
    // gone before the answer.
    return [reads = reads(), clock = clock_, burst,
            self = QPointer<Ttrendform>(this)](int32_t handle) mutable {
        constexpr qint64 kBurstNs = 8'000'000;
        const qint64 start = clock.nsecsElapsed();
        std::vector<double> times;
        std::vector<std::vector<double>> samples;
        do {
            std::vector<double> values(reads.size(), kNaN);
            for (std::size_t i = 0; i < reads.size(); ++i) {
                const Read& r = reads[i];
                if (!r.address)
                    continue;
                // G reads a float; every other letter reads a word that ofWord() turns into the
                // plotted value.
                if (TrendValue::readsFloat(r.letter)) {
                    float f = 0;
                    if (kestro_float_read(handle, *r.address, &f) == KESTRO_OK)
                        values[i] = f;
                } else {
                    int32_t raw = 0;
                    if (kestro_int_read(handle, *r.address, &raw) == KESTRO_OK)
                        values[i] = TrendValue::ofWord(r.letter, raw, r.scaling).value_or(kNaN);
                }
            }
            // The time of a sample is when it was read, not when it is shown.
            times.push_back(clock.nsecsElapsed() / 1e9);
            samples.push_back(std::move(values));
        } while (burst && clock.nsecsElapsed() - start < kBurstNs);
        // The function returned handles the answer: it counts the burst done, keeps the samples if
        // the list is unchanged, then pumps the next burst.
        return std::function<void()>([self = std::move(self), times = std::move(times),
                                      samples = std::move(samples), reads = std::move(reads),
                                      burst] {
            if (!self)
                return;
            // Counted down even when the samples are not kept, so pump() can queue again.
            if (burst)
                --self->bursts_;
            // A list edited meanwhile: these values belong to other rows.
            bool same = self->rows_.size() == reads.size();
            for (std::size_t i = 0; same && i < reads.size(); ++i)
                same = self->rows_[i].address == reads[i].address &&
                       self->contents_.variables[i].letter == reads[i].letter &&
                       self->contents_.variables[i].scaling == reads[i].scaling;
            if (same)
                for (std::size_t k = 0; k < times.size(); ++k)
                    self->sample(times[k], samples[k]);
            if (burst)
                self->pump();
        });
    };
}

// Keeps up to two bursts queued while fastest is on and the port is open. Example: with bursts_ at
// 1 one more is queued; at 2 none.
void Ttrendform::pump() {
    // A shell without a line of its own answers at once, from inside
    // lineRun: that must not call pump again and again.
    if (pumping_)
        return;
    pumping_ = true;
    for (int i = bursts_; i < 2 && fastest_->isChecked() && shell_.portOpen(); ++i)
        if (LineWork work = sampleWork(true)) {
            ++bursts_;
            shell_.lineRun(this, std::move(work));
        }
    pumping_ = false;
}

// Sets each row's read state, shows the values with a comma decimal and keeps recent tick times
// for the rate, then stores and logs the row through keep().
void Ttrendform::sample(double time, const std::vector<double>& values) {
    const int n = static_cast<int>(rows_.size());
    if (n == 0)
        return;
    // A value counts as read when present and not NaN; keep() leaves the log field of an unread
    // value empty.
    for (int i = 0; i < n; ++i)
        rows_[i].read = i < static_cast<int>(values.size()) && !std::isnan(values[i]);
    {
        StringGrid::Batch batch(grid_);
        for (int i = 0; i < n; ++i) {
            // A failed read keeps the last text, grey.
            if (rows_[i].read)
                grid_->setCell(Value, i + 1,
                               TrendValue::text(contents_.variables[i].letter, values[i], u','));
            grid_->setCellDimmed(Value, i + 1, !rows_[i].read);
        }
    }
    ticks_.push_back(time);
    // Tick times older than two seconds go, but two always stay.
    while (ticks_.size() > 2 && ticks_.front() < time - 2.0)
        ticks_.pop_front();
    keep(time, values);
}

// Appends the row to the store, writes it to a running log with '.' decimals and times since
// logStart_, then redraws or marks a redraw due.
void Ttrendform::keep(double time, const std::vector<double>& values) {
    const int n = static_cast<int>(rows_.size());
    store_.append(time, values);
    if (log_) {
        QStringList fields;
        for (int i = 0; i < n; ++i)
            fields << (rows_[i].read
                           ? TrendValue::text(contents_.variables[i].letter, values[i], u'.')
                           : QString());
        try {
            // A failed write stops the log and shows why; the row stays in the store.
            log_->append(time - logStart_, QDateTime::currentDateTime(), fields);
        } catch (const ZorlError& e) {
            stopLogging(e.text());
        }
    }
    // A log read back stays in view; the samples go on behind it.
    if (fastest_->isChecked())
        redrawDue_ = true;
    else if (isVisible() && !viewed_)
        redraw();
    showStatus();
}

// Greys every value and clears its read flag. The empty row is kept once per outage, as
// endsWithoutData() holds until a sample with a value comes, and never into an empty store.
void Ttrendform::markUnread() {
    const int n = static_cast<int>(rows_.size());
    {
        StringGrid::Batch batch(grid_);
        for (int i = 0; i < n; ++i) {
            grid_->setCellDimmed(Value, i + 1, true);
            rows_[i].read = false;
        }
    }
    // No tick comes while the line is gone. A row without data marks the
    // time, so that the curves and the log show a gap there instead of a
    // line straight across to the next sample.
    if (n > 0 && store_.rows() > 0 && !store_.endsWithoutData())
        keep(now(), std::vector<double>(n, kNaN));
}

// --- plot -------------------------------------------------------------------------------

void Ttrendform::redraw() {
    // A paused view stays as it is; otherwise the last span seconds up to the newest time are
    // drawn.
    if (pause_->isChecked())
        return;
    const double t1 = shown().lastTime();
    drawRange(t1 - span(), t1);
}

// Draws [t0, t1] of the store in view on every chart that has variables: chart k takes variables
// from k * kCurves on, and the first chart shows even with none.
void Ttrendform::drawRange(double t0, double t1) {
    drawing_ = true;
    const TrendStore& store = this->shown();
    const int n = store.variables();
    const bool log = viewed_.has_value();
    std::vector<MeasurePanel::Curve> shown;
    measured_.clear();
    for (int k = 0; k < kCharts; ++k) {
        Chart* chart = charts_[k];
        chart->setVisible(k == 0 || k * Chart::kCurves < n);
        if (!chart->isVisibleTo(this))
            continue;
        // Decimated to the plot's pixel width, at least 50 columns.
        const int columns = std::max(50, chart->plotRect().width());
        for (int c = 0; c < Chart::kCurves; ++c) {
            const int v = k * Chart::kCurves + c;
            chart->setCurveActive(c, v < n);
            if (v >= n)
                continue;
            QVector<double> x, y;
            store.decimate(v, t0, t1, columns, x, y);
            chart->setCurveData(c, x, y);
            // A log read back has its own names and takes the default colours by position.
            const QString name =
                log ? logNames_.value(v) : contents_.variables[static_cast<size_t>(v)].reference;
            chart->setCurveTitle(c, name);
            chart->setCurveColor(c,
                                 QColor(log ? TrendContents::defaultColor(v)
                                            : contents_.variables[static_cast<size_t>(v)].color));
            shown.push_back({name, k + 1, x, y});
            // measured_ holds the store variable of each panel curve, in the same order, for
            // figuresBetween() and samplesBetween().
            measured_.push_back(v);
        }
        chart->fitValueRange();
    }
    // following_ is true only while setCurves() runs, so figuresBetween() may skip work during
    // that call.
    following_ = !pause_->isChecked() && !viewed_;
    panel_->setCurves(shown, false);
    following_ = false;
    for (Chart* chart : charts_)
        if (chart->isVisibleTo(this))
            chart->replot();
    drawing_ = false;
}

void Ttrendform::pauseClick(bool paused) {
    if (paused) {
        // The figures of the view as it stands, not of a moment before.
        if (!panel_->isHidden())
            panel_->setCurves(std::vector<MeasurePanel::Curve>(panel_->curves()), false);
        return;
    }
    // Following again; a log read back gives way to the window's own samples.
    if (viewed_) {
        viewed_.reset();
        // The live store replaces the log in view, so figures cached for the log are stale.
        ++generation_;
    }
    redraw();
}

void Ttrendform::resetZoomClick() {
    for (Chart* chart : charts_)
        chart->resetZoom();
}

void Ttrendform::exportPictureClick() {
    const QString path =
        dialogs().saveFile(QStringLiteral("Export picture"), windowFolder_, {},
                           QStringLiteral("Pictures (*.png *.pdf *.svg)"), QStringLiteral("png"));
    if (!path.isEmpty())
        savePicture(chartArea_, path);
}

void Ttrendform::showStatus() {
    double rate = 0;
    // Example: 21 ticks over 2.0 s give 20 intervals, 10.0 Hz, shown as "10,0 Hz".
    if (ticks_.size() > 1 && ticks_.back() > ticks_.front())
        rate = (ticks_.size() - 1) / (ticks_.back() - ticks_.front());
    status_->setPanelText(
        0, QStringLiteral("%1 Hz").arg(QString::number(rate, 'f', 1).replace(u'.', u',')));
    const TrendStore& store = shown();
    // Samples of all variables together, the unit the store's capacity counts in.
    QString samples =
        QStringLiteral("%1 samples").arg(store.rows() * std::max(1, store.variables()));
    if (store.dropped())
        samples += QStringLiteral(", oldest dropped");
    status_->setPanelText(1, samples);
    if (log_)
        status_->setPanelText(2, QStringLiteral("logging to %1: %2 rows")
                                     .arg(QFileInfo(log_->path()).fileName())
                                     .arg(log_->rows()));
    else if (viewed_)
        status_->setPanelText(2, QStringLiteral("log %1").arg(logFile_));
    else
        status_->setPanelText(2, QString());
}

// --- logging ----------------------------------------------------------------------------

void Ttrendform::logClick() {
    // Only one log at a time.
    if (log_)
        return;
    const QString path = dialogs().saveFile(QStringLiteral("Log to CSV"), logFolder(), {},
                                            QStringLiteral("*.csv|*.csv"), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    // Remembered before the Writer is made, so a failed attempt still opens the next dialog there.
    lastLogFolder_ = QFileInfo(path).absolutePath() + QLatin1Char('/');
    // The header takes the variables' references; changeList() keeps them fixed while the log
    // runs.
    QStringList names;
    for (const TrendContents::Variable& v : contents_.variables)
        names << v.reference;
    // If this throws, nothing below runs and the window stays as it was without a log.
    log_ = std::make_unique<TrendLog::Writer>(path, names);
    // The log's first column counts from here.
    logStart_ = clock_.nsecsElapsed() / 1e9;
    logFlush_->start();
    action(QStringLiteral("stoplog"))->setEnabled(true);
    action(QStringLiteral("logcsv"))->setEnabled(false);
    showStatus();
}

// The timer stops first, so no flush runs on a closing writer; the writer goes even when close
// fails, and that failure is shown after the menus are reset.
void Ttrendform::stopLogClick() {
    logFlush_->stop();
    QString failure;
    if (log_) {
        try {
            log_->close();
        } catch (const ZorlError& e) {
            failure = e.text();
        }
    }
    log_.reset();
    action(QStringLiteral("stoplog"))->setEnabled(false);
    action(QStringLiteral("logcsv"))->setEnabled(true);
    showStatus();
    if (!failure.isEmpty())
        dialogs().message(failure);
}

// A close failure, if any, is shown by stopLogClick() before this message.
void Ttrendform::stopLogging(const QString& message) {
    stopLogClick();
    dialogs().message(message);
}

void Ttrendform::openLogClick() {
    const QString path = dialogs().openFile(QStringLiteral("Open log"), logFolder(), {},
                                            QStringLiteral("*.csv|*.csv"), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    lastLogFolder_ = QFileInfo(path).absolutePath() + QLatin1Char('/');
    // Read in the background; showLog() gets the log.
    logOpener_->open(path);
}

void Ttrendform::showLog(const TrendLog::Log& log, const QString& path) {
    // Only as many variables as the charts can draw are kept, and each row is cut to that count.
    const int n = std::min<int>(static_cast<int>(log.names.size()), kCharts * Chart::kCurves);
    TrendStore history(n);
    // append() never lets a time run backwards, so a log with earlier times after later ones still
    // makes a valid store.
    for (size_t r = 0; r < log.seconds.size(); ++r)
        history.append(log.seconds[r],
                       std::vector<double>(log.values[r].begin(), log.values[r].begin() + n));
    viewed_ = std::move(history);
    ++generation_;
    logNames_ = log.names.mid(0, n);
    logFile_ = QFileInfo(path).fileName();
    // Pausing keeps redraw() from drawing the live store over the log; unpausing later drops the
    // log.
    pause_->setChecked(true);
    // The whole log is drawn, from its first row to its last.
    drawRange(viewed_->firstTime(), viewed_->lastTime());
    showStatus();
}

// --- measurements -----------------------------------------------------------------------

std::vector<Measure::Figures> Ttrendform::figuresBetween(double a, double b) {
    // The figures come from every sample between the cursors, not from the
    // points drawn; they are made again only when the cursors, the samples
    // between them or the curves shown change.
    const TrendStore& store = shown();
    FigureCache& c = figureCache_;
    // A figure set stays valid while the drawn history, the cursors, the row count, the dropped
    // count and the measured variables are the same.
    if (c.generation == generation_ && c.a == a && c.b == b && c.rows == store.rows() &&
        c.dropped == store.dropped() && c.variables == measured_)
        return c.figures;
    // While the view follows the samples, the cursors move at every tick.
    // Where many samples make the figures costly, they follow less often,
    // so that they take about a tenth of the time at most.
    if (following_ && c.generation == generation_ && c.variables == measured_ &&
        sinceFigures_.isValid() && sinceFigures_.nsecsElapsed() < 10 * figuresCost_)
        return c.figures;
    // Example: figures that took 3 ms are reused for 30 ms while the view follows. Their cost is
    // timed from here to the end.
    sinceFigures_.start();
    c = FigureCache{generation_, a, b, store.rows(), store.dropped(), measured_, {}};
    std::vector<double> times, values;
    for (const int v : measured_) {
        store.samples(v, a, b, times, values);
        // A variable without samples between the cursors gets default figures, keeping one entry
        // per measured curve.
        if (times.empty()) {
            c.figures.emplace_back();
            continue;
        }
        c.figures.push_back(Measure::compute(times, values, 0, static_cast<int>(times.size()) - 1));
    }
    figuresCost_ = sinceFigures_.nsecsElapsed();
    return c.figures;
}

std::vector<MeasurePanel::Curve> Ttrendform::samplesBetween(double a, double b) const {
    // Every sample, not the points drawn, of the curves the panel measures.
    std::vector<MeasurePanel::Curve> out;
    const std::vector<MeasurePanel::Curve>& shownCurves = panel_->curves();
    std::vector<double> times, values;
    // measured_ and the panel's curves are paired by position, as drawRange() builds them
    // together; the shorter list decides how many.
    for (size_t i = 0; i < measured_.size() && i < shownCurves.size(); ++i) {
        shown().samples(measured_[i], a, b, times, values);
        out.push_back({shownCurves[i].name, shownCurves[i].chart,
                       QVector<double>(times.begin(), times.end()),
                       QVector<double>(values.begin(), values.end())});
    }
    return out;
}

// --- window -----------------------------------------------------------------------------

void Ttrendform::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Contents are read once, on the first show the program makes; a spontaneous show, from the
    // window system, does not count.
    if (event->spontaneous() || !fresh_)
        return;
    fresh_ = false;
    guarded([this] {
        const QString file = contentsFile();
        // Without a contents file the window keeps the contents it was built with.
        if (QFile::exists(file)) {
            contents_ = TrendContents::fromLines(TextFile::readLines(file));
            contentsChanged();
        }
    });
}

void Ttrendform::closeEvent(QCloseEvent* event) {
    // The window stays open when guarded reports that the contents could not be written.
    if (guarded([this] { TextFile::writeLines(contentsFile(), contents_.lines()); }))
        event->accept();
    else
        event->ignore();
}

bool Ttrendform::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // Activating the window records its name as the project's focus and marks the project
        // modified.
        shell_.projectKeys().set(QStringLiteral("focus"), objectName());
        shell_.setProjectModified();
    }
    return QWidget::event(event);
}

void Ttrendform::ObjektClearClick() {
    // deleteLater leaves the window in place until control returns to the event loop.
    if (confirmWindowDelete(shell_, this))
        deleteLater();
}

void Ttrendform::mainfocusClick() {
    shell_.focusMain();
}

void Ttrendform::BeendenClick() {
    close();
}

void Ttrendform::BeendenmnClick() {
    shell_.closeMain();
}

void Ttrendform::formcaptionclick() {
    changeWindowTitle(shell_, this);
}
