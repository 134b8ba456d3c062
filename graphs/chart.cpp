#include "graphs/chart.h"

#include "graphs/axislabels.h"
#include "graphs/chartlegendline.h"
#include "graphs/chartmeasuring.h"

#include <QEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

namespace {

const QColor kCurveColors[Chart::kCurves] = {QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x80, 0x00),
                                             QColor(0x00, 0x00, 0x80), QColor(0xFF, 0x00, 0xFF)};

constexpr int kValueLabelRoom = 76;

// Left-axis labels: the ticker asks the window's rules for the label values,
// then for their texts, in that order.
class ValueTicker : public QCPAxisTicker {
  public:
    Chart::NextLabel next = [](int index, double value, double increment) {
        return AxisLabels::nextDecimalLabel(index, value, increment);
    };
    Chart::LabelText text = [](double value) { return AxisLabels::decimalLabelText(value); };
    const QCPAxis* axis = nullptr;

    void generate(const QCPRange& range, const QLocale&, QChar, int, QVector<double>& ticks,
                  QVector<double>* subTicks, QVector<QString>* tickLabels) override {
        ticks = values(range);
        if (subTicks)
            subTicks->clear();
        if (tickLabels) {
            tickLabels->clear();
            for (double v : ticks)
                tickLabels->append(text(v));
        }
    }

    QVector<double> values(const QCPRange& range) const {
        // A label that would overlap the one below it in a short chart is
        // left out; the rules still see every label.
        double gap = 0;
        if (axis && axis->axisRect()->height() > 0)
            gap = range.size() * QFontMetricsF(axis->tickLabelFont()).height() /
                  axis->axisRect()->height();
        const std::vector<double> v =
            AxisLabels::axisTicks(range.lower, range.upper, tickCount(), gap, next);
        return QVector<double>(v.begin(), v.end());
    }

    // The labels the next drawing of range would show are those drawn last.
    bool unchanged(const QCPRange& range) const {
        const QVector<double> v = values(range);
        if (!axis || v != axis->tickVector())
            return false;
        const QVector<QString> drawn = axis->tickVectorLabels();
        for (int i = 0; i < v.size(); ++i)
            if (drawn.value(i) != text(v[i]))
                return false;
        return true;
    }
};

// The library replots at every resize. A chart is resized by the window's
// layout pass, which replots it right after; a resize alone (a chart
// shown again) gets its replot queued instead, so a change draws once.
class Plot : public QCustomPlot {
  public:
    using QCustomPlot::QCustomPlot;
    std::function<void()> resized;

  protected:
    void resizeEvent(QResizeEvent*) override {
        setViewport(rect());
        if (resized)
            resized();
    }
};

} // namespace

struct Chart::Impl {
    QCustomPlot* plot = nullptr;
    std::array<QCPGraph*, kCurves> curves{};
    std::array<bool, kCurves> active{};
    // The curves the legend lines stand for; rebuilt only when they or the
    // references change.
    std::array<bool, kCurves> inLegend{};
    bool legendDirty = true;
    // The curves (and cursors) are drawn on a layer of their own, the
    // references on another among those below it. While nothing else
    // changes, a plot draws the curves' layer alone over the rest as last
    // drawn.
    QCPLayer* live = nullptr;
    QCPLayer* referenceLayer = nullptr;
    bool fullPending = true;
    QSize drawnSize;
    QCPRange drawnTime;
    QCPRange drawnValue;
    QSharedPointer<ValueTicker> ticker;
    // Holds the legend and a spacer, so that the legend keeps its own size
    // beside or below the plot.
    QCPLayoutGrid* legendCell = nullptr;
    QCPLayoutElement* legendSpacer = nullptr;
    LegendSide side = LegendSide::Right;
    bool legendShown = true;
    int width = 1;
    bool replotQueued = false;
    double valueMin = 0.0;
    double valueMax = 1.0;
    QCPRange homeTime{0.0, 1.0};
    std::unique_ptr<ChartMeasuring> measuring;
    // A replot puts every chart back to its own range; that is no change to
    // pass on to the charts stacked with it.
    bool quietRanges = false;

