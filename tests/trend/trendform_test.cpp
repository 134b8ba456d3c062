// The trend window offscreen, against the in-process simulator through the
// real library: sampling with gaps, logging, the contents file, list edits,
// measurements and a log read back.
#include "trend/ttrendform.h"

#include "comm/kestro.h"
#include "common/dragsource.h"
#include "common/errorreport.h"
#include "common/scripteddialogs.h"
#include "common/stringgrid.h"
#include "common/textfile.h"
#include "graphs/analysisview.h"
#include "graphs/chart.h"
#include "graphs/measurepanel.h"
#include "line/lineengine.h"
#include "sim/controller.h"
#include "sim/ptysim.h"
#include "tests/catalogs/qtprinters.h"
#include "tests/engineshell.h"
#include "tests/testshell.h"
#include "tests/trend/logwait.h"
#include "tests/trend/trendwindowfixture.h"
#include "trend/trendlog.h"
#include "values/units.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TrendformTest : public TrendWindowTest {
  protected:
    void SetUp() override {
        shell.catalogLines = {"n_ist=00402;3000", "temp=00410;1"};
        sim.withController([](ctrlsim::Controller& c) {
            c.setWord(0x402, 1500);
            c.setWord(0x410, 0xFFFE); // -2 signed
            c.setFloat(0x500, 2.5f);
        });
        TrendWindowTest::SetUp();
    }

    // n_ist (catalog, D), 0x410 by address as U, 0x500 as G, and a name
    // nothing knows.
    void fourVariables(Ttrendform& w) {
        ASSERT_TRUE(w.addVariable("n_ist"));
        ASSERT_TRUE(w.addVariable("0x410", "U"));
        ASSERT_TRUE(w.addVariable("$500", "G"));
        ASSERT_TRUE(w.addVariable("unknown"));
        w.resolve();
    }

    // A tick with these values, as read at this moment: the tests of what
    // the window does with its samples need no line.
    static void tick(Ttrendform& w, const std::vector<double>& values) {
        w.sample(w.now(), values);
    }
};

TEST_F(TrendformTest, SamplesEveryVariableAndLeavesAGapWhereAReadFails) {
    auto w = make();
    fourVariables(*w);
    EXPECT_EQ(w->address(0), 0x402);
    EXPECT_EQ(w->address(1), 0x410);
    EXPECT_FALSE(w->address(3));
    for (int i = 0; i < 3; ++i)
        w->readValues();
    const TrendStore& s = w->store();
    ASSERT_EQ(s.rows(), 3u);
    EXPECT_EQ(s.value(2, 0), 1500);
    EXPECT_EQ(s.value(2, 1), 65534);
    EXPECT_FLOAT_EQ(s.value(2, 2), 2.5);
    EXPECT_TRUE(std::isnan(s.value(2, 3)));
    EXPECT_LE(s.time(0), s.time(2));
    EXPECT_EQ(w->grid()->cell(Ttrendform::Value, 1), "1500");
    EXPECT_EQ(w->grid()->cell(Ttrendform::Value, 3), "2,5");
    EXPECT_FALSE(w->grid()->cellDimmed(Ttrendform::Value, 1));
    EXPECT_TRUE(w->grid()->cellDimmed(Ttrendform::Value, 4));

    // The controller goes silent: a gap, never a value, and grey texts.
    sim.setSilent(true);
    w->readValues();
    EXPECT_TRUE(std::isnan(w->store().value(3, 0)));
    EXPECT_EQ(w->grid()->cell(Ttrendform::Value, 1), "1500");
    EXPECT_TRUE(w->grid()->cellDimmed(Ttrendform::Value, 1));
    // Curves: chart 1 shows the four variables under their names.
    EXPECT_TRUE(w->chart(0)->curveActive(3));
    EXPECT_EQ(w->chart(0)->curveTitle(0), "n_ist");
    EXPECT_FALSE(w->chart(1)->isVisible());
}

