// The graphic window's measuring in engineering mode, offscreen: reading a
// graph data file back, cursors and figures, references and exports. The
// default mode keeps none of it.
#include "graphs/tgrafikform.h"

#include "../catalogs/qtprinters.h"
#include "common/errorreport.h"
#include "common/panelstatusbar.h"
#include "common/scripteddialogs.h"
#include "common/textfile.h"
#include "graphs/chart.h"
#include "graphs/graphfile.h"
#include "graphs/measurepanel.h"
#include "tests/testshell.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class GraphMeasuring : public ::testing::Test {
  protected:
    void SetUp() override {
        shell.start = dir.path() + "/";
        shell.project = shell.start;
        shell.engineeringMode = true;
    }

    std::unique_ptr<Tgrafikform> make() {
        auto w = std::make_unique<Tgrafikform>(shell, &owner);
        w->setObjectName("grafik1");
        w->setWindowFolder(shell.project);
        w->resize(900, 640);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    // A recording: channel 1 steps from 0 to 100 at sample 20, channel 2 is
    // the sample number, channel 3 is 7; time base 3; names a, b, c, t.
    QString gda(const QString& name, double height = 100) {
        GraphSettings s;
        s.timeBase = 3;
        s.vartyp = {0, 0, 0, 0};
        s.zuord.varname[0] = "a";
        s.zuord.varname[1] = "b";
        s.zuord.varname[2] = "c";
        s.zuord.varname[3] = "t";
        SampleBuffer samples;
        for (int i = 0; i < SampleBuffer::kPlotted; ++i) {
            samples.rows[0][i] = i < 20 ? 0 : height;
            samples.rows[1][i] = i;
            samples.rows[2][i] = 7;
        }
        const QString path = shell.project + name;
        TextFile::writeLines(path, GraphFile::dataLines(path, 0x2A51, s, samples));
        return path;
    }

    QStringList menuTexts(Tgrafikform& w) {
        QStringList texts;
        for (QAction* a : w.chartMenu()->actions())
            if (a->isVisible() && !a->isSeparator())
                texts << a->text();
        return texts;
    }

    QTemporaryDir dir;
    TestShell shell;
    ScriptedDialogs dialogs;
    QWidget owner;
};

TEST_F(GraphMeasuring, TheDefaultModeHasNoneOfIt) {
    shell.engineeringMode = false;
    auto w = make();
    EXPECT_EQ(w->measurePanel(), nullptr);
    EXPECT_FALSE(w->chart(1)->isMeasuring());
    EXPECT_FALSE(menuTexts(*w).contains("Reset zoom"));
    EXPECT_FALSE(menuTexts(*w).contains("Read grafics data"));
    w->GraphikdatenausDateilesenClick();
    EXPECT_EQ(dialogs.lastText(), "not function");
}

