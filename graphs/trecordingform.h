#pragma once

#include "graphs/chartpicture.h"
#include "graphs/graphfile.h"
#include "graphs/graphunits.h"
#include "graphs/measurepanel.h"
#include "graphs/recordingview.h"

#include <QMainWindow>
#include <array>
#include <vector>

class AnalysisView;
class Chart;
class QMenu;

// A recording read from a graph data file, in a window of its own that
// belongs to no project: three charts to zoom, two cursors and the figures
// between them, reference recordings, and exports.
class Trecordingform : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int kCharts = 3;

    // path only names the window; the data is read already. With units, a
    // channel converted as its entry says carries its unit; a file with the
    // sample period plots its time in seconds.
    Trecordingform(const QString& path, const GraphFile::GraphData& data,
                   const Units::Table& units = {}, QWidget* parent = nullptr);

    Chart* chart(int c) const { return charts_.at(c); } // 0..2
    MeasurePanel* panel() const { return panel_; }
    AnalysisView* analysis() const { return analysis_; }
    QMenu* chartMenu() const { return chartMenu_; }
    // What an exported picture says: the file's name, its path and time, and
    // the figures.
    PictureCaption pictureCaption() const;

  signals:
    // The window has closed (it is deleted next): a program started with
    // only recordings ends with the last.
    void closed();

  public slots:
    void addReferenceClick();
    void clearReferencesClick();
    void exportCsvClick();
    void exportPictureClick();
    void resetZoomClick();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QString path_;
    QString folder_;
    GraphFile::GraphData data_;
    std::vector<RecordingView::Curve> curves_;
    std::array<Chart*, kCharts> charts_{};
    MeasurePanel* panel_ = nullptr;
    AnalysisView* analysis_ = nullptr;
    QMenu* chartMenu_ = nullptr;
    QWidget* chartArea_ = nullptr;
    int references_ = 0;
    // Times multiplied into the unit of the time axis.
    double timeFactor_ = 1;
    QString timeTitle_ = QStringLiteral("time");
    std::array<QString, kCharts> unit_; // each channel's, or ""

    void plot();
    void fitValueRanges();
    std::vector<MeasurePanel::Curve> panelCurves() const;
};
