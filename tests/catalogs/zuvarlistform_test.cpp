/*
 * Drives the Tzuvarlistform window with real key, clipboard, mouse and drop events on its
 * StringGrid, whose columns hold an address, the variable, an offset, an extended name and a
 * scaling. The window reads zuvarlist.txt from the shell's project folder the first time it is
 * shown and retries while a load is pending. Cell edits, pastes and drops set a modified flag that
 * line operations leave alone, and close writes the file only when that flag is set. Helpers
 * deliver a drop as Qt would and type into a cell so that its editor commits.
 */
#include "catalogs/tvarlistform.h"
#include "catalogs/tzuvarlistform.h"
#include "catalogs/zuvarlist.h"
#include "common/dragsource.h"
#include "common/scripteddialogs.h"
#include "common/stringgrid.h"
#include "common/textfile.h"
#include "tests/gridinput.h"
#include "tests/testshell.h"

#include "qtprinters.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Column count 5, row count 3 and the five default widths, the seven lines before any row line of
// zuvarlist.txt; a file that starts with them needs two row lines.
const QStringList header{"5", "3", "50", "150", "40", "120", "100"};

// The form is declared last so that the shell it takes is built before it; path() follows the
// shell's project folder, which a test may change.
struct ZuvarFixture {
    ZuvarFixture() { shell.project = dir.path() + "/"; }
    QString path() const { return shell.project + "zuvarlist.txt"; }
    void show() {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QTemporaryDir dir;
    TestShell shell;
    ScriptedDialogs dialogs;
    Tzuvarlistform form{shell};
};

// What a real drag delivers at a point of the target's viewport.
bool dropOnto(StringGrid* target, const QPoint& viewportPos, QMimeData* mime) {
    // Qt's drag and drop events do not take ownership of their mime data, so the helper holds it
    // in a unique_ptr until all three events are sent.
    std::unique_ptr<QMimeData> owned(mime);
    QDragEnterEvent enter(viewportPos, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &enter);
    QDragMoveEvent move(viewportPos, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &move);
    QDropEvent drop(viewportPos, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &drop);
    // Only the drop event's acceptance is returned; an accepted drop may still change nothing, as
    // the drop from another window's grid shows.
    return drop.isAccepted();
}

void typeInto(StringGrid* grid, int col, int row, const QString& text) {
    grid->setCurrent(col, row);
    grid->setFocus();
    for (QChar ch : text) {
        // The first key opens the cell editor, which then takes the focus, so each character goes
        // to whatever holds the focus, and to the grid only while no editor is open.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        if (ch == u'\b')
            QTest::keyClick(target, Qt::Key_Backspace);
        else
            QTest::keyClicks(target, QString(ch));
    }
    // Leaving the cell commits the editor.
    grid->setFocus();
    // Moving to another cell commits the editor: from row 1 to row 2, from any other row to row 1,
    // both in column 1.
    grid->setCurrent(1, row == 1 ? 2 : 1);
}

QAction* action(QWidget* w, const char* name) {
    return w->findChild<QAction*>(name);
}

} // namespace

TEST(Zuvarlistform, DropOfAVariableListRowFillsVariableOffsetAndScaling) {
    ZuvarFixture f;
    // The variable list has two lines, so its row 2 is speed with value "0,1", and
    // identifyDragSource takes that current row.
    TextFile::writeLines(f.shell.project + "varlist.txt", {"a=1", "speed=0,1"});
    Tvarlistform varlist(f.shell);
    varlist.LoadVarlist();
    varlist.grid()->setCurrent(2, 2);
    f.show();
    StringGrid* grid = f.form.grid();
    grid->setRowCells(4, {"00AA0", "old", "7", "low", "9"});

    EXPECT_TRUE(dropOnto(grid, cellCenter(grid, 2, 4), toMime(identifyDragSource(varlist.grid()))));
    // Only the variable, offset and scaling columns change: the name, "0" as offset and the list's
    // value as scaling, while the address and extended name keep "00AA0" and "low". A drop sets
    // the modified flag.
    EXPECT_EQ(grid->rowCells(4), QStringList({"00AA0", "speed", "0", "low", "0,1"}));
    EXPECT_TRUE(f.form.modified());

    // Another window's grid may hover, but its drop changes nothing.
    Tzuvarlistform other(f.shell);
    // Another object name makes the source another window: its drop is accepted but writes no
    // cell.
    other.setObjectName("anzeige1");
    other.grid()->setRowCells(1, {"1", "x", "2", "y", "3"});
    other.grid()->setCurrent(1, 1);
    EXPECT_TRUE(dropOnto(grid, cellCenter(grid, 2, 5), toMime(identifyDragSource(other.grid()))));
    EXPECT_EQ(grid->cell(1, 5), "");
    // A name/value list is refused; so is a drop below the last row.
    EXPECT_FALSE(dropOnto(grid, cellCenter(grid, 2, 5),
                          toMime(DragSource{"spezvarlistform", "ValueListEditor", {"P0", "80"}})));
    // With three rows the last data row is 2; a point 15 pixels below it lies under no row, so the
    // drop there leaves row 2 empty.
    grid->setRowCount(3);
    const QRect last = grid->visualRect(grid->model()->index(2, 1));
    dropOnto(grid, QPoint(last.center().x(), last.bottom() + 15),
             toMime(identifyDragSource(varlist.grid())));
    EXPECT_EQ(grid->cell(1, 2), "");
}