TEST_F(TrendformTest, LogsEverySampleWithDotDecimalsAndEmptyFieldsForGaps) {
    auto w = make();
    fourVariables(*w);
    const QString path = dir.filePath("log.csv");
    dialogs.answerSaveFile(path);
    w->logClick();
    ASSERT_TRUE(w->logging());
    w->readValues();
    w->readValues();
    w->stopLogClick();
    w->readValues(); // after the stop: not logged
    const QStringList lines = QString::fromUtf8(TextFile::readBytes(path)).split("\r\n");
    ASSERT_EQ(lines.size(), 4); // header, two rows, the empty end
    EXPECT_EQ(lines[0], "time_s,time,n_ist,0x410,$500,unknown");
    const QStringList row = lines[2].split(',');
    ASSERT_EQ(row.size(), 6);
    EXPECT_TRUE(row[0].contains('.')) << row[0].toStdString();
    EXPECT_TRUE(row[1].contains('T')) << row[1].toStdString();
    EXPECT_EQ(row.mid(2), QStringList({"1500", "65534", "2.5", ""}));
    EXPECT_FALSE(w->logging());
}

TEST_F(TrendformTest, TheContentsFileBringsTheVariablesBackAndTheListTakesTypedAndDroppedRows) {
    {
        auto w = make();
        fourVariables(*w);
        w->spanBox()->setCurrentIndex(w->spanBox()->findText("10 min"));
        emit w->spanBox()->activated(w->spanBox()->currentIndex());
        // Typed into the last row, and dropped from the variable list and a
        // display window.
        StringGrid* g = w->grid();
        g->setCell(Ttrendform::Variable, 5, "temp");
        g->onEnter(Ttrendform::Variable, 5);
        g->drop(DragSource{"varlistform", "StringGrid", {"7", "00106", "trig", "3000"}}, 0, 1);
        g->drop(DragSource{"anzeige1", "StringGrid", {"00402", "speed", "1500", "N", "3000"}}, 0,
                1);
        ASSERT_EQ(w->contents().variables.size(), 7u);
        EXPECT_EQ(w->contents().variables[5].scaling, "3000");
        EXPECT_EQ(w->contents().variables[6].letter, "N");
        ASSERT_TRUE(w->close());
    }
    const QString file =
        TextFile::fromWindows1252(TextFile::readBytes(shell.project + "trend1.txt"));
    EXPECT_TRUE(file.startsWith("span_s=600\r\nvar1=n_ist\r\nrep1=D\r\n")) << file.toStdString();
    auto again = make();
    ASSERT_EQ(again->contents().variables.size(), 7u);
    EXPECT_EQ(again->contents().variables[1].reference, "0x410");
    EXPECT_EQ(again->contents().variables[4].reference, "temp");
    EXPECT_EQ(again->spanBox()->currentText(), "10 min");
    EXPECT_EQ(again->grid()->cell(Ttrendform::Variable, 2), "0x410");

    // At most 16; a locked window takes none.
    for (int i = 0; i < 20; ++i)
        again->addVariable(QString("v%1").arg(i));
    EXPECT_EQ(again->contents().variables.size(), 16u);
    auto locked = make("trend2");
    locked->setLocked(true);
    EXPECT_FALSE(locked->addVariable("n_ist"));
}

