#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One chart of a graphic window: four step-line curves on a left value axis
// and a bottom time axis, with a legend. The plotting library stays behind
// this class; no other file includes its header. Setters change state only;
// replot() draws once, so a whole plot costs one repaint.
class Chart : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCurves = 4;
    enum class LegendSide { Right, Bottom };

    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    // Curves are numbered 0..3 here; the curve's objectName-like label is
    // given by the window ("Stairs" + curve + chart).
    void setCurveName(int curve, const QString& name);
    void setCurveColor(int curve, const QColor& color);
    QColor curveColor(int curve) const;
    // Curve 0..3: red, green, navy, fuchsia.
    static QColor defaultColor(int curve);
    void clearCurve(int curve);
    void setCurveData(int curve, const QVector<double>& x, const QVector<double>& y);
    void setCurveActive(int curve, bool active);
    bool curveActive(int curve) const;
    void setCurveTitle(int curve, const QString& title);
    QString curveTitle(int curve) const;
    void setLineWidth(int width);
    int lineWidth() const;

    // Largest and smallest y of the active curves; false when none has points.
    // References don't count: the axes stay on the live curves.
    bool valueExtent(double& min, double& max) const;
    void setValueRange(double min, double max);
    // The value range of the curves, with 5 % room above and below (a flat
    // line gets room of its own).
    void fitValueRange();
    double valueMin() const;
    double valueMax() const;
    void setValueAxisTitle(const QString& title);
    QString valueAxisTitle() const;
    // A short chart draws the title smaller so that it fits its height.
    QFont valueAxisTitleFont() const;
    QString timeAxisTitle() const;
    void setTimeAxisTitle(const QString& title);
    // The time axis follows the points at every replot(); the wheel and a
    // drag inside the plot rectangle zoom and pan it, a double click there
    // brings that range back.
    double timeMin() const;
    double timeMax() const;

    void setLegendSide(LegendSide side);
    LegendSide legendSide() const;
    void setLegendVisible(bool visible);
    bool legendVisible() const;

    // Value-axis labels: the window supplies the next-label and label-text
    // rules (they keep state in the window). Without them the decimal rule
    // and text apply.
    using NextLabel = std::function<double(int index, double value, double increment)>;
    using LabelText = std::function<QString(double value)>;
    void setValueLabels(NextLabel next, LabelText text);
    // Texts of the value-axis labels as last drawn (for tests and screen readers).
    QStringList valueAxisLabels() const;
    // The legend's lines as last drawn, curves first, then references.
    QStringList legendTitles() const;

    // The plot rectangle in widget coordinates.
    QRect plotRect() const;
    // Maps a point of curve data to widget coordinates (for tests).
    QPoint pointToPixel(double x, double y) const;

    // While only the curves' points changed since the last drawing (the same
    // ranges, labels, legend and size), only the curves are drawn again.
    void replot();
    // Draws again without changing the ranges (cursors, references).
    void redraw();

    // Measuring, off by default: the value axis zooms too (Ctrl+wheel, and
    // Ctrl with + or -), Shift+drag zooms into a rectangle, drag pans both
    // axes, the keyboard zooms (+, -), pans (arrows) and resets (Home), and
    // the two cursors (0 = A, 1 = B) and reference curves are drawn.
    void setMeasuring(bool on);
    bool isMeasuring() const;
    // Back to the full view: the time range of the points and the value
    // range last set.
    void resetZoom();
    void setTimeRange(double min, double max);
    void setCursorTime(int which, std::optional<double> time);
    std::optional<double> cursorTime(int which) const;
    // A dashed curve in the colour of the given curve, drawn on a layer of
    // its own that is drawn again only when the references or the axes
    // change. A title gives it a legend line.
    void addReference(const QVector<double>& x, const QVector<double>& y, int curve,
                      const QString& title = {});
    void clearReferences();
    int referenceCount() const;
    // Curves drawn dashed and bold over the data, such as a fitted model,
    // each with a legend line. They replace those set before and are no
    // references. Measuring only.
    struct Overlay {
        QVector<double> x;
        QVector<double> y;
        QColor color;
        QString title;
    };
    void setOverlays(const std::vector<Overlay>& overlays);
    int overlayCount() const;

  signals:
    // The user drags cursor which (measuring only) to the time under the mouse.
    void cursorDragged(int which, double time);
    // The time axis was zoomed or panned (by the user or by a replot).
    void timeRangeChanged(double min, double max);
    // A left click on a curve: the curve and the data point under the click.
    void curveClicked(int curve, double x, double y, QPoint widgetPos);
    // A right press alone outside the plot rectangle.
    void menuRequested(QPoint globalPos);
    // Every draw (the window sets the arrow cursor back).
    void afterDraw();

  protected:
    // Right press outside the plot rectangle, double click and cross-hair
    // cursor on the plot.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
    void draw();
};
