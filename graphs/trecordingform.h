#pragma once

#include "graphs/graphfile.h"
#include "graphs/recordingview.h"

#include <QMainWindow>
#include <array>
#include <vector>

class Chart;
class QLineEdit;
class QMenu;
class QTableWidget;

// A recording read from a graph data file, in a window of its own that
// belongs to no project: three charts to zoom, two cursors and the figures
// between them, reference recordings, and exports.
class Trecordingform : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int kCharts = 3;
    static constexpr int kMaxReferences = 8;

    // path only names the window; the data is read already.
    Trecordingform(const QString& path, const GraphFile::GraphData& data,
                   QWidget* parent = nullptr);

    Chart* chart(int c) const { return charts_.at(c); } // 0..2
    QTableWidget* measurements() const { return table_; }
    QLineEdit* cursorField(int which) const { return cursorFields_.at(which); }
    QMenu* chartMenu() const { return chartMenu_; }
    int cursorIndex(int which) const { return cursor_.at(which); }
    // Puts a cursor on the sample nearest to time.
    void setCursorTime(int which, double time);
    const std::vector<RecordingView::Curve>& curves() const { return curves_; }

  public slots:
    void addReferenceClick();
    void clearReferencesClick();
    void exportCsvClick();
    void exportPictureClick();
    void resetZoomClick();
    void copyClick();

  private:
    QString folder_;
    GraphFile::GraphData data_;
    std::vector<RecordingView::Curve> curves_;
    std::array<Chart*, kCharts> charts_{};
    std::array<QLineEdit*, 2> cursorFields_{};
    std::array<int, 2> cursor_{};
    QTableWidget* table_ = nullptr;
    QMenu* chartMenu_ = nullptr;
    QWidget* chartArea_ = nullptr;
    int references_ = 0;

    void buildMenus();
    void plot();
    void fitValueRanges();
    void showCursors();
    void cursorTyped(int which);
};
