#include "trecordingform.h"

#include "graphs/chart.h"
#include "graphs/measuringactions.h"
#include "graphs/plotconversion.h"

#include <QFileInfo>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

Trecordingform::Trecordingform(const QString& path, const GraphFile::GraphData& data,
                               QWidget* parent)
    : QMainWindow(parent), folder_(QFileInfo(path).absolutePath()), data_(data),
      curves_(RecordingView::curves(data)) {
    setObjectName(QStringLiteral("recordingform"));
    setWindowTitle(QFileInfo(path).fileName());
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
        connect(chart, &Chart::menuRequested, this,
                [this](QPoint globalPos) { chartMenu_->popup(globalPos); });
    }
    panel_ = new MeasurePanel(splitter);
    panel_->attach({charts_.begin(), charts_.end()});
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    chartArea_->setMinimumSize(300, 300);
    splitter->setSizes({680, 320});
    setCentralWidget(splitter);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("Datei1"));
    MeasuringActions::addEntries(file, this, false);
    file->addSeparator();
    connect(file->addAction(QStringLiteral("&Close")), &QAction::triggered, this, &QWidget::close);
    chartMenu_ = new QMenu(this);
    chartMenu_->setObjectName(QStringLiteral("chartmenu"));
    MeasuringActions::addEntries(chartMenu_, this, true);

    plot();
    panel_->setCurves(panelCurves());
    resize(1000, 700);
}

std::vector<MeasurePanel::Curve> Trecordingform::panelCurves() const {
    std::vector<MeasurePanel::Curve> out;
    for (const auto& c : curves_)
        out.push_back({c.name, c.chart, c.x, c.y});
    return out;
}

void Trecordingform::plot() {
    for (int c = 0; c < kCharts; ++c) {
        Chart* chart = charts_[c];
        const RecordingView::Curve& curve = curves_[c];
        for (int k = 0; k < Chart::kCurves; ++k)
            chart->setCurveActive(k, k == 0);
        chart->setCurveData(0, curve.x, curve.y);
        chart->setCurveTitle(0, curve.name);
        chart->setCurveName(0, QStringLiteral("Stairs1%1").arg(c + 1));
        if (const auto title = PlotConversion::axisTitle(data_.settings.vartyp[c]))
            chart->setValueAxisTitle(*title);
    }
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
    const auto data = MeasuringActions::askReference(folder_, references_);
    if (!data)
        return;
    // Drawn in this recording's conversions, so that the curves compare.
    const auto reference = RecordingView::curves(*data, data_.settings);
    for (int c = 0; c < kCharts; ++c)
        charts_[c]->addReference(reference[c].x, reference[c].y, 0);
    ++references_;
    fitValueRanges();
    panel_->setCurves(panelCurves());
}

void Trecordingform::clearReferencesClick() {
    for (Chart* chart : charts_)
        chart->clearReferences();
    references_ = 0;
    fitValueRanges();
    panel_->setCurves(panelCurves());
}

void Trecordingform::exportCsvClick() {
    MeasuringActions::exportCsv(folder_, panelCurves());
}

void Trecordingform::exportPictureClick() {
    MeasuringActions::exportPicture(folder_, chartArea_);
}
