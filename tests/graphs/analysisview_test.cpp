// The spectrum, the XY view and the fitted model under a recording window's
// charts, and in the graphic window in engineering mode.
#include "graphs/analysisview.h"

#include "common/scripteddialogs.h"
#include "common/textfile.h"
#include "graphs/analysischart.h"
#include "graphs/chart.h"
#include "graphs/stepfit.h"
#include "graphs/tgrafikform.h"
#include "graphs/trecordingform.h"
#include "tests/testshell.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Channel 1 a sine of 1000 raw with a period of 20 samples; channel 2 a
// first-order step of 8000 with a time constant of 30 and a dead time of
// 20 (time units); channel 3 a cosine of the same period. Time base 2, all
// shown as "D".
GraphFile::GraphData recording() {
    GraphFile::GraphData d;
    d.settings.timeBase = 2;
    d.settings.zuord.varname[0] = "wave";
    d.settings.zuord.varname[1] = "step";
    d.settings.zuord.varname[2] = "cosine";
    for (int i = 0; i < SampleBuffer::kPlotted; ++i) {
        const double t = 2.0 * i;
        const double phase = 2 * std::numbers::pi * i / 20.0;
        d.samples.rows[0][i] = std::round(5000 + 1000 * std::sin(phase));
        d.samples.rows[1][i] =
            std::round(1000 + (t > 20 ? 8000 * (1 - std::exp(-(t - 20) / 30)) : 0));
        d.samples.rows[2][i] = std::round(5000 + 1000 * std::cos(phase));
    }
    return d;
}

double number(QString text) {
    return text.replace(',', '.').toDouble();
}

class AnalysisWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        window = new Trecordingform(dir.filePath("rec.gda"), recording());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        view = window->analysis();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { delete window; }

    // As the chart menu does it.
    void choose(const char* entry) {
        QAction* a = window->chartMenu()->findChild<QAction*>(entry);
        if (!a)
            for (QAction* each : window->chartMenu()->actions())
                if (each->objectName() == entry)
                    a = each;
        ASSERT_NE(a, nullptr) << entry;
        a->trigger();
        settle();
    }
    // Until the views have followed the last change.
    void settle() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !view->refreshPending(); }, 5000));
    }
    QString fitCell(int row, int column) const {
        const QTableWidgetItem* item = view->fitTable()->item(row, column);
        return item ? item->text() : QString("<none>");
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    Trecordingform* window = nullptr;
    AnalysisView* view = nullptr;
};

TEST_F(AnalysisWindow, TheSpectrumShowsBelowTheChartsAndFollowsTheCursors) {
    EXPECT_FALSE(view->isVisible());
    choose("spectrummenu");
    ASSERT_TRUE(view->isVisible());
    // Under the time charts, in a splitter with them.
    auto* column = qobject_cast<QSplitter*>(view->parentWidget());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->orientation(), Qt::Vertical);
    EXPECT_EQ(column->widget(0), window->chart(0)->parentWidget());
    EXPECT_EQ(column->widget(1), view);

    AnalysisChart* chart = view->spectrumChart();
    ASSERT_EQ(chart->lineCount(), 3);
    EXPECT_EQ(chart->lineName(0), "wave");
    EXPECT_EQ(chart->xAxisTitle(), "frequency (cycles per sample)");
    // The sine: 0,05 cycles per sample at 1000.
    const QStringList lines = view->peakReadout()->text().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("wave: peak at 0,05")) << lines[0].toStdString();
    EXPECT_NEAR(number(lines[0].section(' ', 3, 3)), 0.05, 0.0005);
    EXPECT_TRUE(lines[0].contains(" cycles per sample, amplitude "));
    EXPECT_NEAR(number(lines[0].section("amplitude ", 1)), 1000, 10);
    EXPECT_NEAR(number(chart->markerLabels().value(0)), 0.05, 0.0005);

    // In dB the same peak at 60 dB.
    view->decibels()->setChecked(true);
    EXPECT_EQ(chart->yAxisTitle(), "amplitude (dB)");
    EXPECT_TRUE(view->peakReadout()->text().split('\n')[0].endsWith(" dB"));
    EXPECT_NEAR(
        number(
            view->peakReadout()->text().split('\n')[0].section("amplitude ", 1).section(' ', 0, 0)),
        60, 0.1);

    // Cursors on 60 samples: a spectrum of those, padded less far.
    const int bins = static_cast<int>(chart->lineX(0).size());
    window->panel()->setCursorTime(0, 100);
    window->panel()->setCursorTime(1, 218);
    settle();
    EXPECT_LT(chart->lineX(0).size(), bins);
    EXPECT_NEAR(number(chart->markerLabels().value(0)), 0.05, 0.001);

    // With a sample period, in Hz: time units of 1 ms make it 25 Hz.
    view->setSecondsPerUnit(0.001);
    settle();
    EXPECT_EQ(chart->xAxisTitle(), "frequency (Hz)");
    EXPECT_NEAR(number(chart->markerLabels().value(0)), 25, 0.5);

    choose("spectrummenu");
    EXPECT_FALSE(view->isVisible());
}