    QCPAxisRect* rect() const { return plot->axisRect(); }
    bool fitValueTitle();
    void fitLegend();
    bool liveOnly() const;
    // Counts the library's full drawings.
    int fullDraws = 0;
    void placeLegend();
    void syncLegend();
    void restoreRanges();
    int curveOf(const QCPAbstractPlottable* p) const {
        for (int i = 0; i < kCurves; ++i)
            if (curves[i] == p)
                return i;
        return -1;
    }
};

void Chart::Impl::placeLegend() {
    QCPLegend* legend = plot->legend;
    if (QCPLayout* from = legend->layout())
        from->take(legend);
    if (legendCell->layout()) {
        legendCell->layout()->take(legendCell);
        plot->plotLayout()->simplify();
    }
    if (legendSpacer->layout())
        legendCell->take(legendSpacer);
    legendCell->simplify();
    if (!legendShown) {
        // Hidden, it waits inside the plot rectangle where it takes no room.
        legend->setVisible(false);
        rect()->insetLayout()->addElement(legend, Qt::AlignRight | Qt::AlignTop);
        return;
    }
    legend->setVisible(true);
    if (side == LegendSide::Right) {
        legend->setFillOrder(QCPLayoutGrid::foRowsFirst);
        legendCell->addElement(0, 0, legend);
        legendCell->addElement(1, 0, legendSpacer);
        legendCell->setRowStretchFactors({0.001, 1000.0});
        legendCell->setColumnStretchFactors({1.0});
        plot->plotLayout()->addElement(0, 1, legendCell);
        plot->plotLayout()->setColumnStretchFactors({1000.0, 0.001});
        plot->plotLayout()->setRowStretchFactors({1.0});
    } else {
        legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
        legendCell->addElement(0, 0, legend);
        legendCell->addElement(0, 1, legendSpacer);
        legendCell->setColumnStretchFactors({0.001, 1000.0});
        legendCell->setRowStretchFactors({1.0});
        plot->plotLayout()->addElement(1, 0, legendCell);
        plot->plotLayout()->setRowStretchFactors({1000.0, 0.001});
        plot->plotLayout()->setColumnStretchFactors({1.0});
    }
}

// The value-axis title runs along the plot's height; in a short chart it
// gets a smaller font rather than being cut. True when the font changed.
bool Chart::Impl::fitValueTitle() {
    QFont f = plot->xAxis->labelFont();
    const QString title = plot->yAxis->label();
    const int room = rect()->height();
    while (room > 0 && f.pointSizeF() > 6.0 && QFontMetricsF(f).horizontalAdvance(title) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f == plot->yAxis->labelFont())
        return false;
    plot->yAxis->setLabelFont(f);
    return true;
}

// The legend lines wrap, at the bottom into as many columns as fit the
// chart's width, at the right into as many rows as fit its height, so that
// none is cut off.
void Chart::Impl::fitLegend() {
    QCPLegend* legend = plot->legend;
    const int count = legend->itemCount();
    int wrap = 0;
    if (count > 0) {
        QSize largest(1, 1);
        for (int i = 0; i < count; ++i)
            if (QCPAbstractLegendItem* item = legend->item(i))
                largest = largest.expandedTo(item->minimumOuterSizeHint());
        const QMargins m = legend->margins() + legendCell->margins();
        if (side == LegendSide::Bottom) {
            const int room = plot->viewport().width() - m.left() - m.right();
            const int spacing = legend->columnSpacing();
            wrap = std::clamp((room + spacing) / (largest.width() + spacing), 1, count);
        } else {
            const int room = plot->viewport().height() - m.top() - m.bottom();
            const int spacing = legend->rowSpacing();
            wrap = std::clamp((room + spacing) / (largest.height() + spacing), 1, count);
        }
    }
    if (legend->wrap() != wrap) {
        legend->setWrap(wrap);
        legend->setFillOrder(legend->fillOrder(), true);
    }
}

bool Chart::Impl::liveOnly() const {
    // A layer whose buffer is out of date (references added or removed) makes
    // the library draw everything anyway.
    return !fullPending && plot->viewport().size() == drawnSize &&
           plot->xAxis->range() == drawnTime && plot->yAxis->range() == drawnValue &&
           ticker->unchanged(plot->yAxis->range());
}

