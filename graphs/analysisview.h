#pragma once

#include "graphs/measurepanel.h"
#include "graphs/stepfit.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class AnalysisChart;
class Chart;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QTableWidget;

// Below a measuring window's time charts: the spectrum of the curves between
// the cursors, one curve against another ("XY view"), and the models fitted
// to a step, each shown on request from the chart menu. It follows the
// measuring panel's curves and cursors.
class AnalysisView : public QWidget {
    Q_OBJECT
  public:
    enum Part { Spectrum, Xy, Fit, PartCount };

    AnalysisView(MeasurePanel* panel, const std::vector<Chart*>& charts, QWidget* parent = nullptr);

    // Puts a view under chartArea, which sits in a splitter, adds its
    // entries to menu and returns it (hidden until an entry is chosen).
    static AnalysisView* attach(MeasurePanel* panel, const std::vector<Chart*>& charts,
                                QWidget* chartArea, QMenu* menu, std::function<QString()> folder);

    // Seconds per unit of the time axis, 0 when unknown: with it,
    // frequencies are in Hz and fitted times in seconds.
    void setSecondsPerUnit(double seconds);
    double secondsPerUnit() const { return secondsPerUnit_; }

    // For a window that draws fewer points than it keeps: every sample of
    // the shown curves between two times. Without it the drawn points
    // between the cursors serve.
    std::function<std::vector<MeasurePanel::Curve>(double a, double b)> samplesBetween;

    void showPart(Part part, bool on);
    bool partShown(Part part) const;
    QAction* action(Part part) const { return actions_.at(part); }
    // Computes and draws the shown parts now. After a change they follow at
    // the next turn of the event loop, or, where they cost much (a long
    // trend span), once a tenth of the time has passed since they were last
    // made.
    void refresh();
    bool refreshPending() const { return pending_; }

    AnalysisChart* spectrumChart() const { return spectrumChart_; }
    QCheckBox* decibels() const { return decibels_; }
    QLabel* peakReadout() const { return peaks_; }
    AnalysisChart* xyChart() const { return xyChart_; }
    QComboBox* xCurve() const { return xCurve_; }
    QComboBox* yCurve() const { return yCurve_; }
    QTableWidget* fitTable() const { return fitTable_; }
    // The pairs of the XY view between the cursors: time, x, y.
    struct Pairs {
        QVector<double> t, x, y;
    };
    Pairs xyPairs() const;
    // Where the export dialogs start.
    std::function<QString()> folder = [] { return QString(); };

  public slots:
    void xyExportCsvClick();
    void xyExportPictureClick();

  private:
    MeasurePanel* panel_;
    std::vector<Chart*> charts_;
    double secondsPerUnit_ = 0;
    bool pending_ = false;
    QElapsedTimer lastRefresh_;
    qint64 refreshCostNs_ = 0;
    std::array<QWidget*, PartCount> parts_{};
    std::array<QAction*, PartCount> actions_{};
    AnalysisChart* spectrumChart_ = nullptr;
    QCheckBox* decibels_ = nullptr;
    QLabel* peaks_ = nullptr;
    AnalysisChart* xyChart_ = nullptr;
    QComboBox* xCurve_ = nullptr;
    QComboBox* yCurve_ = nullptr;
    QTableWidget* fitTable_ = nullptr;
    QLabel* fitNote_ = nullptr;
    std::vector<MeasurePanel::Curve> span_;

    void schedule();
    std::vector<MeasurePanel::Curve> spanCurves() const;
    QColor colorOf(const MeasurePanel::Curve& curve) const;
    QString unitTitle(const MeasurePanel::Curve& curve) const;
    void drawSpectrum();
    void drawXy();
    void drawFit();
    void clearFitCurves();
    QWidget* buildSpectrum();
    QWidget* buildXy();
    QWidget* buildFit();
};