// In engineering mode with units.txt, a variable typed or dropped from the
// variable list takes its entry's type and scaling value; a value window's
// row keeps its own.
TEST_F(TrendformTest, TypedAndDroppedVariablesTakeTheirUnitEntry) {
    struct Case {
        bool engineering;
        bool units;
        QStringList letters; // temp typed, trig dropped, speed from a display, n_ist retyped
        QStringList scalings;
    };
    const Case cases[] = {
        {true, true, {"N", "U", "N", "N"}, {"100", "", "3000", "0,5"}},
        {true, false, {"D", "D", "N", "D"}, {"", "3000", "3000", ""}},
        {false, true, {"D", "D", "N", "D"}, {"", "3000", "3000", ""}},
    };
    for (const Case& c : cases) {
        shell.engineeringMode = c.engineering;
        QFile::remove(shell.project + "units.txt");
        if (c.units)
            Units::Table::parseLines(
                {"temp=N;100;K", "TRIG=U;;", "speed=D;;rpm", "n_ist=N;0,5;A", "x=G"})
                .save(shell.project);
        auto w = make(c.engineering ? (c.units ? "trend1" : "trend2") : "trend3");
        StringGrid* g = w->grid();
        g->setCell(Ttrendform::Variable, 1, "temp");
        g->onEnter(Ttrendform::Variable, 1);
        g->drop(DragSource{"varlistform", "StringGrid", {"7", "00106", "trig", "3000"}}, 0, 1);
        g->drop(DragSource{"anzeige1", "StringGrid", {"00402", "speed", "1500", "N", "3000"}}, 0,
                1);
        ASSERT_TRUE(w->addVariable("x"));
        g->setCell(Ttrendform::Variable, 4, "n_ist");
        g->onEnter(Ttrendform::Variable, 4);
        ASSERT_EQ(w->contents().variables.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w->contents().variables[i].letter, c.letters[i]) << i;
            EXPECT_EQ(w->contents().variables[i].scaling, c.scalings[i]) << i;
        }
    }
}

TEST_F(TrendformTest, ALogReadBackIsShownWhileSamplingAndLoggingGoOn) {
    const QString path = dir.filePath("old.csv");
    TextFile::writeBytes(path, "time_s,time,a,b\r\n0.000,x,1,2\r\n0.100,x,3,\r\n0.200,x,5,6\r\n");
    auto w = make();
    ASSERT_TRUE(w->addVariable("n_ist"));
    w->resolve();
    const QString running = dir.filePath("running.csv");
    dialogs.answerSaveFile(running);
    w->logClick();
    for (int i = 0; i < 3; ++i)
        w->readValues();

    dialogs.answerOpenFile(path);
    w->openLogClick();
    ASSERT_TRUE(waitForLog(*w));
    EXPECT_TRUE(w->pauseButton()->isChecked());
    EXPECT_TRUE(w->viewingLog());
    EXPECT_EQ(w->shown().variables(), 2);
    EXPECT_EQ(w->shown().rows(), 3u);
    EXPECT_EQ(w->chart(0)->curveTitle(1), "b");
    // The log read back stays in view; the window and its log go on sampling.
    for (int i = 0; i < 4; ++i)
        w->readValues();
    EXPECT_EQ(w->shown().rows(), 3u);
    EXPECT_EQ(w->chart(0)->curveTitle(1), "b");
    EXPECT_EQ(w->store().rows(), 7u);
    // Ending the pause returns to the window's own samples, all of them.
    w->pauseButton()->setChecked(false);
    EXPECT_FALSE(w->viewingLog());
    EXPECT_EQ(w->shown().variables(), 1);
    EXPECT_EQ(w->shown().rows(), 7u);
    EXPECT_EQ(w->chart(0)->curveTitle(0), "n_ist");
    w->readValues();
    w->stopLogClick();
    // Every tick is a row of the running log (a read that failed on a busy
    // machine is an empty field, never a missing row).
    const TrendLog::Log back = TrendLog::read(running);
    EXPECT_EQ(back.seconds.size(), 8u);
    for (const auto& row : back.values)
        EXPECT_TRUE(std::isnan(row.at(0)) || row.at(0) == 1500);

    // A file that is not a log says so and changes nothing.
    TextFile::writeBytes(path, "time,a\r\n0,1\r\n");
    dialogs.answerOpenFile(path);
    w->openLogClick();
    ASSERT_TRUE(waitForLog(*w));
    EXPECT_TRUE(dialogs.lastText().contains("not a trend log")) << dialogs.lastText().toStdString();
    EXPECT_FALSE(w->viewingLog());
    EXPECT_EQ(w->store().rows(), 8u);
}

