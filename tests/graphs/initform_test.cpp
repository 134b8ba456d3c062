// The graph settings dialog on the offscreen platform: the exchange with a
// graphic window, its buttons and the drops from the three lists.
#include "graphs/tgrafikinitform.h"

#include "../catalogs/qtprinters.h"
#include "../testshell.h"
#include "catalogs/tspezvarlistform.h"
#include "catalogs/tvarlistform.h"
#include "catalogs/tzuvarlistform.h"
#include "catalogs/valuelisteditor.h"
#include "common/dragsource.h"
#include "common/scripteddialogs.h"
#include "common/stringgrid.h"
#include "values/units.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a new graphic window holds after its first show.
GraphSettings freshWindow() {
    // Slots are laid out chart by chart, so slot k * 4 + j is variable j + 1 of chart k + 1. For
    // example, slot 13 is variable 2 of chart 4, which is where name box 2 lands in the closing
    // test.
    GraphSettings s;
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 4; ++j) {
            s.zuord.varname[k * 4 + j] = QString("var%1").arg(j + 1);
            // Chart 1 holds {0, 1, 4, 5} where every other chart holds each slot's own position.
            // The 4 in slot 2 matches no position, and the dialog answers that by leaving
            // CheckBox13 as it was, which the slot test relies on.
            s.zuord.varitemindex[k * 4 + j] = k == 0 ? std::array{0, 1, 4, 5}[j] : j;
        }
    }
    // One visibility flag per chart; they set CheckBox1 to CheckBox4, as the first exchange test
    // reads back.
    s.zuord.koordenable = {true, true, false, false};
    return s;
}

// Fixture with one dialog for the whole test, so widget state such as a check box carries from one
// exchange to the next within a test; ASlotOutsideItsPositionKeepsTheBoxAsItWas depends on that.
class InitFormTest : public ::testing::Test {
  protected:
    // Looks a child up by type and object name. A miss records a non-fatal failure naming the
    // child and returns null, so the test goes on to report further mismatches.
    template <class W> W* find(const char* name) {
        W* w = dialog.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The dialog's widgets carry numbered names, so box(13) finds the child called CheckBox13;
    // combo and button build their names the same way.
    QCheckBox* box(int n) { return find<QCheckBox>(qPrintable(QString("CheckBox%1").arg(n))); }
    QComboBox* combo(int n) { return find<QComboBox>(qPrintable(QString("ComboBox%1").arg(n))); }
    QPushButton* button(int n) { return find<QPushButton>(qPrintable(QString("Button%1").arg(n))); }
    // Unlike find, no expectation is recorded here, so a test can check for null itself, as the
    // element test does with ASSERT before using Beenden1.
    QAction* action(const char* name) { return dialog.findChild<QAction*>(name); }

    // One exchange: act runs while the dialog is open, then close() closes it.
    void exchange(GraphSettings& s, const std::function<void()>& act,
                  const std::function<void()>& close, int32_t handle = 0) {
        // Cleared per exchange so a test sees only the callbacks of the latest close, in their
        // order.
        calls.clear();
        // Replaces the dialog's modal run with a synchronous script: no event loop spins, and act
        // and close run inside dialog.exchange while the references they capture are alive.
        // Modality and parent are read right after show so a test body can check them while the
        // dialog is open.
        dialog.runModal = [&](Tgrafikinitform& d) {
            d.show();
            seenModality = d.windowModality();
            seenParent = d.parentWidget();
            act();
            close();
            // Each way of closing must hide the dialog before exchange goes on to store the
            // settings and call back.
            EXPECT_FALSE(d.isVisible());
        };
        // The three callbacks only log their names, passed in the order resolve, plot, start; the
        // handle goes through unchanged and decides whether resolve is called.
        dialog.exchange(
            &window, s, handle, [&] { calls << "resolve"; }, [&] { calls << "plot"; },
            [&] { calls << "start"; });
    }

    ScriptedDialogs dialogs; // no message box may block a test
    // Declared before dialog, which takes it by reference in its constructor; members are built in
    // declaration order, so the shell exists first.
    TestShell shell;
    // Top-level widget passed to exchange as the graphic window; the dialog is expected to take it
    // as parent only while open.
    QWidget window{nullptr, Qt::Window};
    Tgrafikinitform dialog{shell};
    QStringList calls;
    // Start from values the dialog is expected to replace, so a recording that never happened
    // fails the checks.
    Qt::WindowModality seenModality = Qt::NonModal;
    QWidget* seenParent = nullptr;
};

// Pins the static layout: object names, titles, sizes, the bold font, the time base list and the
// palette colours of the coloured widgets.
TEST_F(InitFormTest, ElementsNamesAndColours) {
    EXPECT_EQ(dialog.objectName(), "grafikinitform");
    EXPECT_EQ(dialog.windowTitle(), "graphic init");
    EXPECT_EQ(dialog.size(), QSize(479, 568));
    EXPECT_TRUE(dialog.font().bold());
    const std::pair<const char*, QColor> colours[] = {
        {"GroupBox1", QColor(0xA6CAF0)},   {"GroupBox2", QColor(0xC0DCC0)},
        {"GroupBox4", QColor(0xC0DCC0)},   {"StaticText1", QColor(0xFFFBF0)},
        {"StaticText8", QColor(0xFFFBF0)}, {"GroupBox6", QColor(0xC0C0C0)},
        {"GroupBox8", QColor(0x800080)}};
    // Each coloured widget must fill its own background; without autoFillBackground its palette
    // Window colour would not be painted.
    for (const auto& [name, colour] : colours) {
        QWidget* w = find<QWidget>(name);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->autoFillBackground()) << name;
        EXPECT_EQ(w->palette().color(QPalette::Window), colour) << name;
    }
    EXPECT_EQ(find<QGroupBox>("GroupBox2")->title(), "Graphic variable1");
    EXPECT_EQ(find<QGroupBox>("GroupBox5")->title(), "Trigger variable");
    EXPECT_EQ(find<QGroupBox>("RadioGroup1")->title(), "Trigger mode");
    EXPECT_EQ(find<QLabel>("StaticText1")->width(), 225);
    EXPECT_EQ(find<QLabel>("StaticText2")->width(), 49);
    EXPECT_EQ(button(5)->text(), "Plot and close");
    EXPECT_EQ(button(6)->accessibleName(), "Start and close");
    EXPECT_EQ(button(7)->text(), "Close");
    // The joined text pins both the time base values and their order.
    QStringList items;
    for (int i = 0; i < combo(1)->count(); ++i)
        items << combo(1)->itemText(i);
    EXPECT_EQ(items.join(' '), "1 2 3 5 10 20 30 50 100 200 300");
    EXPECT_EQ(combo(5)->currentText(), "D");
    EXPECT_EQ(find<QCheckBox>("CheckBox16")->accessibleName(), "Graphic variable3 KS4");
    // Asserted first, since the following lines dereference the action.
    ASSERT_NE(action("Beenden1"), nullptr);
    EXPECT_EQ(action("Beenden1")->text(), "Close");
    EXPECT_EQ(action("Variablenliste1")->text(), "Show varable list");
    EXPECT_EQ(action("callzustzlichevariablelist1")->text(), "Show additional variable list");
    EXPECT_EQ(action("SpezialVariablenListe1")->text(), "Show spezial varable list");
}