TEST(Zuvarlistform, KeyFiltersPerColumnAndTheModifiedFlag) {
    ZuvarFixture f;
    f.show();
    StringGrid* grid = f.form.grid();
    // Column 1 refuses every key, so nothing reaches the cell and the flag stays clear: refused
    // keys are no modification.
    typeInto(grid, 1, 1, "abc");
    EXPECT_EQ(grid->cell(1, 1), "");
    EXPECT_FALSE(f.form.modified());
    typeInto(grid, 2, 1, "x");
    EXPECT_EQ(grid->cell(2, 1), "");
    EXPECT_FALSE(f.form.modified());

    // '.' is refused in the scaling column, so "1.5" becomes "15", and the keys that got through
    // set the flag.
    typeInto(grid, 4, 1, "1.5");
    EXPECT_EQ(grid->cell(4, 1), "15");
    EXPECT_TRUE(f.form.modified());
    // The offset column drops the letter, while the extended name column keeps dot, space and
    // digits.
    typeInto(grid, 2, 2, "1a2");
    EXPECT_EQ(grid->cell(2, 2), "12");
    typeInto(grid, 3, 2, "low.byte 1");
    EXPECT_EQ(grid->cell(3, 2), "low.byte 1");
}

TEST(Zuvarlistform, PastedTextIsFilteredAndMarksTheListModified) {
    ZuvarFixture f;
    f.show();
    StringGrid* grid = f.form.grid();
    // F2 opens the editor without typing into it and Ctrl+V inserts the clipboard, so the pasted
    // text passes the same per-column filter as typed keys.
    const auto paste = [&](int col, int row, const QString& text) {
        grid->setCurrent(col, row);
        grid->setFocus();
        QApplication::clipboard()->setText(text);
        // F2 opens the editor without typing into it.
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(grid->isEditing());
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        grid->setFocus();
        grid->setCurrent(1, row == 1 ? 2 : 1);
    };
    paste(3, 1, "low byte");
    EXPECT_EQ(grid->cell(3, 1), "low byte");
    EXPECT_TRUE(f.form.modified());
    paste(2, 2, "1a2");
    EXPECT_EQ(grid->cell(2, 2), "12");
    paste(4, 2, "1.5e3x");
    EXPECT_EQ(grid->cell(4, 2), "15e3");

    f.form.close();
    EXPECT_EQ(TextFile::readLines(f.path()).mid(7, 2),
              QStringList({"\t\t\tlow byte\t\t", "\t\t12\t\t15e3\t"}));
}

TEST(Zuvarlistform, ReadOnceOnFirstShowWrittenOnCloseWhenModified) {
    ZuvarFixture f;
    TextFile::writeLines(f.path(), header + QStringList{"00100\tspeed\t2\thi\t1\t", "\t\t\t\t\t"});
    f.show();
    StringGrid* grid = f.form.grid();
    // The file was read on the first show, so no load is pending.
    EXPECT_FALSE(f.form.loadPending());
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->rowCells(1), QStringList({"00100", "speed", "2", "hi", "1"}));

    // Line operations alone are not saved.
    grid->setCurrent(1, 1);
    // Deleting a line does not set the modified flag, so the close below leaves the file at its
    // nine lines.
    action(f.form.popupMenu(), "linedelete1")->trigger();
    EXPECT_EQ(grid->rowCount(), 2);
    f.form.close();
    EXPECT_FALSE(f.form.isVisible());
    EXPECT_EQ(TextFile::readLines(f.path()).size(), 9);

    // A second showing does not reread the file.
    f.show();
    // The second show keeps the two rows in memory instead of reading the file's three.
    EXPECT_EQ(grid->rowCount(), 2);
    typeInto(grid, 3, 1, "z");
    f.form.close();
    EXPECT_FALSE(f.form.modified());
    // The typed edit makes close write every row: the row count is now 2, one data line follows,
    // and the write clears the flag.
    EXPECT_EQ(TextFile::readLines(f.path()),
              QStringList({"5", "2", "50", "150", "40", "120", "100", "\t\t\tz\t\t"}));

    // Closing with the cell editor still open keeps what was typed into it.
    f.show();
    // Typing "7" straight into the grid opens an editor in column 4 of row 1 without committing
    // it; close must take the editor's text into the file.
    grid->setCurrent(4, 1);
    grid->setFocus();
    QTest::keyClicks(grid, "7");
    ASSERT_TRUE(grid->isEditing());
    f.form.close();
    EXPECT_EQ(TextFile::readLines(f.path()).value(7), "\t\t\tz\t7\t");
}