TEST_F(TrendformTest, WhileALogRunsTheListKeepsItsColumnsAndEveryRowItsHeader) {
    auto w = make();
    ASSERT_TRUE(w->addVariable("n_ist"));
    ASSERT_TRUE(w->addVariable("temp"));
    ASSERT_TRUE(w->addVariable("$500", "G"));
    const QString path = dir.filePath("log.csv");
    dialogs.answerSaveFile(path);
    w->logClick();
    tick(*w, {1500, -2, 2.5});

    // Each edit that would change the columns is refused with a word, and
    // the grid shows the list as it is.
    const QString refused = "Stop logging to change the list.";
    StringGrid* g = w->grid();
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"typed into the last row",
         [&] {
             g->setCell(Ttrendform::Variable, 4, "0x410");
             g->onEnter(Ttrendform::Variable, 4);
         }},
        {"dropped from the variable list",
         [&] {
             g->drop(DragSource{"varlistform", "StringGrid", {"7", "00410", "t2", "1"}}, 0, 1);
         }},
        {"dropped from a display window",
         [&] {
             g->drop(DragSource{"anzeige1", "StringGrid", {"00402", "speed", "1500", "N", "3000"}},
                     0, 1);
         }},
        {"a name emptied",
         [&] {
             g->setCell(Ttrendform::Variable, 2, "");
             g->onEnter(Ttrendform::Variable, 2);
         }},
        {"a name changed",
         [&] {
             g->setCell(Ttrendform::Variable, 1, "0x410");
             g->onEnter(Ttrendform::Variable, 1);
         }},
        {"a type changed",
         [&] {
             g->setCell(Ttrendform::Type, 2, "u");
             g->onEnter(Ttrendform::Type, 2);
         }},
    };
    const TrendContents before = w->contents();
    for (const Edit& e : edits) {
        dialogs.clear();
        e.apply();
        tick(*w, {1500, -2, 2.5});
        EXPECT_EQ(dialogs.texts(), QStringList{refused}) << e.what;
        EXPECT_EQ(w->contents(), before) << e.what;
        EXPECT_EQ(g->rowCount(), 5) << e.what;
        EXPECT_EQ(g->cell(Ttrendform::Variable, 1), "n_ist") << e.what;
        EXPECT_EQ(g->cell(Ttrendform::Variable, 2), "temp") << e.what;
        EXPECT_EQ(g->cell(Ttrendform::Type, 2), "D") << e.what;
        EXPECT_EQ(g->cell(Ttrendform::Variable, 4), "") << e.what;
    }
    // What the log does not hold may change.
    dialogs.clear();
    g->setCell(Ttrendform::Colour, 1, "#00ff00");
    g->onEnter(Ttrendform::Colour, 1);
    g->setCell(Ttrendform::Scaling, 2, "7");
    g->onEnter(Ttrendform::Scaling, 2);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(w->contents().variables[0].color, "#00ff00");
    tick(*w, {1500, -2, 2.5});
    w->stopLogClick();

    const TrendLog::Log log = TrendLog::read(path);
    EXPECT_EQ(log.names, QStringList({"n_ist", "temp", "$500"}));
    ASSERT_EQ(log.values.size(), 8u);
    for (const auto& row : log.values)
        EXPECT_EQ(row, (std::vector<double>{1500, -2, 2.5}));

    // Once the log has stopped, the list changes again.
    dialogs.clear();
    g->setCell(Ttrendform::Variable, 4, "0x410");
    g->onEnter(Ttrendform::Variable, 4);
    EXPECT_EQ(w->contents().variables.size(), 4u);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(TrendformTest, EditsKeepTheHistoryOfTheVariablesThatStay) {
    auto w = make();
    fourVariables(*w);
    for (int i = 0; i < 5; ++i)
        tick(*w, {1500, 65534, 2.5, NAN});
    StringGrid* g = w->grid();
    auto enter = [&](int col, int row, const QString& text) {
        g->setCell(col, row, text);
        g->onEnter(col, row);
    };
    // The history of a variable as a column: its values row by row, "-"
    // for none.
    auto column = [&](int v) {
        QStringList out;
        for (size_t r = 0; r < w->store().rows(); ++r) {
            const double x = w->store().value(r, v);
            out << (std::isnan(x) ? QString("-") : QString::number(x));
        }
        return out;
    };
    const QStringList speed(5, "1500"), temp(5, "65534"), none(5, "-");

    // Colour, scaling and type leave every sample where it is.
    enter(Ttrendform::Colour, 1, "#123456");
    enter(Ttrendform::Scaling, 1, "3000");
    enter(Ttrendform::Type, 2, "D");
    ASSERT_EQ(w->store().rows(), 5u);
    EXPECT_EQ(column(0), speed);
    EXPECT_EQ(column(1), temp);
    EXPECT_EQ(w->contents().variables[1].letter, "D");
    EXPECT_EQ(g->cell(Ttrendform::Value, 1), "1500"); // the values shown stay, too

    // Removed: its history goes, the rest moves up with theirs.
    enter(Ttrendform::Variable, 1, "");
    ASSERT_EQ(w->store().variables(), 3);
    EXPECT_EQ(column(0), temp);
    EXPECT_EQ(g->cell(Ttrendform::Value, 1), "65534");
    // Added, or renamed: a variable of its own, without a history.
    ASSERT_TRUE(w->addVariable("n_ist"));
    enter(Ttrendform::Variable, 3, "0x402");
    ASSERT_EQ(w->store().variables(), 4);
    EXPECT_EQ(column(0), temp);
    EXPECT_EQ(column(1).mid(0, 5), QStringList(5, "2.5"));
    EXPECT_EQ(column(2), none);
    EXPECT_EQ(column(3), none);
    EXPECT_EQ(w->chart(0)->curveTitle(3), "n_ist");
    EXPECT_EQ(w->address(2), 0x402);
    tick(*w, {-2, 2.5, 1500, 1500});
    EXPECT_EQ(w->store().value(5, 3), 1500);
}