TEST_F(InitFormTest, ANewWindowOpensWithItsSettingsAndCloseStoresTimeBaseOne) {
    GraphSettings s = freshWindow();
    exchange(
        s,
        [&] {
            EXPECT_EQ(seenModality, Qt::WindowModal);
            EXPECT_EQ(seenParent, &window);
            // No time base is selected for a fresh window, yet close stores 1, because a missing
            // choice falls back to 1.
            EXPECT_EQ(combo(1)->currentIndex(), -1);
            EXPECT_EQ(combo(1)->currentText(), "");
            EXPECT_EQ(find<QLineEdit>("Edit1")->text(), "0");
            // Address boxes show five hex digits, zero padded, so channel address 0 reads 00000.
            EXPECT_EQ(dialog.addressBox(1)->text(), "00000");
            EXPECT_EQ(dialog.nameBox(1)->text(), "var1");
            EXPECT_EQ(dialog.nameBox(4)->text(), "var4");
            // var4 is in no list: no scaling value, the level is the raw word.
            EXPECT_EQ(find<QLabel>("StaticText9")->text(), "-");
            EXPECT_EQ(find<QLabel>("StaticText10")->text(), "-");
            EXPECT_EQ(find<QLabel>("LevelMeaning")->text(), "= 0 raw");
            // Automatic trigger hides the edge choice (RadioGroup2) and the level box (GroupBox7);
            // manual mode in the later tests shows both.
            EXPECT_TRUE(find<QRadioButton>("RadioGroup1Automatic")->isChecked());
            EXPECT_FALSE(find<QGroupBox>("RadioGroup2")->isVisible());
            EXPECT_FALSE(find<QGroupBox>("GroupBox7")->isVisible());
            // Outside engineering mode the three list entries stay disabled.
            for (const char* a :
                 {"Variablenliste1", "callzustzlichevariablelist1", "SpezialVariablenListe1"})
                EXPECT_FALSE(action(a)->isEnabled()) << a;
            // Visible charts 1, 2; under KS1 variables 1 and 2 (slot 3 holds 4).
            const bool expected[17] = {false, true, true, false, false, true, true, true, true,
                                       true,  true, true, true,  false, true, true, true};
            // expected[0] is padding so expected[n] belongs to CheckBox n. Boxes 1 to 4 are the
            // charts and 5 to 16 are variables 1 to 3 under KS1 to KS4, so CheckBox13 is variable
            // 3 under KS1, the slot holding 4.
            for (int n = 1; n <= 16; ++n)
                EXPECT_EQ(box(n)->isChecked(), expected[n]) << "CheckBox" << n;
        },
        [&] { button(7)->click(); });

    EXPECT_EQ(calls, QStringList({"plot"})); // no port: nothing resolved
    // combo(1) had no current item, so the stored time base is the fallback 1.
    EXPECT_EQ(s.timeBase, 1);
    EXPECT_EQ(s.triggerLevel, 0);
    EXPECT_EQ(s.triggerFlags, 0);
    EXPECT_EQ(s.vartyp, (std::array<int32_t, 4>{0, 0, 0, 0}));
    GraphSettings want = freshWindow();
    // On close, a slot whose box is checked keeps its position and any other slot gets 5. Slot 2
    // of chart 1 had 4 and an unchecked CheckBox13, and variable 4 of each chart has no box, so
    // all of these read 5.
    want.zuord.varitemindex = {0, 1, 5, 5, 0, 1, 2, 5, 0, 1, 2, 5, 0, 1, 2, 5};
    want.timeBase = 1;
    EXPECT_EQ(s.zuord, want.zuord);
    // exchange must hand the dialog back with no parent, so destroying the graphic window cannot
    // take the dialog with it.
    EXPECT_EQ(dialog.parentWidget(), nullptr); // the window's child only while open
}

