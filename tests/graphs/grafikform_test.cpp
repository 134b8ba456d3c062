// The graphic window offscreen, against the in-process simulator where it records.
#include "graphs/tgrafikform.h"

#include "../catalogs/qtprinters.h"
#include "comm/kestro.h"
#include "common/dragsource.h"
#include "common/scripteddialogs.h"
#include "common/textfile.h"
#include "graphs/chart.h"
#include "graphs/graphfile.h"
#include "graphs/measurepanel.h"
#include "graphs/tgrafikinitform.h"
#include "sim/ptysim.h"
#include "tests/testshell.h"
#include "values/units.h"

#include "common/panelstatusbar.h"
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The settings dialog's run: the variable list's row "trig" (00106) dropped
// into name box n, then "Start and close".
std::function<void(Tgrafikinitform&)> dropTrigAndStart(int n) {
    return [n](Tgrafikinitform& d) {
        d.show();
        d.nameBoxDragDrop(n, DragSource{"varlistform", "StringGrid", {"7", "00106", "trig"}});
        d.Button6Click();
    };
}

class GrafikformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        shell.start = dir.path() + "/";
        shell.project = shell.start;
        shell.windowMenu = {"Graphic 1", "Graphic 1"};
    }

    std::unique_ptr<Tgrafikform> make(const QString& name = "grafik1") {
        auto w = std::make_unique<Tgrafikform>(shell, &owner);
        w->setObjectName(name);
        w->setWindowTitle("Graphic 1");
        w->setWindowFolder(shell.project);
        w->resize(700, 640);
        return w;
    }

    // Bytes as the window contents file holds them.
    QByteArray contents(const QString& name = "grafik1") {
        return TextFile::readBytes(shell.project + name + ".txt");
    }

    QTemporaryDir dir;
    TestShell shell;
    ScriptedDialogs dialogs;
    QWidget owner;
};

TEST_F(GrafikformTest, NewWindowShowsTwoChartsOfRampsWithItsElements) {
    auto w = make();
    w->show();
    EXPECT_TRUE(w->chart(1)->isVisible());
    EXPECT_TRUE(w->chart(2)->isVisible());
    EXPECT_FALSE(w->chart(3)->isVisible());
    EXPECT_FALSE(w->chart(4)->isVisible());
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(w->chart(k)->objectName(), QString("Chart%1").arg(k));
        EXPECT_EQ(w->chart(k)->accessibleName(), QString("Chart%1").arg(k));
    }
    // Chart 1: "var1" and "var2", cut and padded to 12 characters.
    EXPECT_TRUE(w->chart(1)->curveActive(0));
    EXPECT_TRUE(w->chart(1)->curveActive(1));
    EXPECT_FALSE(w->chart(1)->curveActive(2));
    EXPECT_EQ(w->chart(1)->curveTitle(0), "var1        ");
    EXPECT_EQ(w->chart(1)->valueAxisTitle(), "integer");
    EXPECT_EQ(w->chart(1)->timeAxisTitle(), "time");
    // Stacked in the chart area, half each.
    EXPECT_EQ(w->chart(1)->y(), 0);
    EXPECT_EQ(w->chart(2)->y(), w->chart(1)->height());
    EXPECT_EQ(w->chart(1)->width(), w->width() - 2);
    // Ramps of rows 0..3 in chart 2: its range is that of row 3 (0..0.4 x 199)
    // with the 2% margin.
    EXPECT_NEAR(w->chart(2)->valueMax(), 79.6 * 1.02, 1e-9);

    const auto panels = w->statusBar()->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* l : panels)
        texts << l->text();
    // The settings in force: a new window has time base and trigger level 0.
    EXPECT_EQ(texts.mid(0, 7), (QStringList{"time base = 0", "trigger mode = automatic",
                                            "trigger edge = rising edge", "trigger level = 0",
                                            "scaling value = 32768", "", ""}));
    // Whole texts in panels of their fixed widths; the last one takes the rest.
    const int widths[] = {80, 150, 170, 130, 140, 105};
    int left = 0;
    for (int i = 0; i < 6; ++i) {
        QLabel* panel = panels[i];
        EXPECT_EQ(panel->geometry(), QRect(left, 0, widths[i], w->statusBar()->height()));
        EXPECT_LE(QFontMetricsF(panel->font()).horizontalAdvance(panel->text()),
                  panel->contentsRect().width())
            << panel->text().toStdString();
        EXPECT_GE(panel->font().pixelSize(), 9) << panel->text().toStdString();
        left += widths[i];
    }
    EXPECT_EQ(panels[6]->geometry().left(), left);
    EXPECT_EQ(panels[6]->width(), std::max(0, w->statusBar()->width() - left));
    EXPECT_EQ(w->startItem()->text(), "&Start");
    EXPECT_FALSE(w->action("GraphikdatenausDateilesen")->isVisible());
    EXPECT_TRUE(w->action("breite1")->isChecked());
}