TEST_F(TrendformTest, TimeWithoutDataIsAGapInTheStoreTheCurvesAndTheLog) {
    auto w = make();
    ASSERT_TRUE(w->addVariable("n_ist"));
    ASSERT_TRUE(w->addVariable("temp"));
    const QString path = dir.filePath("gap.csv");
    dialogs.answerSaveFile(path);
    w->logClick();
    auto read = [&](const std::vector<double>& values) {
        QTest::qWait(20);
        tick(*w, values);
    };
    read({1500, -2});
    read({1500, -2});
    // A tick that reads nothing, then the port is closed: no ticks come.
    read({NAN, NAN});
    read({1500, -2});
    w->markUnread();
    w->markUnread(); // told again: one mark
    QTest::qWait(50);
    read({1500, -2});
    read({1500, -2});
    w->stopLogClick();

    // Rows 2 and 4 hold nothing; the samples around them do.
    const std::vector<bool> gap = {false, false, true, false, true, false, false};
    const TrendStore& s = w->store();
    ASSERT_EQ(s.rows(), gap.size());
    for (size_t r = 0; r < gap.size(); ++r)
        for (int v = 0; v < 2; ++v)
            EXPECT_EQ(std::isnan(s.value(r, v)), gap[r]) << r;
    EXPECT_GT(s.time(5) - s.time(4), 0.05);

    // The drawn curves break there.
    auto drawn = [&] {
        QStringList out;
        for (const double v : w->measurePanel()->curves().at(0).y) {
            const QString text = std::isnan(v) ? QString("gap") : QString::number(v);
            if (out.isEmpty() || out.back() != text)
                out << text;
        }
        return out;
    };
    emit w->chart(0)->timeRangeChanged(s.firstTime(), s.lastTime());
    EXPECT_EQ(drawn(), QStringList({"1500", "gap", "1500", "gap", "1500"}));

    // And the log has empty fields for them.
    const TrendLog::Log log = TrendLog::read(path);
    ASSERT_EQ(log.values.size(), gap.size());
    for (size_t r = 0; r < gap.size(); ++r)
        for (int v = 0; v < 2; ++v)
            EXPECT_EQ(std::isnan(log.values[r][v]), gap[r]) << r;
    const QStringList lines = QString::fromUtf8(TextFile::readBytes(path)).split("\r\n");
    EXPECT_TRUE(lines[5].endsWith(",,")) << lines[5].toStdString();
}

