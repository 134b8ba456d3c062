#pragma once

#include "common/shell.h"
#include "common/workingwindow.h"
#include "graphs/measure.h"
#include "graphs/measurepanel.h"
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
class AnalysisView;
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
// CSV file on request. A log read back is shown in place of the history
// while sampling and logging go on.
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
    LineWork readWork() override;
    // One sample of every variable, read on the line.
    void readValues();
    void markUnread() override;
    void closeAndStore() override { close(); }

    QString contentsFile() const;
    const TrendContents& contents() const { return contents_; }
    // The window's own samples, and what the charts show: those or a log read back.
    const TrendStore& store() const { return store_; }
    const TrendStore& shown() const { return viewed_ ? *viewed_ : store_; }
    bool viewingLog() const { return viewed_.has_value(); }
    StringGrid* grid() const { return grid_; }
    Chart* chart(int k) const { return charts_.at(k); } // 0..3
    MeasurePanel* measurePanel() const { return panel_; }
    AnalysisView* analysis() const { return analysis_; }
    PanelStatusBar* statusBar() const { return status_; }
    QComboBox* spanBox() const { return span_; }
    // "fastest": samples back to back on the line instead of at the ticks.
    QPushButton* fastestButton() const { return fastest_; }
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
    // One tick's values (NaN for a failed read) at a time in seconds on the
    // window's clock; readValues reads them from the controller.
    void sample(double time, const std::vector<double>& values);
    // Seconds since the window was made.
    double now() const;
    // Shows a log read back, paused, in place of the window's samples.
    void showLog(const TrendLog::Log& log, const QString& path);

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
    // What a sample reads of a row, as the list was when it was asked for.
    struct Read {
        std::optional<uint16_t> address;
        QString letter, scaling;
    };

    // Samples of the list as it is now: one, or with burst as many as the
    // line reads in a few milliseconds.
    LineWork sampleWork(bool burst);
    std::vector<Read> reads() const;
    // Keeps "fastest" on the line: two bursts at a time, so that the line
    // never waits for the window.
    void pump();

    void buildMenus();
    void buildGrid();
    void buildPlot();
    void showList();
    // The list changed: from[i] is the old row whose history variable i
    // keeps (-1 for none); without it the history starts anew.
    void contentsChanged(const std::optional<std::vector<int>>& from = std::nullopt);
    // Applies an edited list, unless a running log forbids it.
    void changeList(const std::vector<TrendContents::Variable>& list, const std::vector<int>& from);
    // Stores a row (and logs it), then draws.
    void keep(double time, const std::vector<double>& values);
    std::vector<Measure::Figures> figuresBetween(double a, double b);
    std::vector<MeasurePanel::Curve> samplesBetween(double a, double b) const;
    void resolveRow(int row);
    void gridEntered(int col, int row);
    void dropped(const DragSource& source, int row);
    // With units (engineering mode), a variable named in the table takes
    // its entry's type and scaling value.
    void takeUnits(TrendContents::Variable& v) const;
    bool addNamed(const QString& reference, const QString& scaling = {});
    void drawRange(double t0, double t1);
    void showStatus();
    void stopLogging(const QString& message);
    void setUpLogging();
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
    std::optional<TrendStore> viewed_; // a log read back
    // Bumped whenever the shown samples change other than by a new row.
    quint64 generation_ = 0;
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
    QPushButton* fastest_ = nullptr;
    int bursts_ = 0; // "fastest" bursts on the line
    bool pumping_ = false;
    bool redrawDue_ = false; // samples came since the last redraw
    QTimer* redraw_ = nullptr;
    QWidget* chartArea_ = nullptr;
    std::array<Chart*, kCharts> charts_{};
    MeasurePanel* panel_ = nullptr;
    AnalysisView* analysis_ = nullptr;
    PanelStatusBar* status_ = nullptr;
    bool drawing_ = false;
    // The variables the measurement table shows, and its last figures.
    std::vector<int> measured_;
    bool following_ = false; // a redraw that follows the samples is going on
    QElapsedTimer sinceFigures_;
    qint64 figuresCost_ = 0; // ns

    struct FigureCache {
        quint64 generation = ~quint64(0);
        double a = 0, b = 0;
        size_t rows = 0, dropped = 0;
        std::vector<int> variables;
        std::vector<Measure::Figures> figures;
    } figureCache_;
};
