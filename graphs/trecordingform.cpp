#include "trecordingform.h"

#include "common/dialogs.h"
#include "common/errorreport.h"
#include "common/windowmenu.h"
#include "graphs/chart.h"
#include "graphs/chartpicture.h"
#include "graphs/graphexport.h"
#include "graphs/plotconversion.h"
#include "values/representation.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const char* const kCursorNames[2] = {"cursor A", "cursor B"};

// Room above and below the curves, so that a flat line is not drawn on the
// frame.
void padded(double& lo, double& hi) {
    const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(hi) * 0.05);
    lo -= pad;
    hi += pad;
}

} // namespace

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
        chart->setMeasuring(true);
        stack->addWidget(chart);
        charts_[c] = chart;
        connect(chart, &Chart::menuRequested, this,
                [this](QPoint globalPos) { chartMenu_->popup(globalPos); });
        connect(chart, &Chart::cursorDragged, this,
                [this](int which, double time) { setCursorTime(which, time); });
        // The stacked charts share one time axis.
        connect(chart, &Chart::timeRangeChanged, this, [this, chart](double lo, double hi) {
            for (Chart* other : charts_)
                if (other && other != chart)
                    other->setTimeRange(lo, hi);
        });
    }

    auto* panel = new QWidget(splitter);
    auto* column = new QVBoxLayout(panel);
    auto* fields = new QFormLayout;
    for (int k = 0; k < 2; ++k) {
        auto* field = new QLineEdit(panel);
        field->setObjectName(QStringLiteral("cursor%1").arg(QLatin1Char('A' + k)));
        field->setAccessibleName(QLatin1String(kCursorNames[k]));
        field->setToolTip(QStringLiteral("Time of %1; it snaps to the nearest sample.")
                              .arg(QLatin1String(kCursorNames[k])));
        connect(field, &QLineEdit::editingFinished, this, [this, k] { cursorTyped(k); });
        fields->addRow(QStringLiteral("%1:").arg(QLatin1String(kCursorNames[k])), field);
        cursorFields_[k] = field;
    }
    column->addLayout(fields);
    table_ = new QTableWidget(Measure::FigureCount, static_cast<int>(curves_.size()), panel);
    table_->setObjectName(QStringLiteral("measurements"));
    table_->setAccessibleName(QStringLiteral("measurements"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setVerticalHeaderLabels(Measure::figureNames());
    QStringList names;
    for (const auto& c : curves_)
        names << c.name;
    table_->setHorizontalHeaderLabels(names);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    column->addWidget(table_, 1);
    auto* copy = new QPushButton(QStringLiteral("Copy"), panel);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setToolTip(QStringLiteral("Copies the table as tab-separated text."));
    connect(copy, &QPushButton::clicked, this, [this] { guarded([this] { copyClick(); }); });
    column->addWidget(copy);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);

    buildMenus();
    plot();
    cursor_ = {0, SampleBuffer::kPlotted - 1};
    showCursors();
    resize(900, 600);
}