// The texts beside the level once stood fixed at "1000.0" and "N", whatever
// the trigger variable; a user took the level for rpm.
TEST_F(InitFormTest, TheTriggerLevelShowsTheTriggerVariablesScalingAndWhatTheLevelMeans) {
    // n_ist's catalog line carries 3000, which StaticText9 then shows as the trigger variable's
    // scaling value.
    shell.catalogLines = {"n_ist=00120;3000"};
    GraphSettings s = freshWindow();
    // Slot 3 of every chart is the trigger variable, the one name box 4 edits.
    for (int k = 0; k < 4; ++k)
        s.zuord.varname[k * 4 + 3] = "n_ist";
    s.triggerFlags = GraphSettings::kManualMode;
    s.triggerLevel = 6000;
    const auto texts = [&] {
        return QStringList{find<QLabel>("StaticText9")->text(),
                           find<QLabel>("StaticText10")->text(),
                           find<QLabel>("LevelMeaning")->text()};
    };
    exchange(
        s,
        [&] {
            // The meaning is level times scaling over 32768: 6000 * 3000 / 32768 = 549.316...,
            // shown with a decimal comma as 549,32.
            EXPECT_EQ(texts(), (QStringList{"3000", "N", "= 549,32"}));
            find<QLineEdit>("Edit1")->setText("-3000");
            // The labels follow each edit of Edit1 while open: -3000 * 3000 / 32768 = -274.658...,
            // shown as -274,66.
            EXPECT_EQ(texts(), (QStringList{"3000", "N", "= -274,66"}));
            // From the additional variable list: that row's scaling value.
            dialog.nameBoxDragDrop(
                4, DragSource{"zuvarlistform", "StringGrid", {"00122", "n_ist", "1", "f", "0,5"}});
            // The dropped row's 0,5 replaces the catalog value: -3000 * 0.5 / 32768 =
            // -0.0457763..., shown as -0,045776.
            EXPECT_EQ(texts(), (QStringList{"0,5", "N", "= -0,045776"}));
            // A register has none.
            dialog.nameBoxDragDrop(
                4, DragSource{"spezvarlistform", "ValueListEditor", {"ADRES0", "0F0"}});
            // With no scaling value both labels read "-" and the meaning falls back to the raw
            // word.
            EXPECT_EQ(texts(), (QStringList{"-", "-", "= -3000 raw"}));
            find<QLineEdit>("Edit1")->setText("fast");
            // Text that is no integer gives no meaning at all.
            EXPECT_EQ(texts(), (QStringList{"-", "-", "-"}));
            // Restored so that close has a readable level to store.
            find<QLineEdit>("Edit1")->setText("-3000");
        },
        [&] { button(7)->click(); });
    // The level stays the raw integer.
    EXPECT_EQ(s.triggerLevel, -3000);
    // Name box 4 wrote the register name into chart 1's trigger slot, replacing n_ist.
    EXPECT_EQ(s.zuord.varname[3], "ADRES0");

    // The next window's trigger variable is unknown: nothing stays of the last.
    GraphSettings other = freshWindow();
    // Same dialog, new window: the labels are rebuilt from this window's trigger variable, var4,
    // which has no catalog entry.
    exchange(
        other,
        [&] {
            EXPECT_EQ(texts(), (QStringList{"-", "-", "= 0 raw"}));
        },
        [&] { button(7)->click(); });
}