// Draws the curves' layer alone where nothing else changed, else all.
void Chart::draw() {
    if (d->liveOnly()) {
        const int before = d->fullDraws;
        d->live->replot();
        // Unless the library drew everything after all, which said so.
        if (d->fullDraws == before)
            emit afterDraw();
        return;
    }
    d->fitLegend();
    d->fitValueTitle();
    d->plot->replot();
    // A new size shows only after the layout that the drawing did.
    if (d->fitValueTitle())
        d->plot->replot();
}

void Chart::Impl::restoreRanges() {
    plot->xAxis->setRange(homeTime);
    plot->yAxis->setRange(valueMin, valueMax);
}

Chart::Chart(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* plot = new Plot(this);
    plot->resized = [this] {
        if (d->replotQueued)
            return;
        d->replotQueued = true;
        QTimer::singleShot(0, this, [this] {
            if (d->replotQueued)
                replot();
        });
    };
    d->plot = plot;
    d->plot->setObjectName(QStringLiteral("plot"));
    layout->addWidget(d->plot);
    QCustomPlot* p = d->plot;

    // Decimal comma and thousands points, as the labels have always looked.
    p->setLocale(QLocale(QLocale::German, QLocale::Germany));
    // A plot is drawn at every recording tick: aliased step lines (one
    // polyline each; the library's "fast" hint draws them segment by segment,
    // which costs more here), and the screen updated with the window's next
    // paint instead of a paint per chart.
    p->setNotAntialiasedElements(QCP::aePlottables);
    // Nothing is drawn on the overlay; its own buffer would only be blended
    // over the chart at every paint.
    p->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    p->setPlottingHint(QCP::phImmediateRefresh, false);
    d->live = p->layer(QStringLiteral("main"));
    p->addLayer(QStringLiteral("references"), d->live, QCustomPlot::limBelow);
    d->referenceLayer = p->layer(QStringLiteral("references"));
    // The curves on top, in a buffer of their own; everything else, the
    // references among it, in one buffer below that is drawn only when it
    // changes. Two buffers, not one per layer: each costs a blend at every
    // paint. Curves and cursors are clipped to the plot rectangle, so drawing
    // them last covers no axis label or legend.
    p->moveLayer(d->live, p->layer(QStringLiteral("overlay")), QCustomPlot::limAbove);
    d->live->setMode(QCPLayer::lmBuffered);
    p->setCurrentLayer(d->live);
    p->setBackground(Qt::white);
    p->axisRect()->setBackground(Qt::white);
    p->xAxis->setLabel(QStringLiteral("time"));
    p->xAxis->setNumberFormat(QStringLiteral("g"));
    p->xAxis->setNumberPrecision(8);
    p->yAxis->setNumberFormat(QStringLiteral("g"));
    p->yAxis->setNumberPrecision(6);
    d->ticker = QSharedPointer<ValueTicker>::create();
    d->ticker->axis = p->yAxis;
    p->yAxis->setTicker(d->ticker);
    p->yAxis->setRange(d->valueMin, d->valueMax);
    p->xAxis->setRange(d->homeTime);
    // A fixed room for the value labels (about 40 pixels) and the axis title,
    // so that the time axes of stacked charts line up.
    p->axisRect()->setAutoMargins(QCP::msBottom);
    // Above the plot, room for half a label: the library leaves out a label
    // that would stick out of the chart, as one at the top of the range did.
    const int top = std::max(6, QFontMetrics(p->yAxis->tickLabelFont()).height() / 2 + 2);
    p->axisRect()->setMargins(QMargins(kValueLabelRoom, top, 4, 0));

    QFont legendFont(QStringLiteral("Courier New"));
    legendFont.setStyleHint(QFont::Monospace);
    legendFont.setPointSize(8);
    p->legend->setFont(legendFont);
    p->legend->setSelectedFont(legendFont);
    p->legend->setMargins(QMargins(5, 2, 5, 2));
    d->legendCell = new QCPLayoutGrid;
    // Room for the legend's frame at the widget's edges.
    d->legendCell->setMargins(QMargins(2, 2, 2, 2));
    d->legendSpacer = new QCPLayoutElement(p);

    for (int i = 0; i < kCurves; ++i) {
        QCPGraph* g = p->addGraph();
        g->setLineStyle(QCPGraph::lsStepLeft);
        g->setAntialiased(false);
        g->setPen(QPen(kCurveColors[i], d->width));
        g->removeFromLegend();
        d->curves[i] = g;
    }
    d->placeLegend();

    // Inside the plot rectangle the chart keeps its own mouse: the wheel zooms
    // the time axis, a drag pans it.
    p->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    p->axisRect()->setRangeDrag(Qt::Horizontal);
    p->axisRect()->setRangeZoom(Qt::Horizontal);
    p->setMouseTracking(true);
    p->installEventFilter(this);

    connect(p, &QCustomPlot::afterReplot, this, [this] {
        ++d->fullDraws;
        d->fullPending = false;
        d->drawnSize = d->plot->viewport().size();
        d->drawnTime = d->plot->xAxis->range();
        d->drawnValue = d->plot->yAxis->range();
        emit afterDraw();
    });
    connect(p->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange& r) {
                if (!d->quietRanges)
                    emit timeRangeChanged(r.lower, r.upper);
            });
    connect(p, &QCustomPlot::plottableClick, this,
            [this](QCPAbstractPlottable* plottable, int, QMouseEvent* event) {
                const int curve = d->curveOf(plottable);
                if (curve < 0 || event->button() != Qt::LeftButton)
                    return;
                const QCPGraph* g = d->curves[curve];
                const auto data = g->data();
                if (data->isEmpty())
                    return;
                // The step under the click belongs to the last point at or
                // left of it; among points with the same time the one nearest
                // in height.
                const QPointF pos = event->position();
                const double key = g->keyAxis()->pixelToCoord(pos.x());
                auto it = data->findEnd(key, false);
                if (it != data->constBegin())
                    --it;
                const double stepKey = it->key;
                auto best = it;
                double bestDist = std::abs(g->valueAxis()->coordToPixel(it->value) - pos.y());
                for (auto j = data->findBegin(stepKey, false);
                     j != data->constEnd() && j->key == stepKey; ++j) {
                    const double dist = std::abs(g->valueAxis()->coordToPixel(j->value) - pos.y());
                    if (dist < bestDist) {
                        bestDist = dist;
                        best = j;
                    }
                }
                emit curveClicked(curve, best->key, best->value,
                                  d->plot->mapTo(this, pos.toPoint()));
            });
    // Screen readers name the chart by its component name.
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { setAccessibleName(name); });
}