TEST_F(TrendformTest, AWindowMadeEmptyMeasuresOnceItHasVariables) {
    // Measurements shown after the samples came, and shown from the start.
    for (const bool shownFirst : {false, true}) {
        auto w = make(shownFirst ? "trend2" : "trend1");
        if (shownFirst)
            w->action("showmeasurements")->trigger();
        ASSERT_TRUE(w->addVariable("n_ist"));
        ASSERT_TRUE(w->addVariable("temp"));
        for (int i = 0; i < 4; ++i) {
            QTest::qWait(2);
            tick(*w, {1500, -2});
        }
        if (!shownFirst)
            w->action("showmeasurements")->trigger();
        QTableWidget* t = w->measurePanel()->table();
        ASSERT_EQ(t->columnCount(), 2);
        ASSERT_NE(t->item(Measure::Mean, 0), nullptr);
        EXPECT_EQ(t->item(Measure::Mean, 0)->text(), "1500") << shownFirst;
        EXPECT_EQ(t->item(Measure::Min, 1)->text(), "-2") << shownFirst;
        EXPECT_FALSE(t->item(Measure::DeltaT, 0)->text().isEmpty()) << shownFirst;
        EXPECT_NE(t->item(Measure::DeltaT, 0)->text(), "0") << shownFirst;
        EXPECT_GT(w->measurePanel()->cursorIndex(1), 0) << shownFirst;
    }
}

