/*
 * Shows one recording read from a graph data file in its own window. The constructor converts the
 * curve times to the time axis's unit, stacks three charts beside a measure panel, builds the File
 * menu and the charts' context menu, then plots. curves_ and unit_ feed both the charts (plot) and
 * the panel (panelCurves). Adding or clearing references redraws the charts and then gives the
 * panel its curves again. folder_ is passed to the reference, CSV and picture actions.
 */
#include "trecordingform.h"

#include "graphs/analysisview.h"
#include "graphs/chart.h"
#include "graphs/measuringactions.h"
#include "graphs/plotconversion.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>

Trecordingform::Trecordingform(const QString& path, const GraphFile::GraphData& data,
                               const Units::Table& units, QWidget* parent)
    : QMainWindow(parent), path_(QFileInfo(path).absoluteFilePath()),
      folder_(QFileInfo(path).absolutePath()), data_(data), curves_(RecordingView::curves(data)) {
    // timeAxis gets the sample period and the plotted span, timeBase times (kPlotted - 1). When it
    // returns nothing, timeFactor_ stays 1 and the title stays "time", so times plot unscaled.
    if (const auto time = GraphUnits::timeAxis(
            data.samplePeriodUs, data.settings.timeBase * (SampleBuffer::kPlotted - 1.0))) {
        timeFactor_ = time->factor;
        timeTitle_ = time->title;
    }
    // curves_ is indexed by chart here and in plot(), so its first kCharts curves belong to charts
    // 0..2 in that order.
    for (int c = 0; c < kCharts; ++c) {
        RecordingView::Curve& curve = curves_[static_cast<size_t>(c)];
        GraphUnits::scale(curve.x, timeFactor_);
        unit_[static_cast<size_t>(c)] = GraphUnits::channelUnit(units, data.settings, c);
    }
    setObjectName(QStringLiteral("recordingform"));
    setWindowTitle(QFileInfo(path).fileName());
    // Closing deletes the window, so closed() in closeEvent is the last thing it emits.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    chartArea_ = new QWidget(splitter);
    auto* stack = new QVBoxLayout(chartArea_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (int c = 0; c < kCharts; ++c) {
        auto* chart = new Chart(chartArea_);
        chart->setObjectName(QStringLiteral("Chart%1").arg(c + 1));
        // Below the plot, so that the three time axes line up whatever the names.
        chart->setLegendSide(Chart::LegendSide::Bottom);
        // The charts share the room; the plot fits itself into its share.
        chart->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        stack->addWidget(chart);
        charts_[c] = chart;
        // The lambda reads chartMenu_, which is created further down; this works because a chart
        // asks for its menu only after construction.
        connect(chart, &Chart::menuRequested, this,
                [this](QPoint globalPos) { chartMenu_->popup(globalPos); });
    }
    panel_ = new MeasurePanel(splitter);
    // The panel gets all three charts here, before setCurves at the end hands it their curves.
    panel_->attach({charts_.begin(), charts_.end()});
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    chartArea_->setMinimumSize(300, 300);
    // Starting widths of 680 and 320; the 3:1 stretch factors above share any later growth, and
    // neither side can collapse.
    splitter->setSizes({680, 320});
    setCentralWidget(splitter);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("Datei1"));
    MeasuringActions::addEntries(file, this, false);
    file->addSeparator();
    QAction* close = file->addAction(QStringLiteral("&Close"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    chartMenu_ = new QMenu(this);
    chartMenu_->setObjectName(QStringLiteral("chartmenu"));
    MeasuringActions::addEntries(chartMenu_, this, true);
    // This needs chartMenu_ to exist already. The folder is handed over as a lambda, so folder_ is
    // read when it is used.
    analysis_ = AnalysisView::attach(panel_, {charts_.begin(), charts_.end()}, chartArea_,
                                     chartMenu_, [this] { return folder_; });

    plot();
    panel_->setCurves(panelCurves());
    resize(1000, 700);
}

std::vector<MeasurePanel::Curve> Trecordingform::panelCurves() const {
    std::vector<MeasurePanel::Curve> out;
    for (const auto& c : curves_)
        out.push_back({GraphUnits::titled(c.name, unit_[static_cast<size_t>(c.chart - 1)]), c.chart,
                       c.x, c.y});
    return out;
}

void Trecordingform::plot() {
    for (int c = 0; c < kCharts; ++c) {
        Chart* chart = charts_[c];
        const RecordingView::Curve& curve = curves_[c];
        // Only curve slot 0 shows this recording; every other slot is switched off.
        for (int k = 0; k < Chart::kCurves; ++k)
            chart->setCurveActive(k, k == 0);
        chart->setCurveData(0, curve.x, curve.y);
        chart->setCurveTitle(0, curve.name);
        chart->setCurveName(0, QStringLiteral("Stairs1%1").arg(c + 1));
        // The value axis is titled "name with unit" when the channel has a unit. Otherwise it
        // takes PlotConversion's title for the channel's vartyp, and it is left as it is when
        // there is none.
        if (!unit_[static_cast<size_t>(c)].isEmpty())
            chart->setValueAxisTitle(GraphUnits::titled(curve.name, unit_[static_cast<size_t>(c)]));
        else if (const auto title = PlotConversion::axisTitle(data_.settings.vartyp[c]))
            chart->setValueAxisTitle(*title);
        chart->setTimeAxisTitle(timeTitle_);
        // Each channel in a colour of its own, as in a graphic window's chart.
        chart->setCurveColor(0, Chart::defaultColor(c));
    }
    // Runs after all three charts hold their data, so each range fits its own curve.
    fitValueRanges();
}

void Trecordingform::fitValueRanges() {
    for (Chart* chart : charts_) {
        chart->fitValueRange();
        chart->replot();
    }
}

void Trecordingform::resetZoomClick() {
    for (Chart* chart : charts_)
        chart->resetZoom();
}

void Trecordingform::addReferenceClick() {
    // references_ counts the references added so far. When nothing comes back, nothing changes.
    const auto file = MeasuringActions::askReference(folder_, references_);
    if (!file)
        return;
    // Drawn in this recording's conversions, so that the curves compare; the
    // axes stay on this recording.
    auto reference = RecordingView::curves(file->data, data_.settings);
    for (int c = 0; c < kCharts; ++c) {
        // Scaled by this recording's factor so the reference shares the time axis; reference[c]
        // goes to chart c.
        GraphUnits::scale(reference[c].x, timeFactor_);
        charts_[c]->addReference(reference[c].x, reference[c].y, 0,
                                 MeasuringActions::referenceTitle(reference[c].name, file->path));
    }
    ++references_;
    const QString other =
        MeasuringActions::otherVariables(file->data, file->path, data_.settings.zuord.varname);
    // An empty text means there is nothing to report and the status bar stays as it is.
    if (!other.isEmpty())
        statusBar()->showMessage(other);
    for (Chart* chart : charts_)
        chart->replot();
    panel_->setCurves(panelCurves());
}

void Trecordingform::clearReferencesClick() {
    for (Chart* chart : charts_)
        chart->clearReferences();
    // The count starts again, matching the charts' empty reference lists.
    references_ = 0;
    statusBar()->clearMessage();
    for (Chart* chart : charts_)
        chart->replot();
    panel_->setCurves(panelCurves());
}

void Trecordingform::exportCsvClick() {
    MeasuringActions::exportCsv(folder_, panelCurves(), timeTitle_);
}

PictureCaption Trecordingform::pictureCaption() const {
    PictureCaption caption;
    caption.title = QFileInfo(path_).fileName();
    const QFileInfo info(path_);
    caption.subtitle = path_;
    // The save time is added only while the file still exists, formatted as year-month-day
    // hours:minutes:seconds.
    if (info.exists())
        caption.subtitle += QStringLiteral(", saved ") +
                            info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The figures table goes into the caption only when the panel is shown.
    if (panel_->isVisible())
        caption.table = panel_->shownTable();
    return caption;
}

void Trecordingform::exportPictureClick() {
    MeasuringActions::exportPicture(folder_, chartArea_, pictureCaption());
}

void Trecordingform::closeEvent(QCloseEvent* event) {
    // The base class may leave the event ignored; closed() is emitted only for an accepted close.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