TEST_F(GrafikformTest, ValueAxisLabelsFollowTheDecimalOrTheHexadecimalRule) {
    auto w = make();
    w->show();
    // Show resets the hexadecimal flags; set after it, as the settings do.
    w->settings().zuord.hexenable[1] = true;
    // Chart 1 plots rows 0 and 1: up to 1393, a range of about 1449 and an
    // increment of about 290, so steps of 100.
    for (int i = 0; i < 200; ++i)
        w->samples().rows[0][i] = 7 * i;
    w->plotgraphic();
    QStringList hundreds;
    for (int v = 0; v <= 1400; v += 100)
        hundreds << QLocale(QLocale::German).toString(v);
    EXPECT_EQ(w->chart(1)->valueAxisLabels(), hundreds);
    // Chart 2 plots rows 0 to 3 raw: up to 1393, an increment of about 290,
    // so multiples of 512.
    EXPECT_EQ(w->chart(2)->valueAxisLabels(), (QStringList{"0000h", "0200h", "0400h"}));

    // Showing the window again keeps the flag.
    w->hide();
    w->show();
    w->chart(2)->replot();
    EXPECT_EQ(w->chart(2)->valueAxisLabels(), (QStringList{"0000h", "0200h", "0400h"}));
    // The rules read the flag at each drawing: cleared, the next drawing of the
    // same curves labels chart 2 in decimal, and puts back the program's cursor.
    w->settings().zuord.hexenable[1] = false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    w->chart(2)->replot();
    EXPECT_EQ(w->chart(2)->valueAxisLabels(), hundreds);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(GrafikformTest, APlotDrawsEachShownChartOnce) {
    auto w = make();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QCoreApplication::processEvents();
    // Chart 3 comes out of hiding and all three get new places and sizes.
    w->settings().zuord.koordenable = {true, true, true, false};
    std::vector<std::unique_ptr<QSignalSpy>> draws;
    for (int k = 1; k <= 4; ++k)
        draws.push_back(std::make_unique<QSignalSpy>(w->chart(k), &Chart::afterDraw));
    w->plotgraphic();
    QTest::qWait(50);
    EXPECT_EQ(draws[0]->count(), 1);
    EXPECT_EQ(draws[1]->count(), 1);
    EXPECT_EQ(draws[2]->count(), 1);
    EXPECT_EQ(draws[3]->count(), 0);
    EXPECT_EQ(w->chart(3)->height(), w->chart(1)->height());
}

TEST_F(GrafikformTest, CloseWritesTheContentsFileAndANewWindowReadsIt) {
    {
        auto w = make();
        w->show();
        w->settings().zuord.varname[0] = "speed";
        w->settings().zuord.koordenable = {false, false, true, false};
        w->settings().zuord.hexenable[3] = true;
        w->settings().zuord.gnormierung[8] = 1000;
        w->settings().vartyp = {2, 2, 3, 1};
        w->action("breite4")->trigger();
        w->action("legendeunten")->trigger();
        ASSERT_TRUE(w->close());
    }
    const QByteArray file = contents();
    EXPECT_TRUE(file.startsWith("koordenable1=0\r\nkoordenable2=0\r\nkoordenable3=1\r\n"));
    EXPECT_TRUE(file.contains("\r\nhexenable4=1\r\n"));
    EXPECT_TRUE(file.contains("\r\ngnormierung9=1000\r\n"));
    EXPECT_TRUE(file.contains("\r\nLegendePosition=0\r\n"));
    EXPECT_TRUE(file.endsWith("breite4=-1\r\nbreite5=0\r\n"));

    auto w = make();
    w->show();
    EXPECT_EQ(w->settings().zuord.varname[0], "speed");
    EXPECT_EQ(w->settings().vartyp, (std::array<int32_t, 4>{2, 2, 3, 1}));
    EXPECT_FALSE(w->chart(1)->isVisible());
    EXPECT_TRUE(w->chart(3)->isVisible());
    EXPECT_EQ(w->chart(3)->valueAxisTitle(), "float standardized");
    EXPECT_EQ(w->chart(3)->lineWidth(), 4);
    EXPECT_TRUE(w->action("legendeunten")->isChecked());
    EXPECT_FALSE(w->viewOptions().legendRight);
    EXPECT_EQ(w->chart(3)->legendSide(), Chart::LegendSide::Bottom);

    // Close, show, close: the settings stay in force and the file stays as it was.
    ASSERT_TRUE(w->close());
    w->show();
    EXPECT_TRUE(w->settings().zuord.hexenable[3]);
    EXPECT_EQ(w->settings().zuord.gnormierung[8], 1000.0);
    EXPECT_FALSE(w->viewOptions().legendRight);
    ASSERT_TRUE(w->close());
    EXPECT_EQ(contents(), file);

    // Later shows do not read the file again.
    w->show();
    w->settings().zuord.varname[0] = "changed";
    w->hide();
    w->show();
    EXPECT_EQ(w->settings().zuord.varname[0], "changed");
}

TEST_F(GrafikformTest, AShowAfterACloseKeepsTheRecording) {
    auto w = make();
    w->show();
    // What a recording leaves in the channel rows.
    for (int i = 0; i < 200; ++i) {
        w->samples().rows[0][i] = 1000 + i;
        w->samples().rows[1][i] = 2000 + i;
        w->samples().rows[2][i] = 3000 + i;
    }
    w->plotgraphic();
    ASSERT_TRUE(w->close());
    w->show();

    w->action("grafikzeichnen")->trigger();
    double lo = 0, hi = 0;
    ASSERT_TRUE(w->chart(1)->valueExtent(lo, hi));
    EXPECT_EQ(lo, 1000.0);
    EXPECT_EQ(hi, 2199.0);
    const QString path = shell.project + "x.gda";
    dialogs.answerSaveFile(path);
    w->action("GraphikdateninDateiabspeichern")->trigger();
    const QStringList lines = TextFile::readLines(path);
    ASSERT_EQ(lines.size(), 211);
    EXPECT_EQ(lines[11], "1000\t2000\t3000\t");
    EXPECT_EQ(lines[210], "1199\t2199\t3199\t");
}

QStringList panelTexts(Tgrafikform& w) {
    QStringList texts;
    for (int i = 0; i < 5; ++i)
        texts << w.statusBar()->panelText(i);
    return texts;
}

TEST_F(GrafikformTest, TheStatusBarStatesTheSettingsInForce) {
    Tgrafikinitform dialog(shell);
    shell.graphDialog = &dialog;
    auto w = make();
    w->show();
    EXPECT_EQ(panelTexts(*w), (QStringList{"time base = 0", "trigger mode = automatic",
                                           "trigger edge = rising edge", "trigger level = 0",
                                           "scaling value = 32768"}));

    // Time base, trigger mode, edge and level from the settings dialog.
    auto choose = [&](const QString& timeBase, const QString& level, bool start) {
        return [&, timeBase, level, start](Tgrafikinitform& d) {
            d.show();
            auto* combo = d.findChild<QComboBox*>("ComboBox1");
            combo->setCurrentIndex(combo->findText(timeBase));
            d.findChild<QRadioButton*>("RadioGroup1Manual")->setChecked(true);
            d.findChild<QRadioButton*>("RadioGroup2Falling")->setChecked(true);
            d.findChild<QLineEdit*>("Edit1")->setText(level);
            start ? d.Button6Click() : d.Button5Click();
        };
    };
    dialog.runModal = choose("1", "-5", false);
    w->grafikinitclick();
    EXPECT_EQ(panelTexts(*w),
              (QStringList{"time base = 1", "trigger mode = manual", "trigger edge = falling edge",
                           "trigger level = -5", "scaling value = 32768"}));

    // "Start and close" without a connection plots nothing; the bar follows all the same.
    dialog.runModal = choose("300", "1234", true);
    w->grafikinitclick();
    EXPECT_EQ(dialogs.lastText(), "Sio not opened");
    EXPECT_EQ(w->statusBar()->panelText(0), "time base = 300");
    EXPECT_EQ(w->statusBar()->panelText(3), "trigger level = 1234");

    // The scaling value is the trigger variable's, from a settings file.
    const QString path = shell.project + "s.gfk";
    TextFile::writeLines(path, {"gnormierung4=1234,5"});
    dialogs.answerOpenFile(path);
    w->action("open")->trigger();
    EXPECT_EQ(w->statusBar()->panelText(4), "scaling value = 1234,5");
}

// "Close project" (and New or Open project) destroys the windows from
// inside the open dialog's modal loop.
TEST_F(GrafikformTest, DestroyingTheWindowClosesItsOpenSettingsDialog) {
    auto* dialog = new Tgrafikinitform(shell);
    const QPointer<Tgrafikinitform> alive(dialog);
    shell.graphDialog = dialog;
    QPointer<Tgrafikform> window(make().release());
    window->show();
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        EXPECT_TRUE(dialog->isVisible());
        delete window.data();
    });
    window->grafikinitclick();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(window.isNull());
    ASSERT_FALSE(alive.isNull()) << "the shared dialog went with the window";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), nullptr);

    // It serves the next window.
    auto next = make("grafik2");
    next->show();
    dialog->runModal = [](Tgrafikinitform& d) {
        d.show();
        d.Button7Click();
    };
    next->grafikinitclick();
    EXPECT_EQ(next->settings().timeBase, 1);
    delete dialog;
}

