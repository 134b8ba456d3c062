// The trend window offscreen, against the in-process simulator through the
// real library: sampling with gaps, logging, the contents file, drops and a
// log read back.
#include "trend/ttrendform.h"

#include "comm/kestro.h"
#include "common/dragsource.h"
#include "common/errorreport.h"
#include "common/scripteddialogs.h"
#include "common/stringgrid.h"
#include "common/textfile.h"
#include "graphs/chart.h"
#include "sim/controller.h"
#include "sim/ptysim.h"
#include "tests/catalogs/qtprinters.h"
#include "tests/testshell.h"
#include "tests/trend/logwait.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TrendformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        shell.start = dir.path() + "/";
        shell.project = shell.start;
        shell.engineeringMode = true;
        shell.catalogLines = {"n_ist=00402;3000", "temp=00410;1"};
        sim.withController([](ctrlsim::Controller& c) {
            c.setWord(0x402, 1500);
            c.setWord(0x410, 0xFFFE); // -2 signed
            c.setFloat(0x500, 2.5f);
        });
        handle = kestro_init(sim.path().c_str(), 115200);
        ASSERT_GT(handle, 0);
        shell.handle = handle;
        for (int i = 0; i < 5 && kestro_synchronisation(handle) != KESTRO_OK; ++i) {
        }
    }
    void TearDown() override { kestro_close(handle); }

    std::unique_ptr<Ttrendform> make(const QString& name = "trend1") {
        auto w = std::make_unique<Ttrendform>(shell, &owner);
        w->setObjectName(name);
        w->setWindowTitle("trend window1");
        w->setWindowFolder(shell.project);
        w->show();
        return w;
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

    QTemporaryDir dir;
    ctrlsim::PtySimulator sim;
    int32_t handle = 0;
    TestShell shell;
    ScriptedDialogs dialogs;
    QWidget owner;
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

TEST_F(TrendformTest, ALogReadBackIsShownFrozenUntilPauseEnds) {
    const QString path = dir.filePath("old.csv");
    TextFile::writeBytes(path, "time_s,time,a,b\r\n0.000,x,1,2\r\n0.100,x,3,\r\n0.200,x,5,6\r\n");
    auto w = make();
    ASSERT_TRUE(w->addVariable("n_ist"));
    w->resolve();
    dialogs.answerOpenFile(path);
    w->openLogClick();
    ASSERT_TRUE(waitForLog(*w));
    EXPECT_TRUE(w->pauseButton()->isChecked());
    EXPECT_EQ(w->store().variables(), 2);
    EXPECT_EQ(w->store().rows(), 3u);
    EXPECT_EQ(w->chart(0)->curveTitle(1), "b");
    w->readValues(); // frozen: nothing is added
    EXPECT_EQ(w->store().rows(), 3u);
    w->pauseButton()->setChecked(false);
    EXPECT_EQ(w->store().variables(), 1);
    w->readValues();
    EXPECT_EQ(w->store().value(0, 0), 1500);

    // A file that is not a log says so and changes nothing.
    TextFile::writeBytes(path, "time,a\r\n0,1\r\n");
    dialogs.answerOpenFile(path);
    w->openLogClick();
    ASSERT_TRUE(waitForLog(*w));
    EXPECT_TRUE(dialogs.lastText().contains("not a trend log")) << dialogs.lastText().toStdString();
    EXPECT_EQ(w->store().variables(), 1);
}

} // namespace
