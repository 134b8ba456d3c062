/*
 * Adds measuring to one QCustomPlot: two cursor lines with labels, plus reference and overlay
 * graphs that this class creates and removes. The constructor creates the cursor items hidden and
 * enables dragging on both axes; the destructor removes every item it made and returns to
 * time-only dragging with no selection rectangle. The chart hands each plot event to event()
 * before the library, which sees it only when false comes back. A cursor's time is held in its
 * line's point1 key, and its visibility marks whether it is set.
 */
#include "chartmeasuring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Index 0 is cursor A and index 1 is cursor B, in both tables.
const QColor kCursorColors[2] = {QColor(0x00, 0x80, 0x80), QColor(0x80, 0x00, 0x80)};
const char* const kCursorNames[2] = {"A", "B"};
// A press this close to a cursor line takes the cursor instead of panning.
constexpr double kGrabPixels = 4.0;
// One wheel notch or key press zooms by this much.
constexpr double kZoomStep = 0.85;

} // namespace

ChartMeasuring::ChartMeasuring(QCustomPlot* plot, std::function<void()> resetZoom)
    : plot_(plot), resetZoom_(std::move(resetZoom)) {
    for (int k = 0; k < 2; ++k) {
        auto* line = new QCPItemStraightLine(plot_);
        line->setPen(QPen(kCursorColors[k], 1));
        line->setSelectable(false);
        line->setVisible(false);
        cursors_[k] = line;
        auto* label = new QCPItemText(plot_);
        label->setText(QLatin1String(kCursorNames[k]));
        label->setColor(kCursorColors[k]);
        // B stands left of its line, so that at the last sample it is not cut.
        label->setPositionAlignment((k == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
        // A ratio of 0.0 is the top of the axis rectangle, so the label stays at the top whatever
        // the value range is; only its x follows plot coordinates.
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->setClipToAxisRect(true);
        label->setSelectable(false);
        label->setVisible(false);
        cursorLabels_[k] = label;
    }
    plot_->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    // Strong focus lets the plot receive the key presses handled in event().
    plot_->setFocusPolicy(Qt::StrongFocus);
}

ChartMeasuring::~ChartMeasuring() {
    for (int k = 0; k < 2; ++k) {
        plot_->removeItem(cursors_[k]);
        plot_->removeItem(cursorLabels_[k]);
    }
    clearReferences();
    clearOverlays();
    plot_->axisRect()->setRangeDrag(Qt::Horizontal);
    plot_->setSelectionRectMode(QCP::srmNone);
}

// A straight line passes through two points; putting point2 one value unit above point1 at the
// same key makes it vertical.
void ChartMeasuring::placeCursor(int which) {
    QCPItemStraightLine* line = cursors_[which];
    const double x = line->point1->key();
    line->point2->setCoords(x, line->point1->value() + 1);
    cursorLabels_[which]->position->setCoords(x, 0.0);
}

// at() throws for any which other than 0 or 1; a nullopt time hides the line and its label and
// leaves the stored time as it was.
void ChartMeasuring::setCursorTime(int which, std::optional<double> time) {
    cursors_.at(which)->setVisible(time.has_value());
    cursorLabels_.at(which)->setVisible(time.has_value());
    if (!time)
        return;
    cursors_[which]->point1->setCoords(*time, 0);
    placeCursor(which);
}

std::optional<double> ChartMeasuring::cursorTime(int which) const {
    if (!cursors_.at(which)->visible())
        return std::nullopt;
    return cursors_[which]->point1->key();
}

// A null layer leaves the graph on the plot's current layer.
void ChartMeasuring::addReference(const QVector<double>& x, const QVector<double>& y,
                                  const QColor& color, const QString& title, QCPLayer* layer) {
    QCPGraph* g = plot_->addGraph();
    if (layer)
        g->setLayer(layer);
    g->setLineStyle(QCPGraph::lsStepLeft);
    g->setAntialiased(false);
    g->setName(title);
    // References of the same curve share its colour; the pattern tells them
    // apart, and is the same for all curves of one reference.
    static const Qt::PenStyle kPatterns[] = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                             Qt::DashDotDotLine};
    // The pattern counts earlier references in this colour: the third one (same = 2) gets
    // DashDotLine, and a fifth wraps back to DashLine.
    const auto same = std::count_if(references_.begin(), references_.end(),
                                    [&](const QCPGraph* r) { return r->pen().color() == color; });
    QPen pen(color, 1, kPatterns[static_cast<size_t>(same) % std::size(kPatterns)]);
    // Cosmetic pens take the raster engine's fast path for dashes.
    pen.setCosmetic(true);
    g->setPen(pen);
    // Kept out of the library's legend; the chart builds legend lines from legendCurves().
    g->removeFromLegend();
    g->setSelectable(QCP::stNone);
    // The sorted flag tells the library whether it can skip sorting the points by time.
    g->setData(x, y, std::is_sorted(x.begin(), x.end()));
    references_.push_back(g);
}

void ChartMeasuring::clearReferences() {
    for (QCPGraph* g : references_)
        plot_->removeGraph(g);
    references_.clear();
}

void ChartMeasuring::addOverlay(const QVector<double>& x, const QVector<double>& y,
                                const QColor& color, const QString& title, QCPLayer* layer) {
    QCPGraph* g = plot_->addGraph();
    if (layer)
        g->setLayer(layer);
    g->setName(title);
    QPen pen(color, 2, Qt::DashLine);
    pen.setCosmetic(true);
    g->setPen(pen);
    g->removeFromLegend();
    g->setSelectable(QCP::stNone);
    g->setData(x, y, std::is_sorted(x.begin(), x.end()));
    overlays_.push_back(g);
}

void ChartMeasuring::clearOverlays() {
    for (QCPGraph* g : overlays_)
        plot_->removeGraph(g);
    overlays_.clear();
}

// References without a title get no legend line, while every overlay is listed even when its title
// is empty.
std::vector<QCPGraph*> ChartMeasuring::legendCurves() const {
    std::vector<QCPGraph*> out;
    for (QCPGraph* g : references_)
        if (!g->name().isEmpty())
            out.push_back(g);
    out.insert(out.end(), overlays_.begin(), overlays_.end());
    return out;
}

// A factor below 1 narrows the range around center, which zooms in.
void ChartMeasuring::zoomValues(double factor, double center) {
    plot_->yAxis->scaleRange(factor, center);
    plot_->replot();
}

bool ChartMeasuring::event(QEvent* event, const std::function<void(int, double)>& cursorDragged) {
    QCPAxisRect* rect = plot_->axisRect();
    switch (event->type()) {
    // Without Ctrl the wheel is left to the library. One notch (120) forward gives a factor of
    // 0.85, keeping 85 % of the value range around the value under the mouse; one notch back gives
    // 1/0.85.
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        if (!(e->modifiers() & Qt::ControlModifier))
            return false;
        const double steps = e->angleDelta().y() / 120.0;
        zoomValues(std::pow(kZoomStep, steps), plot_->yAxis->pixelToCoord(e->position().y()));
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !rect->rect().contains(e->position().toPoint()))
            return false;
        plot_->setFocus(Qt::MouseFocusReason);
        // Returning false lets the library start the selection rectangle; srmNone on other presses
        // keeps a plain drag as a pan.
        if (e->modifiers() & Qt::ShiftModifier) {
            // The library draws the rectangle and zooms into it on release.
            plot_->setSelectionRectMode(QCP::srmZoom);
            return false;
        }
        plot_->setSelectionRectMode(QCP::srmNone);
        // Pressing within 4 pixels of a visible cursor takes that cursor instead of panning; if
        // both are that close, A wins.
        for (int k = 0; k < 2; ++k) {
            if (!cursors_[k]->visible())
                continue;
            const double px = plot_->xAxis->coordToPixel(cursors_[k]->point1->key());
            if (std::abs(px - e->position().x()) <= kGrabPixels) {
                dragging_ = k;
                return true;
            }
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // When no cursor is being dragged, hovering near a visible cursor shows the resize cursor
        // and takes the move; anything else passes on.
        if (dragging_ < 0) {
            if (e->buttons() == Qt::NoButton) {
                for (int k = 0; k < 2; ++k) {
                    const double px = plot_->xAxis->coordToPixel(cursors_[k]->point1->key());
                    if (cursors_[k]->visible() && std::abs(px - e->position().x()) <= kGrabPixels) {
                        plot_->setCursor(Qt::SizeHorCursor);
                        return true;
                    }
                }
            }
            return false;
        }
        // The line itself does not move here; only the time under the mouse is reported to the
        // caller.
        cursorDragged(dragging_, plot_->xAxis->pixelToCoord(e->position().x()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // A release is taken only when it ends a cursor drag.
        const bool was = dragging_ >= 0;
        dragging_ = -1;
        return was;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        QCPAxis* time = plot_->xAxis;
        QCPAxis* value = plot_->yAxis;
        // Ctrl switches + and - from the time axis to the value axis.
        const bool values = e->modifiers() & Qt::ControlModifier;
        switch (e->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Minus: {
            const double f = e->key() == Qt::Key_Plus ? kZoomStep : 1 / kZoomStep;
            QCPAxis* axis = values ? value : time;
            axis->scaleRange(f, axis->range().center());
            break;
        }
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Arrows pan by a tenth of the current range; Up raises the value range and Down
            // lowers it.
            time->moveRange((e->key() == Qt::Key_Left ? -0.1 : 0.1) * time->range().size());
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            value->moveRange((e->key() == Qt::Key_Down ? -0.1 : 0.1) * value->range().size());
            break;
        case Qt::Key_Home:
            // Home returns straight away without the replot below.
            resetZoom_();
            return true;
        default:
            return false;
        }
        plot_->replot();
        return true;
    }
    default:
        return false;
    }
}