// Closing the project closes every window and stores it; an open settings
// dialog closes first without applying anything.
TEST_F(GrafikformTest, ClosingByTheProjectCancelsTheOpenSettingsDialog) {
    Tgrafikinitform dialog(shell);
    shell.graphDialog = &dialog;
    auto w = make();
    w->show();
    QTimer::singleShot(0, [&] {
        dialog.nameBox(1)->setText("edited");
        w->closeAndStore();
        // Where the dialog stayed open, the user closes it.
        QTimer::singleShot(200, &dialog, [&] { dialog.close(); });
    });
    w->grafikinitclick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_EQ(w->settings().zuord.varname[0], "var1");
    EXPECT_EQ(w->settings().timeBase, 0);
    EXPECT_TRUE(contents().contains("\r\nvarname1=var1\r\n"));
}

TEST_F(GrafikformTest, AWindowThatCannotWriteItsFileStaysOpen) {
    auto w = make();
    w->setWindowFolder(dir.path() + "/missing/");
    w->show();
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_F(GrafikformTest, MenuCommands) {
    auto w = make();
    w->show();
    // Start without a port.
    w->startItem()->trigger();
    EXPECT_EQ(dialogs.lastText(), "Sio not opened");
    EXPECT_FALSE(w->timer1()->isActive());
    EXPECT_EQ(w->settings().timeBase, 0);

    // The legend toggle.
    QAction* legentf = w->action("legentf");
    EXPECT_EQ(legentf->text(), "Caption in grafic delete");
    legentf->trigger();
    EXPECT_EQ(legentf->text(), "display caption");
    EXPECT_FALSE(w->chart(1)->legendVisible());
    EXPECT_FALSE(w->action("legenderechts")->isVisible());
    legentf->trigger();
    EXPECT_EQ(legentf->text(), "delete caption");
    EXPECT_TRUE(w->chart(2)->legendVisible());

    w->action("legendeoptimal")->trigger();
    EXPECT_EQ(w->chart(1)->curveTitle(0), "var1");
    w->action("breite3")->trigger();
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(w->chart(k)->lineWidth(), 3);
    EXPECT_FALSE(w->action("breite1")->isChecked());

    w->action("GraphikdatenausDateilesen")->trigger();
    EXPECT_EQ(dialogs.lastText(), "not function");

    // Focus writes the project key.
    w->activate();
    EXPECT_EQ(shell.keys.valueOr("focus"), "grafik1");
    EXPECT_GT(shell.modified, 0);

    // "Delete window" answered No, then Yes: the first of two entries goes.
    w->action("ObjektClear")->trigger();
    EXPECT_EQ(shell.windowMenu.size(), 2);
    dialogs.answerYesNo(true);
    QPointer<Tgrafikform> alive(w.release());
    alive->action("ObjektClear")->trigger();
    EXPECT_EQ(shell.windowMenu, QStringList{"Graphic 1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
    EXPECT_FALSE(QFile::exists(shell.project + "grafik1.txt"));
}

TEST_F(GrafikformTest, StartAndCloseWithoutAConnectionTakesTheSettingsAndSaysSo) {
    Tgrafikinitform dialog(shell);
    shell.graphDialog = &dialog;
    auto w = make();
    w->show();
    dialog.runModal = dropTrigAndStart(1);
    w->grafikinitclick();
    EXPECT_EQ(w->settings().zuord.varname[0], "trig");
    EXPECT_EQ(w->settings().timeBase, 1) << "no time base chosen";
    EXPECT_EQ(dialogs.lastText(), "Sio not opened");
    EXPECT_FALSE(w->timer1()->isActive());
    EXPECT_EQ(w->startItem()->text(), "&Start");
}

TEST_F(GrafikformTest, ValueLabelShowsThePointForFiveSeconds) {
    auto w = make();
    w->show();
    w->settings().zuord.hexenable[1] = true;
    w->ChartClickSeries(1, 0, 19900, -1, QPoint(10, 20));
    w->ChartClickSeries(2, 0, 3.14159, 1024.5, QPoint(10, 20));
    const auto markers = w->findChildren<QLabel*>("TMarker");
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers[0]->text(), "t : 19900  Y : -1");
    EXPECT_EQ(markers[1]->text(), "t : 3,1416  Y : 0400h");
    EXPECT_EQ(markers[1]->pos(), w->chart(2)->mapTo(w.get(), QPoint(10, 20)));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w->findChildren<QLabel*>("TMarker").isEmpty(); }, 7000));
}