TEST_F(InitFormTest, EditedSettingsComeBackAndUnreadableTextsFallBack) {
    GraphSettings s = freshWindow();
    // Manual mode with a falling edge makes RadioGroup2 and GroupBox7 visible from the start.
    s.triggerFlags = GraphSettings::kManualMode | GraphSettings::kFallingEdge;
    s.timeBase = 100;
    s.triggerLevel = 1234;
    // 0x10000 - 1 is the largest uint16_t value, shown as 0FFFF.
    s.channelAddress = {0x1F3, 0xB2, 0x10000 - 1, 7};
    s.vartyp = {3, 2, 1, 0};
    exchange(
        s,
        [&] {
            EXPECT_TRUE(find<QRadioButton>("RadioGroup1Manual")->isChecked());
            EXPECT_TRUE(find<QRadioButton>("RadioGroup2Falling")->isChecked());
            EXPECT_TRUE(find<QGroupBox>("RadioGroup2")->isVisible());
            EXPECT_TRUE(find<QGroupBox>("GroupBox7")->isVisible());
            EXPECT_EQ(combo(1)->currentText(), "100");
            EXPECT_EQ(find<QLineEdit>("Edit1")->text(), "1234");
            EXPECT_EQ(dialog.addressBox(1)->text(), "001F3");
            EXPECT_EQ(dialog.addressBox(2)->text(), "000B2");
            EXPECT_EQ(dialog.addressBox(3)->text(), "0FFFF");
            EXPECT_EQ(dialog.addressBox(4)->text(), "00007");
            // combo(n) shows vartyp[n - 2] by item index: vartyp 3 reads N in combo(2), and vartyp
            // 0 reads D in combo(5).
            EXPECT_EQ(combo(2)->currentText(), "N");
            EXPECT_EQ(combo(5)->currentText(), "D");

            box(6)->setChecked(false); // variable 1 under KS2
            box(3)->setChecked(true);  // chart 3 visible
            // Going back to automatic hides the edge group at once, but its radio buttons can
            // still be set and are stored.
            find<QRadioButton>("RadioGroup1Automatic")->setChecked(true);
            EXPECT_FALSE(find<QGroupBox>("RadioGroup2")->isVisible());
            find<QRadioButton>("RadioGroup2Rising")->setChecked(true);
            combo(1)->setCurrentIndex(combo(1)->findText("20"));
            find<QLineEdit>("Edit1")->setText("12,5");
            // Text typed into combo(3) selects no item, so its vartyp comes back as -1.
            combo(3)->setEditText("X"); // typed, nothing selected
            combo(4)->setCurrentIndex(3);
        },
        [&] { button(5)->click(); }, 7);

    // Handle 7 adds resolve before plot; with handle 0 only plot is called.
    EXPECT_EQ(calls, QStringList({"resolve", "plot"}));
    // Unchecking CheckBox6, variable 1 under KS2, turned slot 4 into 5; slot 5 keeps 1 because its
    // box stayed checked.
    EXPECT_EQ(s.zuord.varitemindex[4], 5);
    EXPECT_EQ(s.zuord.varitemindex[5], 1);
    EXPECT_EQ(s.zuord.koordenable, (std::array<bool, 4>{true, true, true, false}));
    // Automatic mode with a rising edge leaves no flag set.
    EXPECT_EQ(s.triggerFlags, 0);
    EXPECT_EQ(s.timeBase, 20);
    EXPECT_EQ(s.triggerLevel, 1234); // "12,5" is no integer
    // combo(3)'s typed text gives -1, and combo(4)'s index 3 gives 3.
    EXPECT_EQ(s.vartyp, (std::array<int32_t, 4>{3, -1, 3, 0}));
    // The address boxes are display only.
    EXPECT_EQ(s.channelAddress, (std::array<uint16_t, 4>{0x1F3, 0xB2, 0xFFFF, 7}));

    // A typed time base is unreadable; a level with blanks and a sign is read.
    exchange(
        s,
        [&] {
            // Only a listed item counts as a time base; typed 7 falls back to 1.
            combo(1)->setEditText("7");
            // Leading blanks are skipped and $ after the sign marks hex, so "  -$10" is -16.
            find<QLineEdit>("Edit1")->setText("  -$10");
            // The edge is stored even though automatic mode, kept from the first exchange, hides
            // RadioGroup2: the flags hold kFallingEdge without kManualMode.
            find<QRadioButton>("RadioGroup2Falling")->setChecked(true);
        },
        [&] { button(7)->click(); });
    EXPECT_EQ(s.timeBase, 1);
    EXPECT_EQ(s.triggerLevel, -16);
    EXPECT_EQ(s.triggerFlags, GraphSettings::kFallingEdge);
}

