#pragma once

#include "common/shell.h"
#include "common/workingwindow.h"
#include "trend/trendcontents.h"
#include "trend/trendstore.h"

#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class Chart;
class MeasurePanel;
class PanelStatusBar;
class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class StringGrid;
class LogOpener;
struct DragSource;
namespace TrendLog {
class Writer;
struct Log;
} // namespace TrendLog

// The trend window: polled variables as curves over time. It samples at
// every poll tick, after the value windows, keeps the history (up to 10
// million samples), draws it decimated to the plot's width, and logs it to a
// CSV file on request.
class Ttrendform : public QWidget, public WorkingWindow {
    Q_OBJECT
  public:
    static constexpr int kCharts = 4;
    // Grid columns.
    enum Column { Variable = 0, Type, Scaling, Colour, Value, Columns };

    Ttrendform(Shell& shell, QWidget* owner);
    ~Ttrendform() override;

    // WorkingWindow
    WindowKind kind() const override { return WindowKind::Trend; }
    QWidget* widget() override { return this; }
    void setWindowFolder(const QString& folder) override { windowFolder_ = folder; }
    QString windowFolder() const override { return windowFolder_; }
    void setLocked(bool locked) override;
    bool locked() const override { return locked_; }
    void resolve() override;
    void readValues() override;
    void markUnread() override;
    void closeAndStore() override { close(); }

    QString contentsFile() const;
    const TrendContents& contents() const { return contents_; }
    const TrendStore& store() const { return store_; }
    StringGrid* grid() const { return grid_; }
    Chart* chart(int k) const { return charts_.at(k); } // 0..3
    MeasurePanel* measurePanel() const { return panel_; }
    PanelStatusBar* statusBar() const { return status_; }
    QComboBox* spanBox() const { return span_; }
    QPushButton* pauseButton() const { return pause_; }
    QAction* action(const QString& name) const;
    bool logging() const { return static_cast<bool>(log_); }
    // Reads a log for "Open log..." in the background.
    LogOpener* logOpener() const { return logOpener_; }
    // The address a row reads, once resolved.
    std::optional<uint16_t> address(int row) const;

    // Adds a variable as if typed into the last row; false when the list is
    // full or the window locked.
    bool addVariable(const QString& reference, const QString& letter = QStringLiteral("D"),
                     const QString& scaling = {});
    // Draws the last span (or, paused, the view as it is).
    void redraw();

  public slots:
    void logClick();
    void stopLogClick();
    void openLogClick();
    void ObjektClearClick();
    void mainfocusClick();
    void BeendenClick();
    void BeendenmnClick();
    void formcaptionclick();
    void pauseClick(bool paused);
    void resetZoomClick();
    void exportPictureClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    struct Row {
        std::optional<uint16_t> address;
        bool read = false;
    };

    void buildMenus();
    void buildGrid();
    void buildPlot();
    void showContents();
    void contentsChanged();
    void resolveRow(int row);
    void gridEntered(int col, int row);
    void dropped(const DragSource& source, int row);
    void drawRange(double t0, double t1);
    void showStatus();
    void stopLogging(const QString& message);
    void setUpLogging();
    void showLog(const QString& path, const TrendLog::Log& log);
    // Where "Log to CSV..." and "Open log..." start: the folder either used
    // last, else the project's.
    QString logFolder() const;
    double span() const;

    Shell& shell_;
    QString windowFolder_;
    bool locked_ = false;
    bool fresh_ = true;
    TrendContents contents_;
    std::vector<Row> rows_;
    TrendStore store_;
    QElapsedTimer clock_;
    // Tick times of the last second or so, for the sample rate.
    std::deque<double> ticks_;
    bool frozen_ = false; // a log read back is shown
    QStringList logNames_;
    QString logFile_;
    std::unique_ptr<TrendLog::Writer> log_;
    double logStart_ = 0;
    QTimer* logFlush_ = nullptr;
    LogOpener* logOpener_ = nullptr;
    QString lastLogFolder_;

    QMenuBar* menu_ = nullptr;
    QMenu* chartMenu_ = nullptr;
    StringGrid* grid_ = nullptr;
    QComboBox* span_ = nullptr;
    QPushButton* pause_ = nullptr;
    QWidget* chartArea_ = nullptr;
    std::array<Chart*, kCharts> charts_{};
    MeasurePanel* panel_ = nullptr;
    PanelStatusBar* status_ = nullptr;
    bool drawing_ = false;
};