TEST_F(GrafikformTest, GraphDataExportWithTheOverwriteQuestion) {
    auto w = make();
    w->show();
    shell.plug = 0x00BE;
    w->settings().channelAddress = {0x100, 0x102, 0x104, 0x106};
    w->settings().vartyp = {0, 1, 2, 3};
    const QString path = shell.project + "x.gda";
    dialogs.answerSaveFile(path);
    w->action("GraphikdateninDateiabspeichern")->trigger();

    const QByteArray expected = TextFile::readBytes(ZORL_GRAPHS_FIXTURES "/newwindow.gda")
                                    .replace("@PATH@", path.toLatin1());
    EXPECT_EQ(TextFile::readBytes(path), expected);
    EXPECT_EQ(dialogs.shown().last().filter, "*.gda|*.gda");
    EXPECT_EQ(dialogs.shown().last().initialFolder, shell.project);

    // An existing file: No keeps it, Yes replaces it.
    TextFile::writeLines(path, {"old"});
    dialogs.answerSaveFile(path);
    dialogs.answerYesNo(false);
    w->action("GraphikdateninDateiabspeichern")->trigger();
    EXPECT_EQ(dialogs.lastText(), "Datei exists -\nDatei overwrite?");
    EXPECT_EQ(dialogs.shown().last().boxTitle, "Warnung");
    EXPECT_EQ(TextFile::readBytes(path), "old\r\n");
    dialogs.answerSaveFile(path);
    dialogs.answerYesNo(true);
    w->action("GraphikdateninDateiabspeichern")->trigger();
    EXPECT_EQ(TextFile::readBytes(path), expected);
}