TEST_F(TrendformTest, MeasurementsComeFromEverySampleBetweenTheCursors) {
    auto w = make();
    ASSERT_TRUE(w->addVariable("pulse"));
    w->spanBox()->setCurrentIndex(w->spanBox()->findText("5 min"));
    emit w->spanBox()->activated(w->spanBox()->currentIndex());
    w->pauseButton()->setChecked(true);
    // 100 000 samples of a pulse of 10 % duty, 1 ms apart: 0, then 1000.
    std::vector<double> times, values;
    for (int i = 0; i < 100'000; ++i) {
        times.push_back(i * 0.001);
        values.push_back(i % 100 < 90 ? 0 : 1000);
        w->sample(times.back(), {values.back()});
    }
    w->pauseButton()->setChecked(false);
    w->action("showmeasurements")->trigger();
    MeasurePanel* panel = w->measurePanel();
    // Far fewer points drawn than samples kept.
    ASSERT_LT(panel->curves().at(0).x.size(), 5000);
    QTableWidget* t = panel->table();
    auto figure = [&](int f) { return t->item(f, 0)->text(); };
    EXPECT_EQ(panel->cursorField(0)->text(), "0");
    EXPECT_EQ(panel->cursorField(1)->text(), "99,999");
    EXPECT_EQ(figure(Measure::Mean), "100");
    EXPECT_EQ(figure(Measure::Rms), "316,228");
    // Every figure as the measuring module gives it for these samples, as
    // `zorl measure` and the recording window do.
    auto expect = [&](double a, double b) {
        const int ia = Measure::snap(times, a), ib = Measure::snap(times, b);
        ASSERT_EQ(times[ia], a);
        ASSERT_EQ(times[ib], b);
        const Measure::Figures want = Measure::compute(times, values, ia, ib);
        for (int f = 0; f < Measure::FigureCount; ++f)
            EXPECT_EQ(figure(f), Measure::cellText(want, f, u','))
                << Measure::figureNames()[f].toStdString();
    };
    expect(0, 99.999);
    // Cursor B dragged into the middle: the samples up to it.
    panel->setCursorTime(1, 42.0);
    const double b = panel->curves().at(0).x[panel->cursorIndex(1)];
    EXPECT_NEAR(b, 42.0, 1.0); // the drawn point nearest to it
    expect(0, b);
}
TEST_F(TrendformTest, TheSpectrumAndFitComeFromEverySampleInSeconds) {
    auto w = make();
    ASSERT_TRUE(w->addVariable("wave"));
    ASSERT_TRUE(w->addVariable("step"));
    w->spanBox()->setCurrentIndex(w->spanBox()->findText("5 min"));
    emit w->spanBox()->activated(w->spanBox()->currentIndex());
    w->pauseButton()->setChecked(true);
    // 100 000 samples 1 ms apart: a sine of 7 Hz, and a first-order step
    // with a time constant of 5 s from 10 s on.
    for (int i = 0; i < 100'000; ++i) {
        const double t = i * 0.001;
        w->sample(t, {2 * std::sin(2 * M_PI * 7 * t),
                      t < 10 ? 0.0 : 100 * (1 - std::exp(-(t - 10) / 5))});
    }
    w->pauseButton()->setChecked(false);
    ASSERT_LT(w->measurePanel()->curves().at(0).x.size(), 5000); // drawn: far fewer
    AnalysisView* view = w->analysis();
    ASSERT_NE(view, nullptr);
    view->showPart(AnalysisView::Spectrum, true);
    view->showPart(AnalysisView::Fit, true);
    // Drawn points would give neither the frequency nor the amplitude.
    const QString peak = view->peakReadout()->text().split('\n').value(0);
    EXPECT_TRUE(peak.startsWith("wave: peak at 7 Hz, amplitude 2")) << peak.toStdString();
    QTableWidget* fit = view->fitTable();
    ASSERT_EQ(fit->columnCount(), 2);
    EXPECT_EQ(fit->item(0, 1)->text(), "FOPDT");
    EXPECT_NEAR(fit->item(2, 1)->text().replace(',', '.').toDouble(), 5, 0.1);
    EXPECT_NEAR(fit->item(3, 1)->text().replace(',', '.').toDouble(), 10, 0.1);
}

} // namespace

// "fastest" keeps the line busy with the window's samples, leaves room for
// the ticks of the other windows, and stops when it is switched off.
TEST(TrendFastest, SamplesBackToBackBetweenTheTicksAndStopsWhenSwitchedOff) {
    QTemporaryDir dir;
    ctrlsim::PtySimulator sim;
    sim.withController([](ctrlsim::Controller& c) { c.setWord(0x402, 1500); });
    line::LineEngine engine(QByteArray::fromStdString(sim.path()), 115200);
    ASSERT_GT(engine.openResult(), 0);
    EngineShell shell(engine, dir.path() + "/");
    ScriptedDialogs dialogs;
    QWidget owner;
    Ttrendform w(shell, &owner);
    w.setWindowFolder(shell.project);
    w.show();
    ASSERT_TRUE(w.addVariable("0x402", "D"));
    w.resolve();

    w.fastestButton()->setChecked(true);
    EXPECT_FALSE(w.readWork()) << "no sample at the poll tick: the window samples on its own";
    // A tick of another window gets its turn while the window samples.
    std::atomic<bool> ticked{false};
    QObject other;
    engine.run<int>(
        &other, [&](int32_t) { return ticked = true, 0; }, [](int) {});
    QTest::qWait(500);
    EXPECT_TRUE(ticked);
    const std::size_t rows = w.store().rows();
    EXPECT_GT(rows, 50u) << "ten ticks would give 5";
    EXPECT_EQ(w.store().value(rows - 1, 0), 1500);

    w.fastestButton()->setChecked(false);
    QTest::qWait(100); // what was on the line comes back
    const std::size_t stopped = w.store().rows();
    QTest::qWait(200);
    EXPECT_EQ(w.store().rows(), stopped);
    EXPECT_TRUE(w.readWork()) << "the poll tick samples again";
}
