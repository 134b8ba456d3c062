/*
 * Wraps a QCustomPlot in a widget that draws spectrum lines, free paths and labelled dots. It
 * keeps its own lists of the plottables and labels it added, so tests and screen readers can read
 * names, points and labels back in the order added. Callers clear, add lines, paths and markers,
 * set titles, then call plot(), which rescales the axes to everything added, pads them and replots
 * once. The plot is a child widget that owns its plottables and items; the Impl lists only point
 * into it, so clear() must empty both together.
 */
#include "graphs/analysischart.h"

#include "graphs/chartlegendline.h"

#include <QLocale>
#include <QVBoxLayout>
#include <qcustomplot.h>

// Lines and paths are plottables of one kind or the other; the tests see
// them alike, in the order added.
struct AnalysisChart::Impl {
    QCustomPlot* plot = nullptr;
    std::vector<QCPAbstractPlottable*> lines;
    std::vector<QCPItemText*> labels;

    // Returns the point container of entry i when it is a QCPCurve and null when it is a graph,
    // which is how lineX and lineY tell the two kinds apart; an index out of range throws from
    // at().
    QCPDataContainer<QCPCurveData>* pathData(int i) const {
        auto* c = qobject_cast<QCPCurve*>(lines.at(static_cast<size_t>(i)));
        return c ? c->data().data() : nullptr;
    }
};

AnalysisChart::AnalysisChart(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->plot = new QCustomPlot(this);
    d->plot->setObjectName(QStringLiteral("plot"));
    layout->addWidget(d->plot);
    QCustomPlot* p = d->plot;
    // Decimal comma, as in the time charts.
    p->setLocale(QLocale(QLocale::German, QLocale::Germany));
    p->setBackground(Qt::white);
    // The "g" format lets each tick label switch between fixed and exponential notation.
    p->xAxis->setNumberFormat(QStringLiteral("g"));
    p->yAxis->setNumberFormat(QStringLiteral("g"));
    p->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    QFont legendFont(QStringLiteral("Courier New"));
    legendFont.setStyleHint(QFont::Monospace);
    legendFont.setPointSize(8);
    p->legend->setFont(legendFont);
    p->legend->setVisible(true);
    p->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignRight | Qt::AlignTop);
    setMinimumSize(200, 150);
    // The accessible name follows the object name, so naming the chart after construction also
    // names it for screen readers.
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { setAccessibleName(name); });
}

AnalysisChart::~AnalysisChart() = default;

void AnalysisChart::clear() {
    // Clearing the plot deletes the plottables and items it owns, so the pointer lists are emptied
    // right after and never point at deleted objects.
    d->plot->clearPlottables();
    d->plot->clearItems();
    d->lines.clear();
    d->labels.clear();
}

void AnalysisChart::setAxisTitles(const QString& x, const QString& y) {
    d->plot->xAxis->setLabel(x);
    d->plot->yAxis->setLabel(y);
}

QString AnalysisChart::xAxisTitle() const {
    return d->plot->xAxis->label();
}

QString AnalysisChart::yAxisTitle() const {
    return d->plot->yAxis->label();
}

void AnalysisChart::addLine(const QVector<double>& x, const QVector<double>& y, const QColor& color,
                            const QString& name) {
    QCPGraph* g = d->plot->addGraph();
    g->setPen(QPen(color, 1));
    g->setName(name);
    // The third argument tells QCustomPlot whether the keys already ascend; when they do not, it
    // sorts the points by x, which makes the line run in order of x.
    g->setData(x, y, std::is_sorted(x.begin(), x.end()));
    // The default legend entry is swapped for a LegendLine built on the same graph.
    g->removeFromLegend();
    d->plot->legend->addItem(new LegendLine(d->plot->legend, g));
    d->lines.push_back(g);
}

void AnalysisChart::addPath(const QVector<double>& x, const QVector<double>& y, const QColor& color,
                            const QString& name, int width) {
    // A QCPCurve keeps the points in the given order through its own index, so a path can turn
    // back on itself, unlike a graph.
    auto* c = new QCPCurve(d->plot->xAxis, d->plot->yAxis);
    c->setPen(QPen(color, width));
    c->setName(name);
    c->setData(x, y);
    c->removeFromLegend();
    // An unnamed path, such as the XY view's grey context path, still draws but adds no legend
    // line.
    if (!name.isEmpty())
        d->plot->legend->addItem(new LegendLine(d->plot->legend, c));
    d->lines.push_back(c);
}

void AnalysisChart::addMarker(double x, double y, const QColor& color, const QString& label) {
    auto* dot = new QCPItemTracer(d->plot);
    dot->position->setCoords(x, y);
    dot->setStyle(QCPItemTracer::tsCircle);
    dot->setSize(7);
    dot->setPen(QPen(color));
    dot->setBrush(color);
    auto* text = new QCPItemText(d->plot);
    // The label is anchored to the dot in pixels, 6 right and 4 up with its bottom-left corner
    // there, so it follows the dot when the axes pan or zoom.
    text->position->setParentAnchor(dot->position);
    text->position->setCoords(6, -4);
    text->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    text->setText(label);
    text->setColor(color);
    text->setClipToAxisRect(true);
    d->labels.push_back(text);
}

void AnalysisChart::plot() {
    d->plot->rescaleAxes();
    // Room around the points, so that the edges show, and more above them
    // for the markers' labels.
    for (QCPAxis* axis : {d->plot->xAxis, d->plot->yAxis}) {
        const QCPRange r = axis->range();
        // The pad is 5 % of the range, or 5 % of its lower end and at least 1 when all points
        // share one value. Example: 10..20 pads by 0.5; a flat 200..200 pads by 10, giving x
        // 190..210.
        const double pad = r.size() > 0 ? r.size() * 0.05 : std::max(1.0, std::abs(r.lower) * 0.05);
        // The y axis gets three pads on top for the marker labels: 10..20 becomes 9.5..21.5, while
        // x becomes 9.5..20.5.
        axis->setRange(r.lower - pad, r.upper + (axis == d->plot->yAxis ? 3 : 1) * pad);
    }
    d->plot->replot();
}

int AnalysisChart::lineCount() const {
    return static_cast<int>(d->lines.size());
}

QString AnalysisChart::lineName(int index) const {
    return d->lines.at(static_cast<size_t>(index))->name();
}

namespace {

// Reads each point's key or value in the container's sort order, which for a path is the order the
// points were given.
template <class Data> QVector<double> column(const QCPDataContainer<Data>& data, bool keys) {
    QVector<double> out;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        out << (keys ? it->mainKey() : it->mainValue());
    return out;
}

} // namespace

QVector<double> AnalysisChart::lineX(int index) const {
    if (const auto* path = d->pathData(index))
        return column(*path, true);
    // Any entry that is not a path is taken to be a graph here.
    return column(*qobject_cast<QCPGraph*>(d->lines.at(static_cast<size_t>(index)))->data(), true);
}

QVector<double> AnalysisChart::lineY(int index) const {
    if (const auto* path = d->pathData(index))
        return column(*path, false);
    return column(*qobject_cast<QCPGraph*>(d->lines.at(static_cast<size_t>(index)))->data(), false);
}

QStringList AnalysisChart::markerLabels() const {
    QStringList out;
    for (const QCPItemText* t : d->labels)
        out << t->text();
    return out;
}

// After plot() this is the padded axis range, not the smallest x among the points.
double AnalysisChart::xMin() const {
    return d->plot->xAxis->range().lower;
}

double AnalysisChart::xMax() const {
    return d->plot->xAxis->range().upper;
}