// Engineering mode with units.txt: a chart whose curves all convert as
// their entries say is titled with their unit, time runs in seconds, and a
// saved file keeps the sample period.
TEST_F(GrafikformTest, UnitsTitleTheChartsAndTimeRunsInSeconds) {
    struct Case {
        bool engineering;
        QString var2; // var2's unit entry; empty: no units.txt
        QString title;
        QString time;
    };
    const Case cases[] = {
        {true, "var2=N;3000;rpm", "var1, var2 [rpm]", "time [s]"},
        {true, "var2=N;3000;A", "float standardized", "time [s]"},   // units differ
        {true, "var2=N;1000;rpm", "float standardized", "time [s]"}, // scaled otherwise
        {false, "var2=N;3000;rpm", "float standardized", "time"},
        {true, "", "float standardized", "time"},
    };
    for (const Case& c : cases) {
        shell.engineeringMode = c.engineering;
        QFile::remove(shell.project + "units.txt");
        if (!c.var2.isEmpty())
            Units::Table::parseLines({"@sample_period_us=1000", "var1=N;3000;rpm", c.var2})
                .save(shell.project);
        auto w = make();
        w->show();
        w->settings().vartyp[0] = 3;
        w->settings().zuord.gnormierung[0] = 3000;
        w->settings().zuord.gnormierung[1] = 3000;
        w->settings().timeBase = 10; // 199 x 10 ms
        w->plotgraphic();
        EXPECT_EQ(w->chart(1)->valueAxisTitle(), c.title) << c.var2.toStdString();
        EXPECT_EQ(w->chart(2)->valueAxisTitle(), "integer");
        EXPECT_EQ(w->chart(1)->timeAxisTitle(), c.time);
        const bool units = c.engineering && !c.var2.isEmpty();
        EXPECT_NEAR(w->chart(1)->timeMax(), units ? 1.99 : 1990, 1e-9);
        if (!units)
            continue;
        EXPECT_EQ(w->measurePanel()->curves().front().name, "var1 [rpm]");
        const QString path = shell.project + "u.gda";
        QFile::remove(path);
        dialogs.answerSaveFile(path);
        w->action("GraphikdateninDateiabspeichern")->trigger();
        EXPECT_EQ(GraphFile::loadData(path).samplePeriodUs, 1000);
    }
}