TEST_F(InitFormTest, ASlotOutsideItsPositionKeepsTheBoxAsItWas) {
    // Slot 3 (variable 3 of chart 1) holds 4: its box keeps its last state.
    for (bool before : {true, false}) {
        SCOPED_TRACE(before);
        GraphSettings s = freshWindow();
        // 2 is slot 2's own position and checks CheckBox13; 5 unchecks it.
        s.zuord.varitemindex[2] = before ? 2 : 5;
        exchange(
            s, [] {}, [&] { button(7)->click(); });
        EXPECT_EQ(box(13)->isChecked(), before);
        // 4 is neither, so the dialog leaves CheckBox13 as the previous exchange left it, and
        // close writes that state back as 2 or 5.
        s.zuord.varitemindex[2] = 4;
        exchange(
            s, [&] { EXPECT_EQ(box(13)->isChecked(), before); }, [&] { button(7)->click(); });
        EXPECT_EQ(s.zuord.varitemindex[2], before ? 2 : 5);
    }
}

TEST_F(InitFormTest, EveryWayOfClosingAppliesOnlyStartAndCloseStarts) {
    // Five closes that must all store the settings and plot, the last through the window's close
    // box.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Plot and close", [&] { button(5)->click(); }},
        {"Close", [&] { button(7)->click(); }},
        {"File Close", [&] { action("Beenden1")->trigger(); }},
        {"Escape", [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"close box", [&] { dialog.close(); }},
    };
    for (const auto& [what, close] : ways) {
        SCOPED_TRACE(what);
        GraphSettings s = freshWindow();
        exchange(
            s, [&] { dialog.nameBox(2)->setText("speed"); }, close, 5);
        EXPECT_EQ(calls, QStringList({"resolve", "plot"}));
        EXPECT_EQ(dialog.startRequest(), 0);
        // Name box 2 reaches slot 13, variable 2 of chart 4, as it does slot 1 of every chart.
        EXPECT_EQ(s.zuord.varname[13], "speed");
    }
    GraphSettings s = freshWindow();
    exchange(
        s, [&] { dialog.nameBox(1)->setText("speed"); }, [&] { button(6)->click(); });
    EXPECT_EQ(calls, QStringList({"start"}));
    // The start request is still readable after exchange returns and is cleared only when the
    // dialog next opens.
    EXPECT_EQ(dialog.startRequest(), 1);
    EXPECT_EQ(s.zuord.varname[0], "speed");
    EXPECT_EQ(s.timeBase, 1);
    // The next opening clears the start request.
    exchange(
        s, [&] { EXPECT_EQ(dialog.startRequest(), 0); }, [&] { button(7)->click(); });
    EXPECT_EQ(calls, QStringList({"plot"}));
}

// --- drops ---------------------------------------------------------------------------------

bool dropOn(QWidget* target, const DragSource& source) {
    // Held for both events; each event only points at the mime data.
    std::unique_ptr<QMimeData> mime(toMime(source));
    const QPoint pos = target->rect().center();
    // Sends enter and drop straight to the target at its centre, with no drag loop running.
    QDragEnterEvent enter(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    // A refused enter means the widget would never get the drop, so no drop is sent.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    // True only if the drop handler accepted as well.
    return drop.isAccepted();
}

TEST_F(InitFormTest, DropsFromTheThreeListsOpenedBeforeTheDialog) {
    Tvarlistform varlist(shell);
    varlist.grid()->setRowCount(4);
    // The second argument picks the row, so row 2 with speed, address 001A0 and 2,5 is what a drag
    // from this grid carries.
    varlist.grid()->setRowCells(2, {"2", "001A0", "speed", "2,5"});
    varlist.grid()->setCurrent(2, 2);
    Tzuvarlistform zuvarlist(shell);
    StringGrid* zg = zuvarlist.grid();
    zg->setRowCount(4);
    // The dropped name is built from cells 1 to 3 as V[3].E, with the blanks around 3 dropped; row
    // 2's empty index reads as 0.
    zg->setRowCells(1, {"001A3", "V", " 3 ", "E", "0,5"});
    zg->setRowCells(2, {"001B0", "V", "", "E", "1"});
    Tspezvarlistform spez(shell);
    // The register list begins with a heading entry; data row 1 is P1DIR.
    spez.list()->setEntries({{"#Ports", ""}, {"P1DIR", "0B2"}});
    spez.list()->setCurrentDataRow(1);
    // A grid in a window of another name is taken as a drop but changes nothing.
    QWidget other(nullptr, Qt::Window);
    other.setObjectName("anzeige1");
    StringGrid otherGrid(&other);
    otherGrid.setRowCount(2);
    otherGrid.setRowCells(1, {"x", "001C0", "foreign", "1"});
    otherGrid.setCurrent(1, 1);
    // A plain widget in a window named like the variable list is refused, so the window name alone
    // does not make a drop source.
    QWidget plainWindow(nullptr, Qt::Window);
    plainWindow.setObjectName("varlistform");
    QWidget plain(&plainWindow);
    for (QWidget* w : {static_cast<QWidget*>(&varlist), static_cast<QWidget*>(&zuvarlist),
                       static_cast<QWidget*>(&spez)})
        w->show();

    GraphSettings s = freshWindow();
    // Addresses unlike the dropped ones, so any write-back from the address boxes would show.
    s.channelAddress = {1, 2, 3, 4};
    exchange(
        s,
        [&] {
            EXPECT_TRUE(dropOn(dialog.nameBox(1), identifyDragSource(varlist.grid())));
            // Row 1 gives V[3].E; row 2, selected next, gives V[0].E.
            zg->setCurrent(1, 1);
            EXPECT_TRUE(dropOn(dialog.nameBox(2), identifyDragSource(zg)));
            zg->setCurrent(1, 2);
            EXPECT_TRUE(dropOn(dialog.nameBox(3), identifyDragSource(zg)));
            EXPECT_TRUE(dropOn(dialog.nameBox(4), identifyDragSource(spez.list())));
            const QStringList names = {"speed", "V[3].E", "V[0].E", "P1DIR"};
            const QStringList addresses = {"001A0", "001A3", "001B0", "0B2"};
            for (int p = 1; p <= 4; ++p) {
                EXPECT_EQ(dialog.nameBox(p)->text(), names[p - 1]) << p;
                EXPECT_EQ(dialog.addressBox(p)->text(), addresses[p - 1]) << p;
            }
            // Another window's grid is taken but changes nothing; a plain
            // widget is not taken at all.
            EXPECT_TRUE(dropOn(dialog.nameBox(1), identifyDragSource(&otherGrid)));
            EXPECT_FALSE(dropOn(dialog.nameBox(1), identifyDragSource(&plain)));
            EXPECT_EQ(dialog.nameBox(1)->text(), "speed");
            EXPECT_EQ(dialog.addressBox(1)->text(), "001A0");
        },
        [&] { button(5)->click(); });

    // Each name box sets its slot in every chart, not only in chart 1.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.zuord.varname[k * 4 + 0], "speed");
        EXPECT_EQ(s.zuord.varname[k * 4 + 1], "V[3].E");
        EXPECT_EQ(s.zuord.varname[k * 4 + 2], "V[0].E");
        EXPECT_EQ(s.zuord.varname[k * 4 + 3], "P1DIR");
    }
    EXPECT_EQ(s.channelAddress, (std::array<uint16_t, 4>{1, 2, 3, 4}));
}

