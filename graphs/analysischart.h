#pragma once

#include <QColor>
#include <QString>
#include <QVector>
#include <QWidget>
#include <memory>

// A chart of lines that are not time curves: a spectrum against frequency,
// or one curve against another. The plotting library stays behind this
// class. Setters change state only; plot() fits the axes and draws once.
class AnalysisChart : public QWidget {
    Q_OBJECT
  public:
    explicit AnalysisChart(QWidget* parent = nullptr);
    ~AnalysisChart() override;

    void clear();
    void setAxisTitles(const QString& x, const QString& y);
    QString xAxisTitle() const;
    QString yAxisTitle() const;
    // A line through the points in the order of x (a spectrum).
    void addLine(const QVector<double>& x, const QVector<double>& y, const QColor& color,
                 const QString& name);
    // A path through the points in their own order (one curve against
    // another); an unnamed path has no legend line.
    void addPath(const QVector<double>& x, const QVector<double>& y, const QColor& color,
                 const QString& name, int width = 1);
    // A dot with a label beside it.
    void addMarker(double x, double y, const QColor& color, const QString& label);
    // The axes around everything added, then one drawing.
    void plot();

    // What is drawn, for tests and screen readers.
    int lineCount() const;
    QString lineName(int index) const;
    QVector<double> lineX(int index) const;
    QVector<double> lineY(int index) const;
    QStringList markerLabels() const;
    double xMin() const;
    double xMax() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