TEST_F(GrafikformTest, SettingsFilesThroughTheFileMenu) {
    auto w = make();
    w->show();
    w->settings().zuord.varname[7] = "trigger";
    const QString path = shell.project + "s.gfk";
    dialogs.answerSaveFile(path);
    w->action("saveas")->trigger();
    EXPECT_EQ(dialogs.shown().last().filter, "*.gfk|*.gfk");
    EXPECT_EQ(TextFile::readLines(path).size(), 83);

    w->settings().zuord.varname[7] = "other";
    dialogs.answerOpenFile(shell.project + "none.gfk"); // missing: nothing happens
    w->action("open")->trigger();
    EXPECT_EQ(w->settings().zuord.varname[7], "other");
    dialogs.answerOpenFile(path);
    w->action("open")->trigger();
    EXPECT_EQ(w->settings().zuord.varname[7], "trigger");
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

class GrafikformSimTest : public GrafikformTest {
  protected:
    void SetUp() override {
        GrafikformTest::SetUp();
        handle = kestro_init(sim.path().c_str(), 115200);
        ASSERT_GT(handle, 0);
        shell.handle = handle;
        for (int i = 0; i < 5 && kestro_synchronisation(handle) != KESTRO_OK; ++i) {
        }
        sim.withController([](ctrlsim::Controller& c) {
            c.setWord(0x0100, 0xFFFF);
            c.setWord(0x0102, 0x8000);
            c.setWord(0x0104, 0x4000);
        });
        shell.catalogLines = {"ch1=00100;1", "ch2=000F0;1", "trig=00106;1"};
        shell.spez = {{"CH3", "104"}};
        sim.clearLog();
    }
    void TearDown() override { kestro_close(handle); }

    // Names the recorded variables: ch2 through an index, ch3 from the
    // special function register list.
    std::unique_ptr<Tgrafikform> recordingWindow() {
        auto w = make();
        w->show();
        TZuord& z = w->settings().zuord;
        for (int k = 0; k < 4; ++k) {
            z.varname[k * 4 + 0] = "ch1";
            z.varname[k * 4 + 1] = "ch2[$12]";
            z.varname[k * 4 + 2] = "CH3";
            z.varname[k * 4 + 3] = "trig";
        }
        z.varitemindex = {0, 1, 2, 5, 0, 1, 2, 5, 0, 1, 2, 5, 0, 1, 2, 5};
        z.koordenable = {true, true, true, false};
        w->settings().vartyp = {0, 1, 2, 0};
        w->settings().timeBase = 2;
        w->settings().triggerFlags = GraphSettings::kManualMode;
        w->settings().triggerLevel = 0x1234;
        w->ResolveChannels();
        return w;
    }

    bool waitForCaption(Tgrafikform& w, const QString& caption) {
        return QTest::qWaitFor([&] { return w.startItem()->text() == caption; }, 8000);
    }

    static std::pair<double, double> extent(Chart* c) {
        double lo = 0, hi = 0;
        c->valueExtent(lo, hi);
        return {lo, hi};
    }

    ctrlsim::PtySimulator sim;
    int32_t handle = 0;
};

TEST_F(GrafikformSimTest, RecordingSendsTheResolvedSettingsAndPlotsConvertedSamples) {
    auto w = recordingWindow();
    EXPECT_EQ(w->settings().channelAddress, (std::array<uint16_t, 4>{0x100, 0x102, 0x104, 0x106}));
    // Automatic mode for the simulator, so it records at once.
    w->settings().triggerFlags = 0;
    w->startItem()->trigger();
    EXPECT_EQ(w->startItem()->text(), "Grafic started");
    EXPECT_TRUE(w->timer1()->isActive());
    const Bytes log = sim.log();
    ASSERT_GE(log.size(), 19u);
    EXPECT_EQ(Bytes(log.begin(), log.begin() + 19),
              (Bytes{0x0B, 0x00, 0x02, 0x00, 0x00, 0x12, 0x34, 0x02, 0x01, 0x06, //
                     0x03, 0x01, 0x00, 0x04, 0x01, 0x02, 0x05, 0x01, 0x04}));

    ASSERT_TRUE(waitForCaption(*w, "Start"));
    EXPECT_FALSE(w->timer1()->isActive());
    EXPECT_EQ(w->samples().rows[0][199], 65535.0);
    EXPECT_EQ(w->samples().rows[2][0], 16384.0);
    // Chart 1 "D": -1, -32768 and 16384; chart 2 "U"; chart 3 "F".
    EXPECT_EQ(extent(w->chart(1)), (std::pair{-32768.0, 16384.0}));
    EXPECT_EQ(extent(w->chart(2)), (std::pair{16384.0, 65535.0}));
    EXPECT_EQ(extent(w->chart(3)), (std::pair{-1.0, 0.5}));
    EXPECT_EQ(w->chart(3)->valueAxisTitle(), "float point");
    EXPECT_EQ(w->chart(1)->timeMax(), 398.0);
}

// A name that neither list knows records address 0, a flat line that looks
// like a signal; the start says so and records all the same.
TEST_F(GrafikformSimTest, AStartWithANameNoListKnowsSaysAddressZeroIsRecorded) {
    auto w = recordingWindow();
    w->startItem()->trigger();
    w->timer1()->stop();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "every name resolves";

    w->settings().zuord.varname[1] = "ramp";
    w->settings().zuord.varname[3] = "ramp";
    w->ResolveChannels();
    EXPECT_EQ(w->settings().channelAddress, (std::array<uint16_t, 4>{0x100, 0, 0x104, 0}));
    w->settings().triggerFlags = 0;
    w->startItem()->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"unknown variable ramp - address 0 is recorded"});
    EXPECT_EQ(w->startItem()->text(), "Grafic started");
    EXPECT_TRUE(waitForCaption(*w, "Start"));
}