// A dropped variable with a unit entry sets its slots' scaling value and, for
// a channel, its chart's type; only in engineering mode with units.txt.
TEST_F(InitFormTest, ADropTakesTheUnitEntryInEngineeringModeOnly) {
    QTemporaryDir project;
    shell.project = project.path() + '/';
    Tvarlistform varlist(shell);
    varlist.grid()->setRowCount(4);
    varlist.grid()->setRowCells(2, {"2", "001A0", "speed", "2,5"});
    varlist.grid()->setCurrent(2, 2);
    varlist.show();

    struct Case {
        bool engineering;
        bool units;
        int32_t type;   // chart 1's after dropping speed on channel 1
        double scaling; // every chart's for channels 1 and the trigger
    };
    // Only the case with both engineering mode and units.txt takes the entry; with either missing,
    // chart 1 keeps type 2 and the slots keep 32768.
    for (const Case& c :
         {Case{true, true, 3, 3000}, Case{true, false, 2, 32768}, Case{false, true, 2, 32768}}) {
        shell.engineeringMode = c.engineering;
        // Removed on each pass so that a file from the previous case cannot carry into the next.
        QFile::remove(project.filePath("units.txt"));
        if (c.units)
            Units::Table::parseLines({"SPEED=N;3000;rpm"}).save(shell.project);
        GraphSettings s = freshWindow();
        // Type 2 in every chart, so a change made by the drop stands out.
        s.vartyp = {2, 2, 2, 2};
        exchange(
            s,
            [&] {
                EXPECT_TRUE(dropOn(dialog.nameBox(1), identifyDragSource(varlist.grid())));
                // Name box 4 is the trigger, so its slots take the scaling value while vartyp
                // keeps 2.
                EXPECT_TRUE(dropOn(dialog.nameBox(4), identifyDragSource(varlist.grid())));
            },
            [&] { button(5)->click(); });
        EXPECT_EQ(s.vartyp, (std::array<int32_t, 4>{c.type, 2, 2, 2})) << c.engineering;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(s.zuord.gnormierung[k * 4], c.scaling) << k;
            // Slot 1 was not dropped on and keeps 32768.
            EXPECT_EQ(s.zuord.gnormierung[k * 4 + 1], 32768) << k;
            EXPECT_EQ(s.zuord.gnormierung[k * 4 + 3], c.scaling) << k;
        }
    }
}