Chart::~Chart() {
    // Out of the plot's layout (legend hidden) the legend cell is ours.
    if (!d->legendCell->layout())
        delete d->legendCell;
}

void Chart::setCurveName(int curve, const QString& name) {
    d->curves.at(curve)->setObjectName(name);
}

QColor Chart::defaultColor(int curve) {
    return kCurveColors[static_cast<size_t>(curve) % kCurves];
}

QColor Chart::curveColor(int curve) const {
    return d->curves.at(curve)->pen().color();
}

void Chart::setCurveColor(int curve, const QColor& color) {
    d->curves.at(curve)->setPen(QPen(color, d->width));
    d->fullPending = true;
}

void Chart::clearCurve(int curve) {
    d->curves.at(curve)->data()->clear();
}

void Chart::setCurveData(int curve, const QVector<double>& x, const QVector<double>& y) {
    // Points with equal times keep their order (a time base of 0); a negative
    // time base read from a file gives falling times, which get sorted.
    d->curves.at(curve)->setData(x, y, std::is_sorted(x.begin(), x.end()));
}

void Chart::setCurveActive(int curve, bool active) {
    d->active.at(curve) = active;
    d->curves.at(curve)->setVisible(active);
}

bool Chart::curveActive(int curve) const {
    return d->active.at(curve);
}

void Chart::setCurveTitle(int curve, const QString& title) {
    if (d->curves.at(curve)->name() == title)
        return;
    d->curves[curve]->setName(title);
    d->fullPending = true;
}

QString Chart::curveTitle(int curve) const {
    return d->curves.at(curve)->name();
}

