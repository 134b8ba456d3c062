/*
 * Tests the register list form against a real file in a temporary project folder, named by the
 * shell's "spezfuncname" key. The fixture writes that file before showing the form, because only
 * the first show loads it; after that, only `LoadSpezList` reloads. Rows whose name is "#" plus
 * text are section headers. They are filled red, two buttons jump between them, and arrow keys and
 * the wheel step over them. Other tests cover key edits that change only memory, a drag that
 * starts after a delay, and the close button's position. `dialogs` collects any message the form
 * reports, read back through `shown` and `texts`.
 */
#include "catalogs/tspezvarlistform.h"
#include "catalogs/valuelisteditor.h"
#include "common/dragsource.h"
#include "common/scripteddialogs.h"
#include "common/textfile.h"
#include "tests/testshell.h"

#include "qtprinters.h"
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QFrame>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Two sections: "#GroupA=" heads the rows at list index 1 and 2, "#GroupB=" heads index 4. That
// makes five rows, counted from 0.
const QStringList groups{"#GroupA=", "REGA=10", "REGB=11", "#GroupB=", "REGC=20"};

// Member order matters: `dir`, `shell` and `dialogs` exist before `form`, which is given `shell`.
// The file is written before `show`, which triggers the first load.
struct SpezFixture {
    explicit SpezFixture(const QStringList& lines = groups) {
        shell.project = dir.path() + "/";
        shell.keys.set("spezfuncname", "regs.txt");
        TextFile::writeLines(shell.project + "regs.txt", lines);
        form.resize(289, 140); // a few rows visible, so scrolling shows
        form.show();
        // The form is activated and exposed, and the list gets focus last, so key clicks sent to
        // the list act on a shown, focused widget.
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        list()->setFocus();
    }
    ValueListEditor* list() { return form.list(); }
    QPushButton* button(const char* name) { return form.findChild<QPushButton*>(name); }
    QTemporaryDir dir;
    TestShell shell;
    ScriptedDialogs dialogs;
    Tspezvarlistform form{shell};
};