// With units, the trigger level is typed in the trigger variable's units
// and stored raw; a new trigger variable shows the same word in its own.
TEST_F(InitFormTest, TheTriggerLevelIsInTheTriggerVariablesUnits) {
    QTemporaryDir project;
    shell.project = project.path() + '/';
    // The entry for other has type D with no scaling value and no unit.
    Units::Table::parseLines({"speed=N;3000;rpm", "other=D;;"}).save(shell.project);
    Tvarlistform varlist(shell);
    varlist.grid()->setRowCount(4);
    varlist.grid()->setRowCells(2, {"2", "001A0", "other", ""});
    varlist.grid()->setCurrent(2, 2);
    varlist.show();
    // Looked up once, since the same dialog serves both cases.
    QLineEdit* level = find<QLineEdit>("Edit1");
    QGroupBox* box = find<QGroupBox>("GroupBox7");
    struct Case {
        bool engineering;
        QString shown, title, typed, meaning, dropped;
        int32_t stored;
    };
    const Case cases[] = {
        {true, "1500", "Trigger level [rpm]", "-1800", "= -19661 raw", "-19661", -19661},
        {false, "16384", "Trigger level", "-1800", "= -1800 raw", "-1800", -1800},
    };
    for (const Case& c : cases) {
        shell.engineeringMode = c.engineering;
        GraphSettings s = freshWindow();
        s.triggerFlags = GraphSettings::kManualMode;
        // Capital S against the entry's lower-case speed: the units match ignores case here as
        // well.
        s.zuord.varname[3] = "Speed";
        s.triggerLevel = 16384;
        exchange(
            s,
            [&] {
                EXPECT_EQ(level->text(), c.shown);
                EXPECT_EQ(box->title(), c.title);
                level->setText(c.typed);
                EXPECT_EQ(find<QLabel>("LevelMeaning")->text(), c.meaning);
                // Dropping other, which has no scaling, shows the level as its raw word and takes
                // the unit out of the title.
                EXPECT_TRUE(dropOn(dialog.nameBox(4), identifyDragSource(varlist.grid())));
                EXPECT_EQ(level->text(), c.dropped);
                EXPECT_EQ(box->title(), "Trigger level");
                // Back to speed, as the window had it.
                dialog.nameBoxDragDrop(
                    4, DragSource{"varlistform", "StringGrid", {"2", "001A0", "speed", ""}});
                level->setText(c.typed);
            },
            [&] { button(5)->click(); });
        EXPECT_EQ(s.triggerLevel, c.stored);
    }
}

// Engineering mode: the "&Edit" entries show the lists, and closing the
// dialog closes the variable list and the register list it opened.
TEST_F(InitFormTest, EngineeringModeOpensTheListsAndClosingClosesWhatItOpened) {
    shell.engineeringMode = true;
    Tspezvarlistform spez(shell);
    GraphSettings s = freshWindow();
    exchange(
        s,
        [&] {
            for (const char* a :
                 {"Variablenliste1", "callzustzlichevariablelist1", "SpezialVariablenListe1"}) {
                ASSERT_TRUE(action(a)->isEnabled()) << a;
                // Each entry asks the shell to show its list; the shell logs the call.
                action(a)->trigger();
            }
            // The shell's stand-in shows nothing; the register list is real.
            spez.show();
            EXPECT_EQ(shell.calls, QStringList({"showVarlist", "showZuvarlist", "showSpezlist"}));
        },
        [&] { button(7)->click(); });
    // Closing asks the shell to close the variable list and hides the register list, both opened
    // by this exchange; the additional list gets no close call.
    EXPECT_EQ(shell.calls,
              QStringList({"showVarlist", "showZuvarlist", "showSpezlist", "closeVarlist"}));
    EXPECT_FALSE(spez.isVisible());

    // Lists the dialog did not open stay open.
    shell.calls.clear();
    // Shown by the test and not through the dialog, so this close must leave it open and call
    // nothing on the shell.
    spez.show();
    exchange(
        s, [] {}, [&] { button(7)->click(); });
    EXPECT_EQ(shell.calls, QStringList());
    EXPECT_TRUE(spez.isVisible());
}

// Presses that reach a window: a button over its whole client area.
struct PressTarget {
    // One button fills the window, so any click on its client area is a countable press.
    explicit PressTarget(QWidget* window) : window(window), button("x", window) {
        window->resize(300, 200);
        button.setGeometry(0, 0, 300, 200);
        QObject::connect(&button, &QPushButton::pressed, [this] { ++presses; });
        window->show();
    }
    int press() {
        const int before = presses;
        // Clicks through the window handle, so the click passes the input handling where a modal
        // dialog blocks it.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(150, 100));
        // The presses this click added: 1 when the window takes input, 0 when it is blocked.
        return presses - before;
    }
    QWidget* window;
    QPushButton button;
    int presses = 0;
};