void Chart::setLineWidth(int width) {
    d->width = std::clamp(width, 1, 5);
    for (QCPGraph* g : d->curves) {
        QPen pen = g->pen();
        pen.setWidth(d->width);
        g->setPen(pen);
    }
    d->fullPending = true;
}

int Chart::lineWidth() const {
    return d->width;
}

bool Chart::valueExtent(double& min, double& max) const {
    bool any = false;
    for (int i = 0; i < kCurves; ++i) {
        if (!d->active[i])
            continue;
        bool found = false;
        const QCPRange r = d->curves[i]->data()->valueRange(found);
        if (!found)
            continue;
        if (!any) {
            min = r.lower;
            max = r.upper;
            any = true;
        } else {
            min = std::min(min, r.lower);
            max = std::max(max, r.upper);
        }
    }
    return any;
}

void Chart::setValueRange(double min, double max) {
    d->valueMin = min;
    d->valueMax = max;
    d->plot->yAxis->setRange(min, max);
}

void Chart::fitValueRange() {
    double lo = 0, hi = 1;
    valueExtent(lo, hi);
    const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(hi) * 0.05);
    setValueRange(lo - pad, hi + pad);
}

double Chart::valueMin() const {
    return d->plot->yAxis->range().lower;
}

double Chart::valueMax() const {
    return d->plot->yAxis->range().upper;
}

void Chart::setValueAxisTitle(const QString& title) {
    if (d->plot->yAxis->label() == title)
        return;
    d->plot->yAxis->setLabel(title);
    d->fullPending = true;
}

QString Chart::valueAxisTitle() const {
    return d->plot->yAxis->label();
}

QFont Chart::valueAxisTitleFont() const {
    return d->plot->yAxis->labelFont();
}

QString Chart::timeAxisTitle() const {
    return d->plot->xAxis->label();
}

void Chart::setTimeAxisTitle(const QString& title) {
    if (d->plot->xAxis->label() == title)
        return;
    d->plot->xAxis->setLabel(title);
    d->fullPending = true;
}

double Chart::timeMin() const {
    return d->plot->xAxis->range().lower;
}

double Chart::timeMax() const {
    return d->plot->xAxis->range().upper;
}

void Chart::setLegendSide(LegendSide side) {
    if (side == d->side)
        return;
    d->side = side;
    d->placeLegend();
    d->fullPending = true;
}

Chart::LegendSide Chart::legendSide() const {
    return d->side;
}

void Chart::setLegendVisible(bool visible) {
    if (visible == d->legendShown)
        return;
    d->legendShown = visible;
    d->placeLegend();
    d->fullPending = true;
}

bool Chart::legendVisible() const {
    return d->legendShown;
}

void Chart::setValueLabels(NextLabel next, LabelText text) {
    if (!next || !text)
        return;
    d->ticker->next = std::move(next);
    d->ticker->text = std::move(text);
    d->fullPending = true;
}

QStringList Chart::valueAxisLabels() const {
    const QCPAxis* axis = d->plot->yAxis;
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    QStringList shown;
    for (int i = 0; i < ticks.size() && i < labels.size(); ++i)
        if (axis->range().contains(ticks[i]))
            shown << labels[i];
    return shown;
}

QStringList Chart::legendTitles() const {
    QStringList titles;
    const QCPLegend* legend = d->plot->legend;
    for (int i = 0; i < legend->itemCount(); ++i)
        if (auto* line = qobject_cast<QCPPlottableLegendItem*>(legend->item(i)))
            titles << line->plottable()->name();
    return titles;
}

QRect Chart::plotRect() const {
    const QRect r = d->rect()->rect();
    return QRect(d->plot->mapTo(this, r.topLeft()), r.size());
}

QPoint Chart::pointToPixel(double x, double y) const {
    const QPointF p(d->plot->xAxis->coordToPixel(x), d->plot->yAxis->coordToPixel(y));
    return d->plot->mapTo(this, p.toPoint());
}