TEST_F(AnalysisWindow, TheXyViewPairsTheCurvesAndExportsThem) {
    choose("xyviewmenu");
    ASSERT_TRUE(view->partShown(AnalysisView::Xy));
    EXPECT_EQ(view->xCurve()->currentText(), "wave");
    EXPECT_EQ(view->yCurve()->currentText(), "step");
    view->yCurve()->setCurrentIndex(2);
    emit view->yCurve()->activated(2);
    // The whole curves in grey, the span between the cursors over them.
    AnalysisChart* chart = view->xyChart();
    ASSERT_EQ(chart->lineCount(), 2);
    EXPECT_EQ(chart->lineName(1), "cosine against wave");
    EXPECT_EQ(chart->markerLabels(), (QStringList{"A", "B"}));
    // Each axis in its curve's units, as its chart's value axis says them.
    const QString unit = window->chart(0)->valueAxisTitle();
    EXPECT_EQ(chart->xAxisTitle(), unit.isEmpty() ? "wave" : "wave (" + unit + ")");
    // A circle: every pair at 1000 from the middle.
    const QVector<double> x = chart->lineX(1), y = chart->lineY(1);
    ASSERT_EQ(x.size(), 200);
    for (int i = 0; i < x.size(); ++i)
        ASSERT_NEAR(std::hypot(x[i] - 5000, y[i] - 5000), 1000, 1.5) << i;

    // The span between the cursors only.
    window->panel()->setCursorTime(0, 20);
    window->panel()->setCursorTime(1, 58);
    settle();
    EXPECT_EQ(chart->lineX(1).size(), 20);
    EXPECT_EQ(chart->lineX(0).size(), 200);

    const QString csv = dir.filePath("xy.csv");
    dialogs.answerSaveFile(csv);
    view->xyExportCsvClick();
    const QStringList rows = TextFile::readLines(csv);
    ASSERT_EQ(rows.size(), 21);
    EXPECT_EQ(rows[0], "time,wave,cosine");
    EXPECT_EQ(rows[1], "20,5000,4000"); // sample 10: half a period
    const QString png = dir.filePath("xy.png");
    dialogs.answerSaveFile(png);
    view->xyExportPictureClick();
    const QImage image(png);
    EXPECT_GE(image.width(), chart->width());
    EXPECT_GT(image.height(), chart->height());
}

TEST_F(AnalysisWindow, TheFitShowsTheBetterModelDashedOverTheData) {
    choose("fitmodelmenu");
    ASSERT_TRUE(view->partShown(AnalysisView::Fit));
    QTableWidget* t = view->fitTable();
    ASSERT_EQ(t->columnCount(), 3);
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "step");
    EXPECT_EQ(fitCell(0, 1), "FOPDT");
    EXPECT_NEAR(number(fitCell(1, 1)), 8000, 80);
    EXPECT_NEAR(number(fitCell(2, 1)), 30, 0.3);
    EXPECT_NEAR(number(fitCell(3, 1)), 20, 0.2);
    EXPECT_EQ(fitCell(4, 1), ""); // no ωn for the first order
    EXPECT_LT(number(fitCell(6, 1)), 0.5);
    // The second order's predicted figures beside the measured ones.
    EXPECT_FALSE(fitCell(7, 1).isEmpty());
    EXPECT_EQ(fitCell(8, 1), "0");
    EXPECT_FALSE(fitCell(9, 1).isEmpty());
    EXPECT_NEAR(number(fitCell(9, 1)), number(fitCell(10, 1)), 0.15 * number(fitCell(10, 1)));

    // Dashed over the step, with a legend line; from cursor A on.
    Chart* chart = window->chart(1);
    EXPECT_EQ(chart->overlayCount(), 1);
    EXPECT_TRUE(chart->legendTitles().contains("step (FOPDT)"));
    const QImage shot = chart->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // In seconds with a sample period.
    view->setSecondsPerUnit(0.001);
    settle();
    EXPECT_NEAR(number(fitCell(2, 1)), 0.03, 0.0003);

    // Cursors on a flat stretch: no step there, no model and no curve.
    window->panel()->setCursorTime(0, 0);
    window->panel()->setCursorTime(1, 18);
    settle();
    EXPECT_EQ(fitCell(0, 1), "no step");
    EXPECT_EQ(chart->overlayCount(), 0);

    window->panel()->setCursorTime(1, 398);
    settle();
    EXPECT_EQ(chart->overlayCount(), 1);
    choose("fitmodelmenu");
    EXPECT_EQ(chart->overlayCount(), 0);
    EXPECT_FALSE(chart->legendTitles().contains("step (FOPDT)"));
}

// The graphic window has them only in engineering mode, on its own curves.
TEST(AnalysisGraphicWindow, OnlyInEngineeringModeAndOnItsCurves) {
    TestShell plain;
    Tgrafikform w(plain, nullptr);
    EXPECT_EQ(w.analysis(), nullptr);
    EXPECT_EQ(w.findChild<QAction*>("spectrummenu"), nullptr);

    TestShell engineering;
    engineering.engineeringMode = true;
    Tgrafikform m(engineering, nullptr);
    m.setObjectName("grafik1");
    m.resize(1000, 800);
    m.show();
    ASSERT_NE(m.analysis(), nullptr);
    QStringList entries;
    for (QAction* a : m.chartMenu()->actions())
        entries << a->text();
    for (const char* entry : {"Spectrum", "XY view", "Fit model"})
        EXPECT_TRUE(entries.contains(entry)) << entry;

    TZuord& z = m.settings().zuord;
    z.koordenable = {true, false, false, false};
    z.varitemindex[0] = 0;
    z.varitemindex[1] = 1;
    m.settings().timeBase = 1;
    for (int i = 0; i < SampleBuffer::kLength; ++i) {
        m.samples().rows[0][i] = std::round(3000 + 500 * std::sin(2 * std::numbers::pi * i / 8.0));
        m.samples().rows[1][i] = i;
    }
    m.plotgraphic();
    m.findChild<QAction*>("spectrummenu")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.analysis()->refreshPending(); }, 5000));
    AnalysisChart* chart = m.analysis()->spectrumChart();
    ASSERT_EQ(chart->lineCount(), static_cast<int>(m.measurePanel()->curves().size()));
    ASSERT_GE(chart->lineCount(), 1);
    EXPECT_NEAR(number(chart->markerLabels().value(0)), 0.125, 0.002);
}

} // namespace