TEST_F(GrafikformSimTest, AReadFailingOnceStillPlotsTwiceLeavesTheCurves) {
    auto w = recordingWindow();
    w->settings().triggerFlags = 0;
    const auto before = extent(w->chart(1));

    // Starts a run, waits for the samples and ticks by hand with the read's
    // first byte echoed wrong. On a loaded machine a ready query or the
    // second read can miss a byte time too; such a run is started again.
    auto startWithFailingRead = [&] {
        for (int attempt = 0; attempt < 3; ++attempt) {
            w->action("grafikstart")->trigger();
            w->timer1()->stop();
            for (int i = 0; i < 300; ++i) {
                uint8_t ready = 0;
                if (kestro_graphik_bereit(handle, &ready) == KESTRO_OK && ready == 0xFD)
                    break;
                QTest::qWait(10);
            }
            sim.wrongEcho(2);
            w->Timer1event();
            if (w->recording().state() == 2)
                return true;
            sim.clearFaults();
        }
        return false;
    };

    // Twice.
    ASSERT_TRUE(startWithFailingRead());
    EXPECT_EQ(w->startItem()->text(), "Grafics data transfer");
    EXPECT_TRUE(w->recording().running());
    sim.wrongEcho(0);
    w->Timer1event();
    EXPECT_FALSE(w->recording().running());
    EXPECT_FALSE(w->timer1()->isActive());
    // Given up: the menu-bar item offers the next start again.
    EXPECT_EQ(w->startItem()->text(), "Start");
    EXPECT_EQ(extent(w->chart(1)), before);

    // Once: the second read plots.
    const std::pair recorded{-32768.0, 16384.0};
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(startWithFailingRead());
        w->Timer1event();
        if (extent(w->chart(1)) == recorded)
            break;
    }
    EXPECT_EQ(w->startItem()->text(), "Start");
    EXPECT_EQ(extent(w->chart(1)), recorded);
}

// "Grafic started" could stay for minutes with no way out.
TEST_F(GrafikformSimTest, EngineeringModeCancelsARecordingThatWaitsForItsTrigger) {
    shell.engineeringMode = true;
    // Manual mode: trig (0) never reaches the level 0x1234.
    auto w = recordingWindow();
    const auto before = extent(w->chart(1));
    w->startItem()->trigger();
    EXPECT_EQ(w->startItem()->text(), "Cancel");
    QTest::qWait(60);
    EXPECT_TRUE(w->recording().running());
    EXPECT_EQ(w->recording().state(), 0);
    EXPECT_EQ(w->startItem()->text(), "Cancel");
    sim.clearLog();
    w->startItem()->trigger();
    EXPECT_EQ(w->startItem()->text(), "Start");
    EXPECT_FALSE(w->timer1()->isActive());
    EXPECT_FALSE(w->recording().running());
    QTest::qWait(30);
    EXPECT_TRUE(sim.log().empty()); // no more ready queries
    EXPECT_EQ(extent(w->chart(1)), before);
    EXPECT_DOUBLE_EQ(w->samples().rows[0][10], 1.0); // the ramps stay

    // "Start" starts again, and a recording that arrives plots as ever.
    w->settings().triggerFlags = 0;
    w->startItem()->trigger();
    EXPECT_TRUE(w->timer1()->isActive());
    ASSERT_TRUE(waitForCaption(*w, "Start"));
    EXPECT_EQ(w->samples().rows[0][199], 65535.0);
}