// One legend line per shown curve, in curve order, then one per named
// reference and overlay.
void Chart::Impl::syncLegend() {
    if (inLegend == active && !legendDirty)
        return;
    plot->legend->clearItems();
    for (int i = 0; i < kCurves; ++i)
        if (active[i])
            plot->legend->addItem(new LegendLine(plot->legend, curves[i]));
    if (measuring)
        for (QCPGraph* g : measuring->legendCurves())
            plot->legend->addItem(new LegendLine(plot->legend, g));
    inLegend = active;
    legendDirty = false;
    fullPending = true;
}

void Chart::replot() {
    d->replotQueued = false;
    d->syncLegend();
    // The time axis follows the points; this is also the range a double
    // click brings back.
    bool any = false;
    QCPRange time;
    for (int i = 0; i < kCurves; ++i) {
        if (!d->active[i])
            continue;
        bool found = false;
        const QCPRange r = d->curves[i]->data()->keyRange(found);
        if (!found)
            continue;
        time = any ? QCPRange(std::min(time.lower, r.lower), std::max(time.upper, r.upper)) : r;
        any = true;
    }
    if (any) {
        if (time.size() == 0.0)
            time = QCPRange(time.lower - 1.0, time.upper + 1.0);
        d->homeTime = time;
    }
    d->quietRanges = true;
    d->restoreRanges();
    d->quietRanges = false;
    draw();
}

void Chart::redraw() {
    d->syncLegend();
    draw();
}

void Chart::setMeasuring(bool on) {
    if (on == static_cast<bool>(d->measuring))
        return;
    if (on)
        d->measuring = std::make_unique<ChartMeasuring>(d->plot, [this] { resetZoom(); });
    else
        d->measuring.reset();
    d->legendDirty = true;
}

bool Chart::isMeasuring() const {
    return static_cast<bool>(d->measuring);
}

void Chart::resetZoom() {
    d->restoreRanges();
    d->plot->replot();
}

void Chart::setTimeRange(double min, double max) {
    if (d->plot->xAxis->range() == QCPRange(min, max))
        return;
    d->plot->xAxis->setRange(min, max);
    d->plot->replot();
}

void Chart::setCursorTime(int which, std::optional<double> time) {
    if (d->measuring)
        d->measuring->setCursorTime(which, time);
}

std::optional<double> Chart::cursorTime(int which) const {
    return d->measuring ? d->measuring->cursorTime(which) : std::nullopt;
}

void Chart::addReference(const QVector<double>& x, const QVector<double>& y, int curve,
                         const QString& title) {
    if (!d->measuring)
        return;
    d->measuring->addReference(x, y, d->curves.at(curve)->pen().color(), title, d->referenceLayer);
    d->legendDirty = true;
}

void Chart::clearReferences() {
    if (!d->measuring || d->measuring->referenceCount() == 0)
        return;
    d->measuring->clearReferences();
    d->legendDirty = true;
}

int Chart::referenceCount() const {
    return d->measuring ? d->measuring->referenceCount() : 0;
}

void Chart::setOverlays(const std::vector<Overlay>& overlays) {
    if (!d->measuring || (overlays.empty() && d->measuring->overlays().empty()))
        return;
    d->measuring->clearOverlays();
    for (const Overlay& o : overlays)
        d->measuring->addOverlay(o.x, o.y, o.color, o.title, d->referenceLayer);
    d->legendDirty = true;
}

int Chart::overlayCount() const {
    return d->measuring ? static_cast<int>(d->measuring->overlays().size()) : 0;
}

bool Chart::eventFilter(QObject* watched, QEvent* event) {
    if (watched != d->plot)
        return QWidget::eventFilter(watched, event);
    if (d->measuring &&
        d->measuring->event(event, [this](int which, double t) { emit cursorDragged(which, t); }))
        return true;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const bool alone =
            (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
            Qt::NoModifier;
        if (e->button() == Qt::RightButton && alone &&
            !d->rect()->rect().contains(e->position().toPoint())) {
            emit menuRequested(e->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && d->rect()->rect().contains(e->position().toPoint())) {
            d->restoreRanges();
            d->plot->replot();
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->buttons() == Qt::NoButton) {
            const bool onCurve = d->curveOf(d->plot->plottableAt(e->position(), false)) >= 0;
            d->plot->setCursor(onCurve ? Qt::CrossCursor : Qt::ArrowCursor);
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
