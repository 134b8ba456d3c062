/*
 * Exercises the variable list window, Tvarlistform, against a TestShell. VarlistFixture writes a
 * four-line varlist.txt into a temporary project folder, fills the first four entries of the
 * shell's address table and has the window load the list. The grid keeps a title row, a row number
 * in column 0, the address in column 1, the name in column 2 and the varlist.txt value in column
 * 3, while BuildCatalog pairs each name with an address from the shell. Tests drive the window
 * through its actions, popup menu, search button and mouse, and read the messages it shows through
 * ScriptedDialogs.
 */
#include "catalogs/tvarlistform.h"
#include "common/dragsource.h"
#include "common/inttext.h"
#include "common/scripteddialogs.h"
#include "common/stringgrid.h"
#include "common/textfile.h"
#include "tests/testshell.h"

#include "qtprinters.h"
#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so the temporary folder, the shell and the dialogs all
// exist before the form that takes the shell. The constructor body then runs with every member
// ready, which lets it write the file and load it.
struct VarlistFixture {
    VarlistFixture() {
        shell.project = dir.path() + "/";
        TextFile::writeLines(shell.project + "varlist.txt",
                             {"a=1", "b=2", "speed=0,1", "maxspeed=3"});
        // Entry i is the address the controller reports for line i+1 of varlist.txt;
        // BuildCatalog(n) reads the first n of them.
        shell.table[0] = 0x0010;
        shell.table[1] = 0x0012;
        shell.table[2] = 0x0100;
        shell.table[3] = 0x0200;
        // Loading fills names and values into the grid but leaves the catalog empty, as the first
        // test checks.
        form.LoadVarlist();
    }
    QTemporaryDir dir;
    TestShell shell;
    ScriptedDialogs dialogs;
    Tvarlistform form{shell};
};

// Actions are found by object name, so a test can reach menu entries that have no accessor. The
// result is nullptr when no child has the name, which the units test relies on.
QAction* action(QWidget* w, const char* name) {
    return w->findChild<QAction*>(name);
}

} // namespace

TEST(Varlistform, NamesAndInitialState) {
    VarlistFixture f;
    Tvarlistform& form = f.form;
    EXPECT_EQ(form.objectName(), "varlistform");
    EXPECT_EQ(form.windowTitle(), "variable list");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.isVisible());
    // The three ordering actions exist from the start but are disabled in the fixture's default
    // mode; the engineering test, with engineeringMode set, triggers them and sees them act.
    for (const char* name : {"nachvarlistordnen1", "alphabetischordnen1", "nachAdressenordnen1"}) {
        ASSERT_NE(action(&form, name), nullptr) << name;
        EXPECT_FALSE(action(&form, name)->isEnabled()) << name;
    }
    EXPECT_EQ(form.nachAdressenordnen1(), action(&form, "nachAdressenordnen1"));
    // Row 0 is the title row; column 1's title is "adress", spelled as the window shows it.
    EXPECT_EQ(form.grid()->cell(1, 0), "adress");
    // The grid has 256 rows, the title row plus 255, although varlist.txt has only four lines;
    // only the index entries of the popup add rows.
    EXPECT_EQ(form.grid()->rowCount(), 256);
    EXPECT_EQ(form.grid()->cell(2, 3), "speed");
    EXPECT_TRUE(form.catalog().isEmpty());

    // Without varlist.txt the rows stay as they are.
    QFile::remove(f.shell.project + "varlist.txt");
    form.grid()->setCell(0, 7, "x");
    form.LoadVarlist();
    EXPECT_EQ(form.grid()->cell(2, 3), "speed");
    // With the file gone, LoadVarlist keeps the names in place but writes the row numbers of
    // column 0 anew, so the "x" put into row 7 reads "7" again.
    EXPECT_EQ(form.grid()->cell(0, 7), "7");

    form.show();
    action(&form, "close1")->trigger();
    EXPECT_FALSE(form.isVisible()); // hidden, not destroyed
}