TEST(Zuvarlistform, FileEndingEarlyIsReportedAndTriedAgain) {
    ZuvarFixture f;
    TextFile::writeLines(f.path(), header + QStringList{"00100\tspeed\t2\thi\t1\t"});
    f.show();
    // The header announces two data rows but one follows, so reading fails with one message and
    // the load stays pending.
    EXPECT_EQ(f.dialogs.texts().size(), 1);
    EXPECT_TRUE(f.form.loadPending());
    // The failed read leaves the grid equal to a fresh one from createGrid.
    EXPECT_EQ(f.form.grid()->data(), zuvarlist::createGrid()); // the table as it was

    f.form.hide();
    TextFile::writeLines(f.path(), header + QStringList{"a\t\t\t\t\t", "b\t\t\t\t\t"});
    f.show();
    // Because a load was pending, showing again reads the corrected file and clears it.
    EXPECT_FALSE(f.form.loadPending());
    EXPECT_EQ(f.form.grid()->cell(0, 2), "b");
}

TEST(Zuvarlistform, FailedWriteKeepsTheWindowOpenAndModified) {
    ZuvarFixture f;
    f.show();
    typeInto(f.form.grid(), 3, 1, "x");
    // Pointing the project at a folder that does not exist makes the write on close fail.
    f.shell.project = f.dir.path() + "/missing/";
    f.form.close();
    // A failed write refuses the close: the window stays shown and modified, and one message is
    // shown.
    EXPECT_TRUE(f.form.isVisible());
    EXPECT_TRUE(f.form.modified());
    EXPECT_EQ(f.dialogs.texts().size(), 1);
}

TEST(Zuvarlistform, LineOperationsKeepTheTitleRow) {
    ZuvarFixture f;
    StringGrid* grid = f.form.grid();
    grid->setRowCount(3);
    grid->setRowCells(1, {"1", "a", "1", "", ""});
    grid->setRowCells(2, {"2", "b", "2", "", ""});
    grid->setCurrent(1, 2);
    // Insert puts an empty row at current row 2 and pushes b down to row 3.
    action(f.form.popupMenu(), "lineinsert1")->trigger();
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->rowCells(2), QStringList({"", "", "", "", ""}));
    EXPECT_EQ(grid->cell(1, 3), "b");
    // Append adds the empty row after the last one.
    action(f.form.popupMenu(), "lineappend1")->trigger();
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->cell(1, 4), "");

    grid->setCurrent(1, 1);
    // Six deletes from row 1 ask for more than exist; deletion stops when the title row and one
    // data row are left.
    for (int i = 0; i < 6; ++i)
        action(f.form.popupMenu(), "linedelete1")->trigger();
    EXPECT_EQ(grid->rowCount(), 2); // the last data row stays
    EXPECT_EQ(grid->cell(1, 0), "Variable");
    // None of insert, append or delete sets the modified flag.
    EXPECT_FALSE(f.form.modified());
}

TEST(Zuvarlistform, LeftPressDragsTheGridRightPressOpensThePopup) {
    ZuvarFixture f;
    f.show();
    StringGrid* grid = f.form.grid();
    grid->setRowCells(2, {"001A0", "arr", "2", "x", "1"});
    std::optional<DragSource> dragged;
    grid->execDrag = [&](QDrag& drag) { dragged = fromMime(drag.mimeData()); };

    // A right press opens the popup and does not start the drag timer, so no drag follows it.
    QTest::mousePress(grid->viewport(), Qt::RightButton, {}, cellCenter(grid, 1, 2));
    EXPECT_FALSE(grid->dragTimer()->isActive());
    EXPECT_TRUE(f.form.popupMenu()->isVisible());
    f.form.popupMenu()->hide();
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, cellCenter(grid, 1, 2));

    // A left press starts the drag timer; the 50 ms pause before release lets the drag begin, from
    // the row the press made current.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cellCenter(grid, 1, 2));
    QTest::qWait(50);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cellCenter(grid, 1, 2));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->windowName, "zuvarlistform");
    // The drag names the window and carries all five cells of row 2.
    EXPECT_EQ(dragged->currentRow, QStringList({"001A0", "arr", "2", "x", "1"}));
}