// Sends one wheel notch of 120 units at the widget's centre. A negative y angle means scrolling
// down, as in Qt.
void wheel(QWidget* w, bool down) {
    const QPoint pos = w->rect().center();
    QWheelEvent e(pos, w->mapToGlobal(pos), {}, QPoint(0, down ? -120 : 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(Spezvarlistform, FirstShowLoadsOnceAndLookupIgnoresCase) {
    SpezFixture f;
    EXPECT_EQ(f.form.windowTitle(), "Spezial function register list");
    EXPECT_TRUE(f.form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f.list()->objectName(), "ValueListEditor1");
    EXPECT_EQ(f.list()->rowCount(), 5);
    EXPECT_EQ(f.form.lookup("regb"), QString("11"));
    EXPECT_EQ(f.form.lookup("REGD"), std::nullopt);

    // Another file chosen later shows only through LoadSpezList.
    f.form.hide();
    TextFile::writeLines(f.shell.project + "other.txt", {"X=1"});
    f.shell.keys.set("spezfuncname", "other.txt");
    f.form.show();
    EXPECT_EQ(f.list()->rowCount(), 5);
    f.form.LoadSpezList();
    EXPECT_EQ(f.list()->rowCount(), 1);

    // A missing file or no name leave the list alone, and so does a name with
    // a folder part, even when that names a file.
    f.shell.keys.set("spezfuncname", "gone.txt");
    f.form.LoadSpezList();
    QDir(f.shell.project).mkdir("sub");
    TextFile::writeLines(f.shell.project + "sub/regs.txt", {"A=1", "B=2"});
    // Both spellings exist as files, so each name in the loop is refused for its folder part, not
    // for a missing file.
    TextFile::writeLines(f.shell.project + "sub\\regs.txt", {"A=1", "B=2"});
    QTemporaryDir beside; // a folder next to the project folder
    TextFile::writeLines(beside.path() + "/regs.txt", {"A=1", "B=2"});
    // A relative name that climbs out of the project folder into `beside`.
    const QString outside = "../" + QFileInfo(beside.path()).fileName() + "/regs.txt";
    for (const QString& name :
         {QStringLiteral("sub/regs.txt"), QStringLiteral("sub\\regs.txt"), outside}) {
        f.shell.keys.set("spezfuncname", name);
        f.form.LoadSpezList();
        EXPECT_EQ(f.list()->rowCount(), 1) << name.toStdString();
    }
    f.shell.keys.set("spezfuncname", "");
    f.form.LoadSpezList();
    EXPECT_EQ(f.list()->rowCount(), 1);
    // None of these refusals reported anything; only a failed read does, as the next test shows.
    EXPECT_TRUE(f.dialogs.shown().isEmpty());
}

TEST(Spezvarlistform, UnreadableFileIsReportedAndKeepsTheRows) {
    SpezFixture f;
    // Read as root too: reading this file fails with an I/O error.
    f.shell.project = "/proc/self/";
    f.shell.keys.set("spezfuncname", "mem");
    f.form.LoadSpezList();
    // The message names "spezreg.txt", not the configured "mem", and the five loaded rows stay.
    EXPECT_EQ(f.dialogs.texts(), QStringList({"Daten in \"spezreg.txt\" not ok!"}));
    EXPECT_EQ(f.list()->rowCount(), 5);
}

TEST(Spezvarlistform, SectionHeadersAreDrawnRed) {
    SpezFixture f({"#GroupA=", "REGA=10", "#=", "#GroupB=x"});
    // A name of "#" followed by more text gives red; "#" alone gives nullopt, so that row is drawn
    // normally.
    EXPECT_EQ(Tspezvarlistform::headerFill("#GroupA"), QColor(255, 0, 0));
    EXPECT_EQ(Tspezvarlistform::headerFill("#"), std::nullopt);
    // Row 1 is made current, so the sampled rows 0, 2 and 3 are not the current row.
    f.list()->setCurrentDataRow(1);
    const QImage image = f.list()->viewport()->grab().toImage();
    const auto colourAt = [&](int col, int row) {
        const QRect r = f.list()->visualRect(f.list()->model()->index(row, col));
        // Samples a pixel two pixels inside the bottom-right corner of the cell.
        return image.pixelColor(r.right() - 2, r.bottom() - 2);
    };
    for (int col : {0, 1}) {
        EXPECT_EQ(colourAt(col, 0), QColor(255, 0, 0));
        EXPECT_EQ(colourAt(col, 3), QColor(255, 0, 0));
        EXPECT_NE(colourAt(col, 1), QColor(255, 0, 0));
        EXPECT_NE(colourAt(col, 2), QColor(255, 0, 0)); // "#" alone
    }
}

TEST(Spezvarlistform, NextAndPreviousJumpBetweenSections) {
    // Long enough that the list can scroll any section to the top.
    QStringList lines = groups;
    // Twelve rows after REGC make seventeen in all, enough for the list to scroll any header to
    // the top.
    for (int i = 0; i < 12; ++i)
        lines << QString("REGX%1=%1").arg(30 + i);
    SpezFixture f(lines);
    f.list()->setCurrentDataRow(1);
    // From row 1, Button1 finds the header at row 3, scrolls it to the top and selects row 4 below
    // it. Button2 returns to header 0 and selects row 1.
    QTest::mouseClick(f.button("Button1"), Qt::LeftButton);
    EXPECT_EQ(f.list()->topRow(), 3);
    EXPECT_EQ(f.list()->currentDataRow(), 4);
    QTest::mouseClick(f.button("Button2"), Qt::LeftButton);
    EXPECT_EQ(f.list()->topRow(), 0);
    EXPECT_EQ(f.list()->currentDataRow(), 1);
    QTest::mouseClick(f.button("Button2"), Qt::LeftButton); // no section before
    EXPECT_EQ(f.list()->currentDataRow(), 1);
}

TEST(Spezvarlistform, ArrowsAndWheelPassOverHeaders) {
    SpezFixture f(
        {"#GroupA=", "REGA=10", "REGB=11", "#GroupB=", "REGC=20", "#=", "REGD=30", "#End="});
    ValueListEditor* list = f.list();
    struct Step {
        int from;
        bool down;
        bool useWheel;
        int to;
    };
    // Each step gives the start row, the direction, wheel or arrow key, and the expected row. For
    // example, down from 2 skips header 3 and lands on 4.
    const Step steps[] = {
        {2, true, false, 4}, {4, false, false, 2}, {2, true, true, 4},
        {4, false, true, 2}, {1, false, false, 0}, // a header in the first row stops the selection
        {4, true, false, 5},                       // "#" alone is no header here
        {6, true, true, 7},                        // a header in the last row stops it too
        {6, true, false, 7},
    };
    for (const Step& s : steps) {
        list->setCurrentDataRow(s.from);
        if (s.useWheel)
            wheel(list->viewport(), s.down);
        else
            QTest::keyClick(list, s.down ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(list->currentDataRow(), s.to) << s.from << (s.down ? " down" : " up");
    }
    EXPECT_EQ(list->rowCount(), 8); // stepping onto the last row added none
}

TEST(Spezvarlistform, KeyboardAddsAndDeletesRowsInMemory) {
    SpezFixture f;
    ValueListEditor* list = f.list();
    // Down on the last row appends a row. Insert on that nameless row adds nothing, while Insert
    // on row 1 adds an empty row above REGA.
    list->setCurrentDataRow(4);
    QTest::keyClick(list, Qt::Key_Down); // on the last row: appends
    EXPECT_EQ(list->rowCount(), 6);
    EXPECT_EQ(list->currentDataRow(), 5);
    QTest::keyClick(list, Qt::Key_Down); // the new row has no name
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_EQ(list->rowCount(), 6);
    list->setCurrentDataRow(1);
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_EQ(list->rowCount(), 7);
    EXPECT_EQ(list->name(1), "");
    EXPECT_EQ(list->name(2), "REGA");
    list->setCurrentDataRow(2);
    // Ctrl+Delete removes REGA's row; the plain Delete then removes nothing, so the count goes
    // from 7 to 6.
    QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Delete); // without Ctrl nothing
    EXPECT_EQ(list->rowCount(), 6);
    EXPECT_EQ(f.form.lookup("REGA"), std::nullopt);

    f.form.LoadSpezList(); // the file is unchanged
    EXPECT_EQ(list->rowCount(), 5);
}

TEST(Spezvarlistform, MousePressStartsADragOfTheCurrentRow) {
    SpezFixture f;
    std::optional<DragSource> dragged;
    // `execDrag` is replaced so the drag's mime data is captured instead of running a drag.
    f.list()->execDrag = [&](QDrag& drag) { dragged = fromMime(drag.mimeData()); };
    const QRect row2 = f.list()->visualRect(f.list()->model()->index(2, 0));
    QTest::mousePress(f.list()->viewport(), Qt::LeftButton, {}, row2.center());
    // The press starts a 10 ms timer. Waiting 50 ms with the button down lets it fire, which drags
    // the form name, the list's class and row 2's name and value.
    EXPECT_TRUE(f.form.dragTimer()->isActive());
    EXPECT_EQ(f.form.dragTimer()->interval(), 10);
    QTest::qWait(50);
    QTest::mouseRelease(f.list()->viewport(), Qt::LeftButton, {}, row2.center());
    ASSERT_TRUE(dragged);
    EXPECT_EQ(*dragged, (DragSource{"spezvarlistform", "ValueListEditor", {"REGB", "11"}}));

    // A click shorter than the delay starts none.
    dragged.reset();
    // The click releases before the 10 ms delay, and no drag follows even after 30 ms.
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, row2.center());
    QTest::qWait(30);
    EXPECT_FALSE(dragged);
}

TEST(Spezvarlistform, CloseButtonFollowsTheRightEdge) {
    SpezFixture f;
    auto* panel = f.form.findChild<QFrame*>("Panel1");
    // At both widths Button3 sits 78 pixels left of Panel1's right edge, so it follows resizing.
    for (int width : {289, 420}) {
        f.form.resize(width, 300);
        QApplication::processEvents();
        EXPECT_EQ(f.button("Button3")->x(), panel->width() - 78);
    }
    QTest::mouseClick(f.button("Button3"), Qt::LeftButton);
    EXPECT_FALSE(f.form.isVisible());
}