TEST(Varlistform, BuildCatalogFromTheShellsAddressTable) {
    VarlistFixture f;
    f.form.BuildCatalog(3);
    // Each entry is the name, '=', the shell's address as five hex digits, ';' and the text after
    // '=' in varlist.txt; e.g. table[2] = 0x0100 with "speed=0,1" gives "speed=00100;0,1". A count
    // of 3 stops before maxspeed, so row 4 gets no address.
    EXPECT_EQ(f.form.catalog(), QStringList({"a=00010;1", "b=00012;2", "speed=00100;0,1"}));
    EXPECT_EQ(f.form.grid()->cell(1, 2), "00012");
    EXPECT_EQ(f.form.grid()->cell(1, 4), ""); // beyond the count
    // Lookup ignores case and what follows the name, an index in brackets and a member after the
    // dot, and gives the catalog address itself, not one moved by the index.
    EXPECT_EQ(f.form.lookup("SPEED[2].x").address, "00100");

    // A count of 0 empties the catalog but leaves the addresses already written into the grid, as
    // the next check shows.
    f.form.BuildCatalog(0);
    EXPECT_TRUE(f.form.catalog().isEmpty());
    EXPECT_EQ(f.form.grid()->cell(1, 2), "00012");
}

TEST(Varlistform, SearchButtonSelectsTheNextMatch) {
    VarlistFixture f;
    f.form.show();
    QApplication::setActiveWindow(&f.form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    f.form.searchEdit()->setText("*speed");
    // "*speed" matches speed in row 3 and maxspeed in row 4. After row 4 the search starts again
    // from the top, so the third click lands on row 3 again.
    const QList<int> expected{3, 4, 3};
    for (int row : expected) {
        QTest::mouseClick(f.form.searchButton(), Qt::LeftButton);
        EXPECT_EQ(f.form.grid()->currentRow(), row);
    }
    // After a search the grid, not the search edit, holds the focus.
    EXPECT_TRUE(f.form.grid()->hasFocus());

    f.form.searchEdit()->setText("nothing");
    QTest::mouseClick(f.form.searchButton(), Qt::LeftButton);
    // A pattern that matches no row leaves the current row where it was.
    EXPECT_EQ(f.form.grid()->currentRow(), 3);
}

TEST(Varlistform, IndexEntriesFromThePopup) {
    VarlistFixture f;
    f.form.BuildCatalog(4);
    StringGrid* grid = f.form.grid();
    grid->setCurrent(2, 3); // speed, 00100
    action(f.form.popupMenu(), "VariablemitIndex12")->trigger();
    EXPECT_TRUE(f.dialogs.shown().isEmpty()); // no bracket: nothing, silently
    // On a name without brackets, VariablemitIndex11 inserts a row below it for index 1, the row
    // count grows by one to 257, and the current row stays on the original entry.
    action(f.form.popupMenu(), "VariablemitIndex11")->trigger();
    EXPECT_EQ(grid->rowCount(), 257);
    // The new row copies the source's row number and value, names itself speed[1] and takes the
    // address two higher: 0x0100 + 2 = 00102.
    EXPECT_EQ(grid->rowCells(4), QStringList({"3", "00102", "speed[1]", "0,1"}));
    EXPECT_EQ(grid->currentRow(), 3);

    grid->setCurrent(2, 4);
    action(f.form.popupMenu(), "VariablemitIndex12")->trigger();
    // From speed[1], VariablemitIndex12 adds the next index, speed[2] at 0x0100 + 4 = 00104, in
    // the row below and makes that row current.
    EXPECT_EQ(grid->currentRow(), 5);
    EXPECT_EQ(grid->cell(2, 5), "speed[2]");
    EXPECT_EQ(grid->cell(1, 5), "00104");

    action(f.form.popupMenu(), "VariablemitIndex31")->trigger();
    // VariablemitIndex31 on an entry that already carries an index refuses with a message and adds
    // no row.
    EXPECT_EQ(f.dialogs.lastText(), "variable: speed[2] is already indexing!");
    grid->setCurrent(2, 3);
    action(f.form.popupMenu(), "VariablemitIndex11")->trigger();
    // Adding speed[1] a second time is refused because its name or its address is already in the
    // grid, so the count stays at 258.
    EXPECT_EQ(f.dialogs.lastText(), "variable: speed[1] or adress: 00102 is already existing!");
    EXPECT_EQ(grid->rowCount(), 258);

    // Reloading drops the added rows.
    f.form.LoadVarlist();
    // Loading again rebuilds the grid at 256 rows, drops every added index row and puts maxspeed
    // back in row 4.
    EXPECT_EQ(grid->rowCount(), 256);
    EXPECT_EQ(grid->cell(2, 4), "maxspeed");
}

// Engineering mode lets the user reorder the list. Whatever order it shows
// and whatever comes next (a reconnection, the file order again, a
// controller with other addresses), every name keeps the address that the
// controller reported for its line of varlist.txt.
TEST(Varlistform, EngineeringOrdersKeepEachNameWithItsOwnAddress) {
    QTemporaryDir dir;
    TestShell shell;
    shell.engineeringMode = true;
    shell.project = dir.path() + "/";
    TextFile::writeLines(shell.project + "varlist.txt", {"d=1", "b=2", "c=3", "a=4"});
    ScriptedDialogs dialogs;
    Tvarlistform form{shell};
    StringGrid* grid = form.grid();
    form.LoadVarlist();

    QStringList fileOrderCatalog;
    // Acts as a connection: the controller reports d, b, c and a at base, base + 0x10, base + 0x20
    // and base + 0x30, and fileOrderCatalog becomes what BuildCatalog must give. For base 0x0100
    // that is "d=00100;1" first and "a=00130;4" last.
    const auto connect = [&](uint16_t base) {
        for (int i = 0; i < 4; ++i)
            shell.table[i] = uint16_t(base + 0x10 * i);
        form.BuildCatalog(4);
        fileOrderCatalog.clear();
        const QStringList names{"d", "b", "c", "a"};
        for (int i = 0; i < 4; ++i)
            fileOrderCatalog << names[i] + "=" + hexText(uint16_t(base + 0x10 * i), 5) + ";" +
                                    QString::number(i + 1);
    };
    // Finds a name in column 2, starting at row 1 to skip the title row; -1 when no row holds it.
    const auto rowOf = [&](const QString& name) {
        for (int r = 1; r < grid->rowCount(); ++r) {
            if (grid->cell(2, r) == name)
                return r;
        }
        return -1;
    };
    // The catalog must stay in varlist.txt order whatever order the grid shows, and each name's
    // row must carry its own address in column 1 and its own file value in column 3.
    const auto check = [&] {
        EXPECT_EQ(form.catalog(), fileOrderCatalog);
        for (const QString& line : fileOrderCatalog) {
            const QString name = line.section(u'=', 0, 0);
            const int r = rowOf(name);
            ASSERT_GT(r, 0) << name.toStdString();
            EXPECT_EQ(grid->cell(1, r), line.section(u'=', 1).section(u';', 0, 0))
                << name.toStdString();
            EXPECT_EQ(grid->cell(3, r), line.section(u';', 1)) << name.toStdString();
        }
    };
    connect(0x0100);
    check();

    // The steps run in this order on the same form, each followed by check(), so a step that
    // leaves an address beside the wrong name fails under its own label.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"alphabetic order", [&] { form.alphabetischordnen1()->trigger(); }},
        {"reconnection", [&] { connect(0x0100); }},
        {"index entry on b",
         [&] {
             grid->setCurrent(2, rowOf("b"));
             action(form.popupMenu(), "VariablemitIndex11")->trigger();
             // Under base 0x0100 b lies at 0x0110, so its index 1 is at 0x0112.
             ASSERT_EQ(grid->cell(1, rowOf("b[1]")), "00112");
         }},
        {"adress number order", [&] { form.nachAdressenordnen1()->trigger(); }},
        {"another controller", [&] { connect(0x0200); }},
        {"'varlist.txt' order",
         [&] {
             form.nachvarlistordnen1()->trigger();
             // Ordering by file lines puts d back in row 1 and a in row 4 and drops the index row
             // added for b.
             EXPECT_EQ(rowOf("d"), 1);
             EXPECT_EQ(rowOf("a"), 4);
             EXPECT_EQ(rowOf("b[1]"), -1);
         }},
        {"reconnection", [&] { connect(0x0200); }},
        {"alphabetic order, then reconnection",
         [&] {
             form.alphabetischordnen1()->trigger();
             connect(0x0300);
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        check();
    }
    // No step of the sequence raised any message.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(Varlistform, CurrentRowIsBlueFromColumnOneAndEveryOtherCellWindowColoured) {
    VarlistFixture f;
    f.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    StringGrid* grid = f.form.grid();
    grid->setCurrent(2, 2);
    // The whole grid, so the title row and column 0 are in the picture too;
    // each sample is at a cell's bottom right, away from its text.
    const QImage image = grid->grab().toImage();
    const int titleBottom = grid->horizontalHeader()->geometry().bottom();
    const int col0Right = grid->verticalHeader()->geometry().right();
    // Samples a pixel two pixels inside the bottom right corner of a cell. std::max keeps cellRect
    // on a data cell, so for column 0 or row 0 only the other coordinate comes from it and the
    // header's edge gives the rest.
    const auto colourAt = [&](int col, int row) {
        const QRect r = grid->cellRect(std::max(col, 1), std::max(row, 1));
        return image.pixelColor(col == 0 ? col0Right - 2 : r.right() - 2,
                                row == 0 ? titleBottom - 2 : r.bottom() - 2);
    };
    const QColor blue(0, 0, 255);
    // Cells that are not highlighted are expected in the palette's Base colour, the background an
    // item view paints.
    const QColor window = f.form.palette().color(QPalette::Base);
    // Columns 1 and 3 of current row 2 are blue, while column 0, the title row and every other row
    // keep the Base colour.
    EXPECT_EQ(colourAt(1, 2), blue);
    EXPECT_EQ(colourAt(3, 2), blue);
    const struct {
        int col, row;
    } others[] = {{0, 0}, {1, 0}, {3, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 3}};
    for (const auto& c : others)
        EXPECT_EQ(colourAt(c.col, c.row), window) << c.col << "," << c.row;
}

TEST(Varlistform, AnyButtonDragsTheGridWithItsCurrentRow) {
    VarlistFixture f;
    f.form.BuildCatalog(4);
    f.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    StringGrid* grid = f.form.grid();
    grid->setCurrent(2, 3);
    std::optional<DragSource> dragged;
    // Replacing execDrag captures the mime data of the drag instead of running a platform drag
    // loop, which would block until a drop.
    grid->execDrag = [&](QDrag& drag) { dragged = fromMime(drag.mimeData()); };
    const QPoint p = grid->visualRect(grid->model()->index(3, 2)).center();
    // The drag starts from a middle button press held for 50 ms before release.
    QTest::mousePress(grid->viewport(), Qt::MiddleButton, {}, p);
    QTest::qWait(50);
    QTest::mouseRelease(grid->viewport(), Qt::MiddleButton, {}, p);
    ASSERT_TRUE(dragged);
    // The drag carries the window's object name, the grid's class name and the four cells of
    // current row 3, including the address 00100 from BuildCatalog.
    EXPECT_EQ(*dragged, (DragSource{"varlistform", "StringGrid", {"3", "00100", "speed", "0,1"}}));
}

TEST(Varlistform, UnitsEntryOnlyInEngineeringModeAsksTheShell) {
    VarlistFixture f;
    // Without engineering mode the window has no units1 action at all.
    EXPECT_EQ(action(&f.form, "units1"), nullptr);

    TestShell shell;
    shell.engineeringMode = true;
    Tvarlistform form{shell};
    QAction* units = action(&form, "units1");
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->text(), "Units...");
    // In engineering mode units1 sits in the Bearbeiten1 menu, and triggering it only records a
    // showUnits call in the shell.
    EXPECT_TRUE(form.findChild<QMenu*>("Bearbeiten1")->actions().contains(units));
    units->trigger();
    EXPECT_EQ(shell.calls, QStringList{"showUnits"});
}