// The real modal run. The dialog belongs to its graphic window, which the
// main window owns as it owns every working window: all three of those
// wait, while the variable list opened before (a window of its own) stays
// usable and its drag lands in the dialog.
TEST_F(InitFormTest, TheDialogBlocksTheMainAndTheWorkingWindowsButNotTheLists) {
    Tvarlistform varlist(shell);
    StringGrid* g = varlist.grid();
    g->setRowCount(3);
    g->setRowCells(1, {"1", "00123", "torque", "1"});
    g->setCurrent(2, 1);
    bool dropped = false;
    // Instead of running a platform drag, decodes the drag's mime data and drops it on name box 1.
    g->execDrag = [&](QDrag& drag) {
        const std::optional<DragSource> source = fromMime(drag.mimeData());
        ASSERT_TRUE(source);
        dropped = dropOn(dialog.nameBox(1), *source);
    };
    varlist.show();
    QWidget mainWindow(nullptr, Qt::Window);
    PressTarget main(&mainWindow);
    // Separate windows owned by the main window, which deletes them; the dialog is opened for the
    // first one.
    PressTarget graphic(new QWidget(&mainWindow, Qt::Window));
    PressTarget display(new QWidget(&mainWindow, Qt::Window));
    // All four windows must be exposed before clicks can reach them.
    for (QWidget* w :
         {static_cast<QWidget*>(&varlist), main.window, graphic.window, display.window})
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    // Before the dialog every window takes presses.
    ASSERT_EQ(main.press(), 1);
    ASSERT_EQ(graphic.press(), 1);
    ASSERT_EQ(display.press(), 1);

    bool ran = false;
    // Queued with 0 delay so it runs inside the modal loop that exchange below enters; exchange
    // blocks the test until the dialog closes.
    QTimer::singleShot(0, [&] {
        ran = true;
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
        const QPoint cell = g->mapTo(&varlist, g->cellRect(2, 1).center());
        // Pressing on the current cell starts the grid's drag timer, not yet a drag.
        QTest::mousePress(varlist.windowHandle(), Qt::LeftButton, {}, cell);
        EXPECT_TRUE(g->dragTimer()->isActive());
        EXPECT_EQ(graphic.press(), 0) << "the graphic window";
        EXPECT_EQ(main.press(), 0) << "the main window";
        EXPECT_EQ(display.press(), 0) << "another working window";
        // The drag starts 10 ms after the press.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dropped; }, 5000));
        QTest::mouseRelease(varlist.windowHandle(), Qt::LeftButton, {}, cell);
        // Plot and close ends the modal loop and lets exchange return.
        button(5)->click();
    });
    GraphSettings s = freshWindow();
    QStringList done;
    // resolve and start stay empty: handle 0 never resolves and Plot never starts.
    dialog.exchange(graphic.window, s, 0, {}, [&] { done << "plot"; }, {});
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(done, QStringList({"plot"}));
    EXPECT_EQ(s.zuord.varname[0], "torque");
    EXPECT_EQ(dialog.addressBox(1)->text(), "00123");
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    // Closed, the windows take presses again.
    EXPECT_EQ(main.press(), 1);
    EXPECT_EQ(display.press(), 1);
}

// "Change graphic settings" of a second window while the dialog is open for
// the first leaves the open exchange alone and changes nothing in the second.
TEST_F(InitFormTest, ASecondRequestWhileTheDialogIsOpenChangesNothing) {
    QWidget other(nullptr, Qt::Window);
    window.show();
    other.show();
    GraphSettings first = freshWindow();
    first.timeBase = 20;
    first.triggerLevel = 5;
    GraphSettings second = freshWindow();
    second.timeBase = 300;
    second.triggerLevel = 99;
    second.triggerFlags = GraphSettings::kManualMode;
    second.zuord.varname[0] = "second";
    const GraphSettings secondBefore = second;
    QStringList secondCalls;
    bool ran = false;
    // Fires once the first exchange's dialog is open.
    QTimer::singleShot(0, [&] {
        ran = true;
        // A second exchange while open returns at once, without touching second or calling any of
        // its callbacks.
        dialog.exchange(
            &other, second, 7, [&] { secondCalls << "resolve"; }, [&] { secondCalls << "plot"; },
            [&] { secondCalls << "start"; });
        EXPECT_TRUE(dialog.isVisible());
        // The dialog stays with the first window and keeps showing its values.
        EXPECT_EQ(dialog.parentWidget(), &window);
        EXPECT_EQ(dialog.nameBox(1)->text(), "var1");
        // Closes the first exchange, whose exchange call below then returns.
        button(7)->click();
    });
    dialog.exchange(&window, first, 0, {}, [&] { calls << "plot"; }, {});
    EXPECT_TRUE(ran);
    EXPECT_EQ(secondCalls, QStringList());
    EXPECT_EQ(second, secondBefore);
    EXPECT_EQ(calls, QStringList({"plot"}));
    // first comes back with its own values, not second's: time base 20, level 5 and automatic
    // trigger.
    EXPECT_EQ(first.timeBase, 20);
    EXPECT_EQ(first.triggerLevel, 5);
    EXPECT_EQ(first.triggerFlags, 0);
    EXPECT_EQ(first.zuord.varname[0], "var1");
}

} // namespace