void Trecordingform::buildMenus() {
    const auto entries = [this](QMenu* menu) {
        const std::pair<const char*, void (Trecordingform::*)()> items[] = {
            {"Add reference...", &Trecordingform::addReferenceClick},
            {"Clear references", &Trecordingform::clearReferencesClick},
            {"Export CSV...", &Trecordingform::exportCsvClick},
            {"Export picture...", &Trecordingform::exportPictureClick},
        };
        for (const auto& [caption, handler] : items)
            connect(menu->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
                    [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("Datei1"));
    entries(file);
    file->addSeparator();
    connect(file->addAction(QStringLiteral("&Close")), &QAction::triggered, this, &QWidget::close);

    chartMenu_ = new QMenu(this);
    chartMenu_->setObjectName(QStringLiteral("chartmenu"));
    connect(chartMenu_->addAction(QStringLiteral("Reset zoom")), &QAction::triggered, this,
            &Trecordingform::resetZoomClick);
    chartMenu_->addSeparator();
    entries(chartMenu_);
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
        double lo = 0, hi = 1;
        chart->valueExtent(lo, hi);
        padded(lo, hi);
        chart->setValueRange(lo, hi);
        chart->replot();
    }
}

void Trecordingform::setCursorTime(int which, double time) {
    const int index = Measure::snap(curves_.front().x, time);
    if (index < 0)
        return;
    cursor_.at(which) = index;
    showCursors();
}

void Trecordingform::cursorTyped(int which) {
    const QString text = cursorFields_[which]->text().trimmed();
    auto t = Representation::parseFraction(text);
    if (!t && !text.contains(QLatin1Char(',')))
        t = Representation::parseFraction(
            QString(text).replace(QLatin1Char('.'), QLatin1Char(',')));
    if (t)
        setCursorTime(which, *t);
    else
        showCursors(); // puts the cursor's time back into the field
}

void Trecordingform::showCursors() {
    const std::vector<double> times(curves_.front().x.begin(), curves_.front().x.end());
    for (int k = 0; k < 2; ++k) {
        const double t = times[cursor_[k]];
        for (Chart* chart : charts_)
            chart->setCursorTime(k, t);
        cursorFields_[k]->setText(Measure::format(t, QLatin1Char(',')));
    }
    for (Chart* chart : charts_)
        chart->redraw();

    const auto figures =
        RecordingView::figures(curves_, RecordingView::span(cursor_[0], cursor_[1]));
    for (int col = 0; col < static_cast<int>(figures.size()); ++col)
        for (int row = 0; row < Measure::FigureCount; ++row) {
            auto* item = new QTableWidgetItem(Measure::format(figures[col][row], QLatin1Char(',')));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, col, item);
        }
}

void Trecordingform::resetZoomClick() {
    for (Chart* chart : charts_)
        chart->resetZoom();
}

void Trecordingform::copyClick() {
    QStringList names;
    for (const auto& c : curves_)
        names << c.name;
    QApplication::clipboard()->setText(Measure::tableText(
        names, RecordingView::figures(curves_, RecordingView::span(cursor_[0], cursor_[1]))));
}

void Trecordingform::addReferenceClick() {
    if (references_ >= kMaxReferences) {
        dialogs().message(QStringLiteral("At most %1 references.").arg(kMaxReferences));
        return;
    }
    const QString path = dialogs().openFile(QStringLiteral("Add reference"), folder_, {},
                                            QStringLiteral("*.gda|*.gda"), QStringLiteral("gda"));
    if (path.isEmpty())
        return;
    // Drawn in this recording's conversions, so that the curves compare.
    const auto reference = RecordingView::curves(GraphFile::loadData(path), data_.settings);
    for (int c = 0; c < kCharts; ++c)
        charts_[c]->addReference(reference[c].x, reference[c].y, 0);
    ++references_;
    fitValueRanges();
    showCursors();
}

void Trecordingform::clearReferencesClick() {
    for (Chart* chart : charts_)
        chart->clearReferences();
    references_ = 0;
    fitValueRanges();
    showCursors();
}

void Trecordingform::exportCsvClick() {
    const QString path = dialogs().saveFile(QStringLiteral("Export CSV"), folder_, {},
                                            QStringLiteral("*.csv|*.csv"), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    std::vector<GraphExport::Curve> columns;
    for (const auto& c : curves_)
        columns.push_back({c.name, c.chart, c.y});
    GraphExport::writeCsv(path, curves_.front().x, columns);
}

void Trecordingform::exportPictureClick() {
    const QString path =
        dialogs().saveFile(QStringLiteral("Export picture"), folder_, {},
                           QStringLiteral("Pictures (*.png *.pdf *.svg)"), QStringLiteral("png"));
    if (path.isEmpty())
        return;
    savePicture(chartArea_, path);
}
