#pragma once

#include "common/shell.h"
#include "common/workingwindow.h"
#include "graphs/graphrecording.h"
#include "graphs/graphsettings.h"
#include "graphs/graphunits.h"
#include "graphs/graphviewoptions.h"
#include "graphs/samplebuffer.h"

#include <QDateTime>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class Chart;
class AnalysisView;
class MeasurePanel;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class PanelStatusBar;
class QTimer;

// The graphic window: up to four stacked charts of a recording of three
// controller variables, the recording run and the graph files.
class Tgrafikform : public QWidget, public WorkingWindow {
    Q_OBJECT
  public:
    Tgrafikform(Shell& shell, QWidget* owner);
    ~Tgrafikform() override;

    // WorkingWindow
    WindowKind kind() const override { return WindowKind::Graphic; }
    QWidget* widget() override { return this; }
    void setWindowFolder(const QString& folder) override { windowFolder_ = folder; }
    QString windowFolder() const override { return windowFolder_; }
    void setLocked(bool locked) override { locked_ = locked; }
    bool locked() const override { return locked_; }
    void resolve() override { ResolveChannels(); }
    void closeAndStore() override;

    // The channel addresses of varname 1..4 from the catalog and the
    // special function register list.
    void ResolveChannels();
    void plotgraphic();
    void arrangecharts();

    // windowFolder + name + ".txt".
    QString contentsFile() const;
    GraphSettings& settings() { return settings_; }
    const GraphViewOptions& viewOptions() const { return options_; }
    SampleBuffer& samples() { return samples_; }
    const GraphRecording& recording() const { return recording_; }
    Chart* chart(int number) const { return charts_[number - 1]; }
    QMenu* chartMenu() const { return chartMenu_; }
    QAction* startItem() const { return startItem_; }
    QTimer* timer1() const { return timer1_; }
    PanelStatusBar* statusBar() const { return statusBar1_; }
    // A menu entry of the window or the chart menu by component name.
    QAction* action(const QString& name) const;
    // The cursors and figures; null outside engineering mode.
    MeasurePanel* measurePanel() const { return panel_; }
    AnalysisView* analysis() const { return analysis_; }

  public slots:
    void anzeigeformshow();
    // False when the contents file could not be written (the window stays).
    bool grafikformclose();
    void activate();
    void anzeigeformresize();
    void ObjektClearClick();
    void openclick();
    void saveasclick();
    void mainfocusClick();
    void BeendenClick();
    void BeendenmnClick();
    void formcaptionclick();
    void grafikinitclick();
    void startclick();
    // Engineering mode: the menu-bar item reads "Cancel" while a recording
    // waits for its trigger; this stops the wait and keeps the samples.
    void cancelclick();
    void Timer1event();
    // Chart menu.
    void grafikinitmclick();
    void grafikzeichnenclick();
    void grafikstartclick();
    void legentfclick();
    void legenderechtsclick();
    void legendeuntenclick();
    void legendeoptimalclick();
    void legendebegrenzenclick();
    // Shared by the five width entries; width 1..5.
    void breite1click(int width);
    void GraphikdateninDateiabspeichernClick();
    void GraphikdatenausDateilesenClick();
    // A click on curve (0..3) of chart (1..4) at pos in the chart.
    void ChartClickSeries(int chart, int curve, double x, double y, QPoint pos);
    // Engineering mode: cursors, figures, references and exports.
    void addReferenceClick();
    void clearReferencesClick();
    void exportCsvClick();
    void exportPictureClick();
    void resetZoomClick();
    // Engineering mode: "Step test..." in the "Edit" menu.
    void steptestclick();

  signals:
    // A recording has ended: plotted, given up or cancelled.
    void recordingEnded();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenus();
    void buildChartMenu();
    void buildStatusBar();
    void buildCharts();
    void applyViewOptions();
    void loadSettings(const QString& fileName);
    void showCaption();
    void buildMeasuring();
    void plotReferences();
    // Status panels 0 to 4 from the settings in force.
    void showStatus();
    // The settings as the shown samples were recorded: what the recording
    // that brought them sent, with the charts and conversions in force.
    GraphSettings plotted() const;
    void cancelSettingsDialog();

    Shell& shell_;
    QString windowFolder_;
    bool locked_ = false;
    bool fresh_ = true;
    bool contentsLoad_ = true;
    double lastLabelValue_ = 0;

    GraphSettings settings_;
    GraphViewOptions options_;
    SampleBuffer samples_;
    GraphRecording recording_;
    bool tickOnLine_ = false;
    void tickDone(const GraphRecording::Exchange& e);
    // What the samples were recorded under (names, time base, trigger and
    // addresses): taken at a start, in force once its samples arrive. None
    // while the window shows no recording of its own.
    GraphSettings starting_;
    std::optional<GraphSettings> recorded_;

    QMenuBar* mainMenu1_ = nullptr;
    QAction* startItem_ = nullptr;
    QMenu* chartMenu_ = nullptr;
    QMenu* linienbreite_ = nullptr;
    QWidget* chartArea_ = nullptr;
    std::array<Chart*, 4> charts_{};
    PanelStatusBar* statusBar1_ = nullptr;
    QTimer* timer1_ = nullptr;
    MeasurePanel* panel_ = nullptr;
    AnalysisView* analysis_ = nullptr;
    // Overlaid recordings: their samples and time base, drawn through this
    // window's settings at every plot.
    struct Reference {
        SampleBuffer samples;
        int32_t timeBase = 0;
        QString path;
        std::array<QString, 16> names;
    };
    std::vector<Reference> references_;
    // The settings the references were last drawn through; none when they
    // are to be drawn again.
    std::optional<GraphSettings> referencesDrawn_;
    QDateTime recordedTime_;
    // The project's units at the last plot (engineering mode), and the time
    // axis they give.
    Units::Table units_;
    double timeFactor_ = 1;
    QString timeTitle_;
};