TEST_F(GrafikformSimTest, OutsideEngineeringModeTheItemRestartsTheWait) {
    auto w = recordingWindow();
    w->startItem()->trigger();
    EXPECT_EQ(w->startItem()->text(), "Grafic started");
    sim.clearLog();
    w->startItem()->trigger();
    EXPECT_EQ(w->startItem()->text(), "Grafic started");
    EXPECT_TRUE(w->timer1()->isActive());
    const Bytes log = sim.log();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0], 0x0B); // the trigger settings sent again
}

// A new name in the settings dialog was drawn over the old samples.
TEST_F(GrafikformSimTest, OldSamplesKeepTheNamesAndTimeBaseTheyWereRecordedUnder) {
    Tgrafikinitform dialog(shell);
    shell.graphDialog = &dialog;
    auto w = recordingWindow();
    w->settings().triggerFlags = 0;
    w->startItem()->trigger();
    ASSERT_TRUE(waitForCaption(*w, "Start"));
    EXPECT_EQ(w->chart(1)->curveTitle(0).trimmed(), "ch1");
    // trig becomes channel 1 and the time base 10; the dialog plots.
    dialog.runModal = [](Tgrafikinitform& d) {
        d.show();
        d.nameBoxDragDrop(1, DragSource{"varlistform", "StringGrid", {"7", "00106", "trig"}});
        auto* timeBase = d.findChild<QComboBox*>("ComboBox1");
        timeBase->setCurrentIndex(timeBase->findText("10"));
        d.Button5Click();
    };
    w->grafikinitclick();
    EXPECT_EQ(w->settings().zuord.varname[0], "trig");
    EXPECT_EQ(w->settings().timeBase, 10);
    for (int k : {1, 2, 3})
        EXPECT_EQ(w->chart(k)->curveTitle(0).trimmed(), "ch1") << k;
    EXPECT_EQ(w->chart(1)->timeMax(), 398.0);
    EXPECT_EQ(w->measurePanel(), nullptr);
    // The export describes the samples as they were recorded.
    const QString gda = dir.filePath("old.gda");
    dialogs.answerSaveFile(gda);
    w->GraphikdateninDateiabspeichernClick();
    const QStringList lines = TextFile::readLines(gda);
    ASSERT_GT(lines.size(), 7);
    EXPECT_EQ(lines[2], "Zeitbasis = 2");
    EXPECT_EQ(lines[6], "0100\tch1\t32768\t");

    // The next recording is drawn under the new settings.
    w->startItem()->trigger();
    ASSERT_TRUE(waitForCaption(*w, "Start"));
    EXPECT_EQ(w->chart(1)->curveTitle(0).trimmed(), "trig");
    EXPECT_EQ(w->chart(1)->timeMax(), 1990.0);
}

TEST_F(GrafikformSimTest, SettingsDialogStartsTheRecordingItConfigured) {
    Tgrafikinitform dialog(shell);
    shell.graphDialog = &dialog;
    sim.withController([](ctrlsim::Controller& c) { c.setWord(0x0106, 0x2000); });
    auto w = recordingWindow();
    w->settings().channelAddress = {};
    w->settings().triggerFlags = 0; // automatic: the simulator records at once
    // A variable dragged from the variable list becomes channel 3.
    dialog.runModal = dropTrigAndStart(3);
    w->grafikinitclick();
    EXPECT_EQ(w->settings().zuord.varname[2], "trig");
    EXPECT_EQ(w->settings().zuord.varname[14], "trig");
    // Resolved again after the dialog; the dialog's "Time base" had 2.
    EXPECT_EQ(w->settings().channelAddress, (std::array<uint16_t, 4>{0x100, 0x102, 0x106, 0x106}));
    EXPECT_EQ(w->settings().timeBase, 2);
    EXPECT_EQ(w->startItem()->text(), "Grafic started");
    EXPECT_TRUE(w->timer1()->isActive());
    ASSERT_TRUE(waitForCaption(*w, "Start"));
    EXPECT_EQ(w->samples().rows[2][0], 8192.0);
    // Chart 3 ("F") shows the new channel 3 (0x2000 / 32768) beside channels 1 and 2.
    EXPECT_EQ(extent(w->chart(3)), (std::pair{-1.0, 0.25}));
}

} // namespace
