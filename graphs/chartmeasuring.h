#pragma once

// Inside the chart wrapper only: what a chart does when it is measured.
// Both axes zoom and pan, two cursor lines are dragged, reference curves
// are overlaid. Only chart.cpp includes this header.

#include <QColor>
#include <QObject>
#include <QVector>
#include <array>
#include <functional>
#include <optional>
#include <qcustomplot.h>
#include <vector>

class ChartMeasuring {
  public:
    ChartMeasuring(QCustomPlot* plot, std::function<void()> resetZoom);
    ~ChartMeasuring();

    void setCursorTime(int which, std::optional<double> time);
    std::optional<double> cursorTime(int which) const;

    // Dashed on layer, each in a dash pattern of its own; the title is the
    // curve's name for the legend.
    void addReference(const QVector<double>& x, const QVector<double>& y, const QColor& color,
                      const QString& title, QCPLayer* layer);
    void clearReferences();
    int referenceCount() const { return static_cast<int>(references_.size()); }
    const std::vector<QCPGraph*>& references() const { return references_; }
    // Dashed and bold on layer, a line through their points.
    void addOverlay(const QVector<double>& x, const QVector<double>& y, const QColor& color,
                    const QString& title, QCPLayer* layer);
    void clearOverlays();
    const std::vector<QCPGraph*>& overlays() const { return overlays_; }
    // The named references, then the overlays.
    std::vector<QCPGraph*> legendCurves() const;

    // Called for every event of the plot before the library sees it; true
    // when it is taken. cursorDragged reports a cursor the user moves.
    bool event(QEvent* event, const std::function<void(int, double)>& cursorDragged);

  private:
    QCustomPlot* plot_;
    std::function<void()> resetZoom_;
    std::array<QCPItemStraightLine*, 2> cursors_{};
    std::array<QCPItemText*, 2> cursorLabels_{};
    std::vector<QCPGraph*> references_;
    std::vector<QCPGraph*> overlays_;
    int dragging_ = -1;

    void zoomValues(double factor, double center);
    void placeCursor(int which);
};