TEST_F(GraphMeasuring, ReadGraficsDataReplacesSamplesTimeBaseAndNamesOnly) {
    auto w = make();
    EXPECT_TRUE(menuTexts(*w).contains("Read grafics data"));
    EXPECT_TRUE(menuTexts(*w).contains("Add reference..."));
    w->settings().vartyp = {1, 2, 0, 0};
    w->settings().zuord.hexenable[1] = true;
    const GraphSettings before = w->settings();

    dialogs.answerOpenFile(gda("rec.gda"));
    w->GraphikdatenausDateilesenClick();
    EXPECT_EQ(w->settings().timeBase, 3);
    EXPECT_EQ(w->settings().zuord.varname[0], "a");
    EXPECT_EQ(w->settings().zuord.varname[3], "t");
    EXPECT_EQ(w->settings().vartyp, before.vartyp);
    EXPECT_EQ(w->settings().zuord.hexenable, before.zuord.hexenable);
    EXPECT_EQ(w->settings().channelAddress, before.channelAddress);
    EXPECT_EQ(w->samples().rows[0][25], 100);
    EXPECT_EQ(w->samples().rows[1][199], 199);

    // Chart 1 shows slots 1 and 2 (rows 0 and 1): the table's columns. The
    // panel and the cursors show on request.
    MeasurePanel* panel = w->measurePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(w->chart(1)->cursorTime(0));
    const int chartsWide = w->chart(1)->width();
    w->action("showmeasurements")->trigger();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(w->chart(1)->cursorTime(1), 597.0);
    // The charts make room for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->chart(1)->width() < chartsWide; }, 2000));
    ASSERT_GE(panel->table()->columnCount(), 2);
    EXPECT_EQ(panel->table()->horizontalHeaderItem(0)->text(), "a");
    EXPECT_EQ(panel->table()->horizontalHeaderItem(1)->text(), "b");
    EXPECT_EQ(panel->cursorField(1)->text(), "597");
    // 0 -> 100 between samples 19 and 20: 0.8 samples of 3.
    EXPECT_EQ(panel->table()->item(Measure::RiseTime, 0)->text(), "2,4");

    // A damaged file changes nothing.
    QStringList lines = TextFile::readLines(shell.project + "rec.gda");
    lines[30] = "1\t70000\t1\t";
    TextFile::writeLines(shell.project + "bad.gda", lines);
    dialogs.answerOpenFile(shell.project + "bad.gda");
    w->samples().rows[1][19] = -5;
    w->GraphikdatenausDateilesenClick();
    EXPECT_TRUE(dialogs.lastText().contains("line 31")) << dialogs.lastText().toStdString();
    EXPECT_EQ(w->samples().rows[1][19], -5);
}

TEST_F(GraphMeasuring, ReferencesFollowThePlotAndAreClearedAndExportsWrite) {
    auto w = make();
    const QString ref = gda("ref.gda", 300);
    for (int k = 0; k < 9; ++k)
        dialogs.answerOpenFile(ref);
    for (int k = 0; k < 9; ++k)
        w->addReferenceClick();
    EXPECT_EQ(dialogs.lastText(), "At most 8 references.");
    // Chart 1 shows rows 0 and 1: two dashed curves per reference, each with
    // a legend line of the reference's name and file.
    EXPECT_EQ(w->chart(1)->referenceCount(), 16);
    const QStringList legend = w->chart(1)->legendTitles();
    ASSERT_EQ(legend.size(), 18);
    EXPECT_EQ(legend[2], "a (ref.gda)");
    EXPECT_EQ(legend[3], "b (ref.gda)");
    // The axes stay on the window's own curves (the ramps up to 39.9).
    EXPECT_LT(w->chart(1)->valueMax(), 300);
    // The window's curves are var1..var4: the reference records others.
    EXPECT_EQ(w->statusBar()->panelText(6), "ref.gda records other variables: a, b, c "
                                            "(here: var1, var2, var3)");
    w->grafikzeichnenclick(); // "Grafic plot" draws them again, not twice
    EXPECT_EQ(w->chart(1)->referenceCount(), 16);
    w->clearReferencesClick();
    EXPECT_EQ(w->chart(1)->referenceCount(), 0);
    EXPECT_EQ(w->chart(1)->legendTitles().size(), 2);
    EXPECT_EQ(w->statusBar()->panelText(6), "");

    const QString csv = shell.project + "out.csv";
    dialogs.answerSaveFile(csv);
    w->exportCsvClick();
    const QStringList lines = QString::fromUtf8(TextFile::readBytes(csv)).split("\r\n");
    // Charts 1 and 2 of a new window both show "var1" and "var2".
    EXPECT_TRUE(lines[0].startsWith("time,var1 (1),var2 (1),var1 (2),var2 (2)"))
        << lines[0].toStdString();
    EXPECT_EQ(lines.size(), 202);
    const QString png = shell.project + "charts.png";
    dialogs.answerSaveFile(png);
    w->exportPictureClick();
    EXPECT_TRUE(TextFile::readBytes(png).startsWith("\x89PNG"));
}

} // namespace
