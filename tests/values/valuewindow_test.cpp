// The display and parameter windows on the offscreen platform, without a
// controller: their elements, handlers, files and drops.
#include "valuewindow_testshell.h"

#include "catalogs/tspezvarlistform.h"
#include "catalogs/tvarlistform.h"
#include "catalogs/tzuvarlistform.h"
#include "catalogs/valuelisteditor.h"
#include "common/dragsource.h"
#include "common/errorreport.h"
#include "common/scripteddialogs.h"
#include "common/stringgridmodel.h"
#include "values/gridfile.h"
#include "values/tanzeigeform.h"
#include "values/teingabeform.h"
#include "values/valuegridlayout.h"
#include "values/valuewindowfactory.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a fresh temporary folder as both start and project folder, an owner widget that
// parents every window, and dialogs that answer with what the test set beforehand and record the
// texts and file dialogs shown.
class ValueWindowTest : public ::testing::Test {
  protected:
    // Both folders end in '/' because file names are appended directly, such as project +
    // "anzeige1.txt" or start + "v.txt".
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        shell.start = dir.path() + "/";
        shell.project = shell.start;
    }

    // A window as the registry makes it: named, titled, with its folder.
    std::unique_ptr<Tanzeigeform> make(WindowKind kind, const QString& name = {}) {
        // A parameter window is also a Tanzeigeform, so one pointer type holds both kinds and the
        // cast only narrows the factory's result.
        std::unique_ptr<Tanzeigeform> w;
        if (kind == WindowKind::Display)
            w.reset(static_cast<Tanzeigeform*>(createDisplayWindow(shell, &owner)));
        else
            w.reset(static_cast<Tanzeigeform*>(createParameterWindow(shell, &owner)));
        // The object name decides the contents file: the folder plus name plus ".txt", for example
        // "anzeige1.txt".
        const QString n =
            name.isEmpty() ? (kind == WindowKind::Display ? "anzeige1" : "eingabe1") : name;
        w->setObjectName(n);
        w->setWindowTitle(kind == WindowKind::Display ? "display window1"
                                                      : "parameterisation window1");
        // The window folder is where the contents file is read on first show and stored on close.
        w->setWindowFolder(shell.project);
        return w;
    }

    // Typing and clicking tests need the window active and its grid focused before the window is
    // exposed.
    static void show(Tanzeigeform* w) {
        w->show();
        QApplication::setActiveWindow(w);
        w->grid()->setFocus();
        // An ASSERT in a void helper ends only this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }

    QTemporaryDir dir;
    ValueWindowShell shell;
    ScriptedDialogs dialogs;
    QWidget owner;
};

// Each action becomes "objectName:text", and separators are included with an empty text, so one
// comparison checks the entries, their order and where separators sit.
QStringList entryNames(const QMenu* menu) {
    QStringList names;
    for (const QAction* a : menu->actions())
        names << a->objectName() + ":" + a->text();
    return names;
}

// --- elements --------------------------------------------------------------

TEST_F(ValueWindowTest, BothKindsAreBuiltAsDesigned) {
    // titles and widths are given per column, including the trailing column with no title and a
    // width of 1. hint1 and hint6 differ in wording between the kinds and are compared as they
    // stand.
    struct Case {
        WindowKind kind;
        QStringList titles;
        QList<int> widths;
        QString hint1, hint6;
        int clientWidth;
    };
    const Case cases[] = {
        {WindowKind::Display,
         {"address", "variable", "value", "description type", "scaling value", "comment", ""},
         {50, 150, 50, 40, 70, 95, 1},
         "Signed integer",
         "Standardized representation with scaling value",
         470},
        {WindowKind::Parameter,
         {"address", "variable", "value", "input value", "y/n", "description type", "scaling value",
          "comment", ""},
         {50, 150, 50, 60, 30, 40, 70, 95, 1},
         "Signed Integer",
         "Standardized representation with standardization value",
         564},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientWidth);
        auto w = make(c.kind);
        // make() never shows the window, and a new window is unlocked.
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->locked());
        StringGrid* g = w->grid();
        EXPECT_EQ(g->objectName(), "stringgrid1");
        ASSERT_EQ(g->colCount(), c.titles.size());
        // 11 rows: the header and ten data rows.
        EXPECT_EQ(g->rowCount(), 11);
        for (int col = 0; col < g->colCount(); ++col) {
            EXPECT_EQ(g->cell(col, 0), c.titles[col]);
            EXPECT_EQ(g->colWidth(col), c.widths[col]);
        }
        EXPECT_EQ(g->defaultRowHeight(), 19);
        EXPECT_TRUE(g->font().bold());
        EXPECT_EQ(w->width(), c.clientWidth);

        auto* file = w->findChild<QMenu*>("Datei1");
        ASSERT_NE(file, nullptr);
        // Separators are the entries N1 to N4 with no text.
        EXPECT_EQ(entryNames(file),
                  QStringList({"ObjektClear:Delete window", "N1:", "open:&Open...",
                               "saveas:&Save as...", "N4:", "mainfocus:&Set focus mainform",
                               "N2:", "Beenden:&Close", "N3:", "Beendenmn:&Close all"}));
        auto* edit = w->findChild<QMenu*>("Bearbeiten");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->title(), "Edit");
        EXPECT_EQ(entryNames(edit),
                  QStringList({"formcaption:Change title", "varlistshow:Show variable list",
                               "zuvarlistshow:Show additional variable list",
                               "spezvarlistshow:Show special variable list"}));
        EXPECT_EQ(entryNames(w->findChild<QMenu*>("PopupMenu1")),
                  QStringList({"insert:Line insert", "append:Line append", "delete:Line delete"}));

        // Seven representation buttons, of which only ToolButton1 starts checked, matching the
        // starting letter "D".
        for (int i = 1; i <= 7; ++i) {
            auto* b = w->findChild<QToolButton*>(QString("ToolButton%1").arg(i));
            ASSERT_NE(b, nullptr);
            EXPECT_FALSE(b->icon().isNull());
            EXPECT_EQ(b->isChecked(), i == 1);
        }
        EXPECT_EQ(w->findChild<QToolButton*>("ToolButton1")->toolTip(), c.hint1);
        EXPECT_EQ(w->findChild<QToolButton*>("ToolButton6")->toolTip(), c.hint6);
        EXPECT_EQ(w->findChild<QToolButton*>("ToolButton5")->toolTip(), "Float-representation");
        // The representation is the letter that clicks into the type column write.
        EXPECT_EQ(w->representation(), "D");

        auto* radio = w->findChild<QGroupBox*>("radiogroup1");
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->title(), "Data update");
        EXPECT_TRUE(w->dataUpdate());

        // Every row and column fits the window as constructed.
        show(w.get());
        // The radio buttons fit under the group's title, whole.
        for (const char* name : {"radiogroup1yes", "radiogroup1no"}) {
            // Sizes are checked only after show(), when the layout has placed the widgets.
            auto* button = w->findChild<QRadioButton*>(name);
            ASSERT_NE(button, nullptr);
            EXPECT_GE(button->height(), button->sizeHint().height()) << name;
            EXPECT_TRUE(radio->contentsRect().contains(button->geometry())) << name;
            EXPECT_TRUE(radio->parentWidget()->rect().contains(radio->geometry())) << name;
        }
        // A scroll maximum of 0 in both directions means every row and column fits without
        // scrolling.
        EXPECT_EQ(g->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0);

        // The bottom button keeps its distance to the right edge.
        w->resize(700, 400);
        // Events are processed so the resize reaches the layout before positions are read.
        QApplication::processEvents();
        if (c.kind == WindowKind::Display) {
            auto* close = w->findChild<QPushButton*>("close");
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(close->text(), "Close");
            // At a width of 700 the close button sits at x = 622, so it follows the right edge.
            EXPECT_EQ(close->x(), 700 - 78);
        } else {
            auto* hidden = w->findChild<QPushButton*>("Beenden");
            auto* send = w->findChild<QPushButton*>("senden");
            ASSERT_NE(hidden, nullptr);
            ASSERT_NE(send, nullptr);
            EXPECT_FALSE(hidden->isVisible());
            EXPECT_EQ(send->text(), "Send");
            // The send button's position is derived from the hidden Beenden button: 700 minus its
            // width minus 2.
            EXPECT_EQ(send->x(), 700 - hidden->width() - 2);
        }
    }
}

// --- representation --------------------------------------------------------------

TEST_F(ValueWindowTest, ToolButtonsChooseTheLetterThatTypeClicksWrite) {
    // Only a locked parameter window refuses to write the letter. A locked display window still
    // writes it.
    struct Case {
        WindowKind kind;
        bool locked;
        bool writes;
    };
    for (const Case c :
         {Case{WindowKind::Display, false, true}, Case{WindowKind::Display, true, true},
          Case{WindowKind::Parameter, false, true}, Case{WindowKind::Parameter, true, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << c.locked);
        auto w = make(c.kind);
        w->setLocked(c.locked);
        show(w.get());
        StringGrid* g = w->grid();
        // The type column differs between the kinds: 3 in a display window and 5 in a parameter
        // window, so the column is taken from roles().
        const int type = w->roles().type;

        // The buttons act as one exclusive group: after the click only button 3 is checked.
        QTest::mouseClick(w->findChild<QToolButton*>("ToolButton3"), Qt::LeftButton);
        EXPECT_EQ(w->representation(), "$");
        for (int i = 1; i <= 7; ++i)
            EXPECT_EQ(w->findChild<QToolButton*>(QString("ToolButton%1").arg(i))->isChecked(),
                      i == 3);

        // A mouse click and a keyboard move into the type column both count.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, type, 2));
        // A click into the type column writes the current letter without an editor being opened.
        EXPECT_EQ(g->cell(type, 2), c.writes ? "$" : "");
        QTest::mouseClick(w->findChild<QToolButton*>("ToolButton7"), Qt::LeftButton);
        QTest::keyClick(g, Qt::Key_Down);
        EXPECT_EQ(g->currentRow(), 3);
        // ToolButton7 selects "U", and moving down with the Down key into row 3 of the type column
        // writes it as a click would.
        EXPECT_EQ(g->cell(type, 3), c.writes ? "U" : "");
        // Other columns are left alone.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, 1, 4));
        // A click into column 1 writes nothing there and nothing into the type column of that row.
        EXPECT_EQ(g->cell(1, 4), "");
        EXPECT_EQ(g->cell(type, 4), "");
    }
}

// --- keys ---------------------------------------------------------------------------

TEST_F(ValueWindowTest, KeyFiltersFollowTheColumns) {
    // Columns per kind: display 4 = scaling and 5 = comment; parameter 3 = input, 4 = y/n and 7 =
    // comment.
    struct Case {
        WindowKind kind;
        bool locked;
        int col;
        QString typed;
        QString expected;
    };
    const WindowKind D = WindowKind::Display, P = WindowKind::Parameter;
    // Worked cases: in "12\b3" the backspace removes the 2, giving "13". In the scaling column a
    // comma passes but a point is refused, so "1.5" becomes "15". In the input column hex letters
    // and signs pass, so "-1aF+x" loses only the x.
    const Case cases[] = {
        {D, false, 4, "a1,5E2", "1,5E2"}, // scaling: number keys only
        {D, false, 4, "1.5", "15"},
        {D, false, 4, "12\b3", "13"},
        {D, false, 5, "speed x.", "speed x."}, // comment: everything
        {D, true, 5, "note", "note"},          // a locked window keeps its comments
        {P, false, 3, "0.5", "05"},            // input: the point is discarded
        {P, false, 3, "-1aF+x", "-1aF+"},
        {P, false, 4, "y", "Y"}, // y/n: the upper-case letter, nothing else
        {P, false, 4, "n", "N"},
        {P, false, 4, "x", ""},
        {P, true, 4, "y", ""},
        {P, false, 7, "a.b", "a.b"},
        {P, true, 3, "12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.kind) << " col " << c.col << " " << c.typed.toStdString());
        auto w = make(c.kind);
        w->setLocked(c.locked);
        show(w.get());
        StringGrid* g = w->grid();
        g->setCurrent(c.col, 2);
        typeInto(g, c.typed);
        // Moving on commits an open editor.
        g->setCurrent(1, 5);
        // Moving to another cell commits an editor still open, so the cell holds the filtered
        // text.
        EXPECT_EQ(g->cell(c.col, 2), c.expected);
    }

    // Cells without an editor: the filter itself refuses every key there.
    const struct {
        WindowKind kind;
        int col;
    } closed[] = {{D, 1}, {D, 2}, {D, 3}, {P, 1}, {P, 2}, {P, 5}, {P, 6}};
    for (const auto& c : closed) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " col " << c.col);
        auto w = make(c.kind);
        StringGrid* g = w->grid();
        // Besides having no editor flag, the key filter itself refuses every key in these cells,
        // including backspace and return.
        EXPECT_FALSE(g->model()->flags(g->model()->index(2, c.col)) & Qt::ItemIsEditable);
        for (QChar key : QStringLiteral("1aD,E-+y\b\r"))
            EXPECT_FALSE(g->keyFilter(c.col, 2, key)) << QString(key).toStdString();
    }
}

// Pasted text passes through the same filter character by character. "a1.5E2 " loses the a, the
// point and the trailing blank and becomes "15E2".
TEST_F(ValueWindowTest, PastedNumbersPassTheKeyFilter) {
    const struct {
        WindowKind kind;
        int col;
        QString pasted;
        QString expected;
    } cases[] = {
        {WindowKind::Display, 4, "a1.5E2 ", "15E2"}, // scaling value
        {WindowKind::Parameter, 3, "0.5xF", "05F"},  // input value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " col " << c.col);
        auto w = make(c.kind);
        show(w.get());
        StringGrid* g = w->grid();
        g->setCurrent(c.col, 2);
        QTest::keyClick(g, Qt::Key_F2);
        ASSERT_TRUE(g->isEditing());
        QApplication::clipboard()->setText(c.pasted);
        // The paste goes to whatever widget holds focus, which is the open cell editor after F2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        g->setCurrent(1, 5);
        EXPECT_EQ(g->cell(c.col, 2), c.expected);
    }
}

TEST_F(ValueWindowTest, EnterNormalisesTheInputToTheRowsRepresentation) {
    struct Case {
        QString type, scaling, typed, shown;
    };
    // F appears to be a word divided by 32768: 0,3 × 32768 = 9830,4 is stored as 9830 and shown as
    // 0,29999. 2 would need 65536, so it is held at 32767 and shown as 0,99997. For D, 40000 is
    // held at 32767.
    const Case cases[] = {
        {"F", "", "0,3", "0,29999"},
        {"F", "", "2", "0,99997"},
        {"$", "", "1a", "001A"},
        {"D", "", "40000", "32767"},
        {"#", "", "101", "0000.0000.0000.0101"},
        {"", "", "12", "12"}, // no type: left as typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto w = make(WindowKind::Parameter);
        show(w.get());
        StringGrid* g = w->grid();
        g->setCell(5, 2, c.type);
        g->setCell(6, 2, c.scaling);
        g->setCurrent(3, 2);
        typeInto(g, c.typed + "\r");
        EXPECT_EQ(g->cell(3, 2).trimmed(), c.shown);
        if (!c.type.isEmpty()) {
            // Right-aligned by blanks in front, up to 10 pixels short of the column.
            const QString text = g->cell(3, 2);
            // The padding is the most that fits: with one leading blank removed the text falls
            // below 50 pixels.
            EXPECT_GE(g->textWidth(text), 60 - 10);
            if (text.startsWith(' ')) {
                EXPECT_LT(g->textWidth(text.mid(1)), 60 - 10);
            }
        }
    }
    // No valid entry above produced a message.
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // "N" with a zero scaling value can't divide: reported, the text stays as typed.
    auto w = make(WindowKind::Parameter);
    show(w.get());
    StringGrid* g = w->grid();
    // Type N with a scaling value of 0.
    g->setCell(5, 1, "N");
    g->setCell(6, 1, "0");
    g->setCurrent(3, 1);
    typeInto(g, "12\r");
    // The text stays exactly as typed, without padding, and one message is shown.
    EXPECT_EQ(g->cell(3, 1), "12");
    EXPECT_EQ(dialogs.texts().size(), 1);
}

// A double click in the y/n column turns Y into N and N into Y, and lower-case y or n into the
// opposite upper-case letter. Other text is left alone, and a lock changes none of this.
TEST_F(ValueWindowTest, DoubleClickTogglesTheMarkAlsoWhenLocked) {
    for (bool locked : {false, true}) {
        auto w = make(WindowKind::Parameter);
        w->setLocked(locked);
        show(w.get());
        StringGrid* g = w->grid();
        const QStringList before{"Y", "N", "y", "n", "x", ""};
        const QStringList after{"N", "Y", "Y", "N", "x", ""};
        for (int i = 0; i < before.size(); ++i)
            g->setCell(4, i + 1, before[i]);
        for (int i = 0; i < before.size(); ++i) {
            // The single click first makes the cell current, so the double click acts on the cell
            // under the mouse.
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, 4, i + 1));
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, 4, i + 1));
            EXPECT_EQ(g->cell(4, i + 1), after[i]) << i << " locked " << locked;
        }
        // Elsewhere a double click changes nothing.
        g->setCell(7, 1, "Y");
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, 7, 1));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, 7, 1));
        // Moving away commits any editor the double click may have opened in the comment column.
        g->setCurrent(1, 5);
        EXPECT_EQ(g->cell(7, 1), "Y");
    }
}

// --- lines -----------------------------------------------------------------------------

TEST_F(ValueWindowTest, LineOperationsWorkOnTheCurrentRow) {
    auto w = make(WindowKind::Display);
    show(w.get());
    StringGrid* g = w->grid();
    // Joins column 1 of every data row, so an empty row shows as an empty item between commas.
    auto col1 = [&] {
        QStringList v;
        for (int r = 1; r < g->rowCount(); ++r)
            v << g->cell(1, r);
        return v.join(',');
    };
    for (int r = 1; r <= 10; ++r) {
        g->setCell(1, r, QString("v%1").arg(r));
        g->setCell(5, r, QString("c%1").arg(r));
    }
    auto trigger = [&](const char* name) { w->findChild<QAction*>(name)->trigger(); };

    g->setCurrent(1, 1);
    // Inserting at row 1 pushes whole rows down, so the comment c1 moves with v1 to row 2.
    trigger("insert");
    EXPECT_EQ(col1(), ",v1,v2,v3,v4,v5,v6,v7,v8,v9,v10");
    EXPECT_EQ(g->cell(5, 1), "");
    EXPECT_EQ(g->cell(5, 2), "c1");

    // Append adds an empty row after the last row wherever the current row is.
    trigger("append");
    EXPECT_EQ(col1(), ",v1,v2,v3,v4,v5,v6,v7,v8,v9,v10,");

    g->setCurrent(1, 3);
    // Row 3 held v2 after the insert, so deleting it leaves v3 and c3 in row 3.
    trigger("delete");
    EXPECT_EQ(col1(), ",v1,v3,v4,v5,v6,v7,v8,v9,v10,");
    EXPECT_EQ(g->cell(5, 3), "c3");

    g->setCurrent(1, g->rowCount() - 1);
    trigger("delete");
    EXPECT_EQ(col1(), ",v1,v3,v4,v5,v6,v7,v8,v9,v10");

    // The last data row is never deleted.
    while (g->rowCount() > 2) {
        // Rows are deleted from the top until only the header and one data row remain.
        g->setCurrent(1, 1);
        trigger("delete");
    }
    trigger("delete");
    // The final delete is refused and the header stays.
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->cell(0, 0), "address");
}

TEST_F(ValueWindowTest, ContextRequestOpensTheLineMenuWithoutMovingTheRow) {
    auto w = make(WindowKind::Display);
    show(w.get());
    StringGrid* g = w->grid();
    g->setCurrent(1, 2);
    const QPoint at = cellCenter(g, 2, 6);
    // A right click is a press and a release before the menu request.
    QTest::mousePress(g->viewport(), Qt::RightButton, {}, at);
    // The press and release themselves must not move the current row from 2.
    QTest::mouseRelease(g->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(g->currentRow(), 2);
    // The menu request is sent by hand as a mouse-caused context event at the same point.
    QContextMenuEvent ev(QContextMenuEvent::Mouse, at, g->viewport()->mapToGlobal(at));
    QApplication::sendEvent(g->viewport(), &ev);
    auto* popup = w->findChild<QMenu*>("PopupMenu1");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(g->currentRow(), 2);
    // The popup is hidden so it does not stay open after the test.
    popup->hide();
}

// --- lock ------------------------------------------------------------------------------

TEST_F(ValueWindowTest, LockedWindowDisablesItsEditingEntriesOnly) {
    // Exactly these ten entries are disabled when locked. The others, such as mainfocus, Beenden
    // and Beendenmn, stay enabled.
    const QStringList disabled{
        "open",        "saveas",      "varlistshow", "zuvarlistshow", "spezvarlistshow",
        "ObjektClear", "formcaption", "insert",      "append",        "delete"};
    for (bool locked : {false, true}) {
        auto w = make(WindowKind::Display);
        w->setLocked(locked);
        show(w.get());
        for (QAction* a : w->findChildren<QAction*>()) {
            // Separators and actions without a name are not checked.
            if (a->isSeparator() || a->objectName().isEmpty())
                continue;
            EXPECT_EQ(a->isEnabled(), !(locked && disabled.contains(a->objectName())))
                << a->objectName().toStdString() << " locked " << locked;
        }
        // Locking leaves the representation buttons and the data update choice usable.
        EXPECT_TRUE(w->findChild<QToolButton*>("ToolButton2")->isEnabled());
        EXPECT_TRUE(w->findChild<QGroupBox*>("radiogroup1")->isEnabled());
    }
}

TEST_F(ValueWindowTest, MenuEntriesReachTheMainWindowAndTheLists) {
    auto w = make(WindowKind::Display);
    show(w.get());
    for (const char* name :
         {"mainfocus", "varlistshow", "zuvarlistshow", "spezvarlistshow", "Beendenmn"})
        w->findChild<QAction*>(name)->trigger();
    // The shell records each call in order, one per triggered entry.
    EXPECT_EQ(shell.calls, QStringList({"focusMain", "showVarlist", "showZuvarlist", "showSpezlist",
                                        "closeMain"}));
    // Showing the variable list from this window marks it as opened by this window.
    EXPECT_TRUE(w->openedVarlist());

    // Closing closes the variable list this window opened, once.
    shell.calls.clear();
    w->findChild<QAction*>("Beenden")->trigger();
    EXPECT_FALSE(w->isVisible());
    show(w.get());
    w->findChild<QPushButton*>("close")->click();
    EXPECT_FALSE(w->isVisible());
    // Only one closeVarlist call after two closes: once the first close has closed the list, the
    // second has nothing left to close.
    EXPECT_EQ(shell.calls, QStringList({"closeVarlist"}));
}

// --- files -------------------------------------------------------------------------------

TEST_F(ValueWindowTest, FirstShowLoadsTheContentsFileAndCloseStoresIt) {
    // Runs the same file cycle for both kinds: load on first show, store on close, no reload on
    // later shows, and a store from closeAndStore while hidden.
    for (WindowKind kind : {WindowKind::Display, WindowKind::Parameter}) {
        SCOPED_TRACE(int(kind));
        auto w = make(kind, kind == WindowKind::Display ? "anzeige3" : "eingabe3");
        const QString file = dir.path() + "/" + w->objectName() + ".txt";
        EXPECT_EQ(w->contentsFile(), file);

        GridData stored = w->grid()->data();
        // The stored file differs from the grid as constructed in two column widths, a cell and a
        // row count of 13.
        stored.setColWidth(0, 80);
        stored.setColWidth(1, 120);
        stored.setCell(0, 1, "001A0");
        stored.setCell(1, 1, "speed with blanks");
        stored.setRowCount(13);
        stored.setCell(1, 12, "last");
        GridFile::store(stored, file);

        show(w.get());
        StringGrid* g = w->grid();
        // firstShowPending is false once the first load has succeeded.
        EXPECT_FALSE(w->firstShowPending());
        EXPECT_EQ(g->rowCount(), 13);
        EXPECT_EQ(g->cell(1, 1), "speed with blanks");
        EXPECT_EQ(g->cell(1, 12), "last");
        EXPECT_EQ(g->colWidth(1), 120);
        // Only the display window puts the address column back to 50.
        EXPECT_EQ(g->colWidth(0), kind == WindowKind::Display ? 50 : 80);
        EXPECT_EQ(g->cell(0, 0), "address");

        // The comment column is taken from roles() because its index differs between the kinds.
        g->setCell(w->roles().comment, 2, "typed");
        w->close();
        EXPECT_FALSE(w->isVisible());
        GridData back = ValueGridLayout::defaultGrid(kind);
        GridFile::load(back, file);
        // The typed cell and the loaded last row both reach the file, so closing stores the whole
        // grid.
        EXPECT_EQ(back.cell(w->roles().comment, 2), "typed");
        EXPECT_EQ(back.cell(1, 12), "last");

        // Shown again from the Window menu: no second load.
        GridFile::store(ValueGridLayout::defaultGrid(kind), file);
        // The file now holds the grid as constructed, yet "last" remains: a second show does not
        // load again.
        show(w.get());
        EXPECT_EQ(g->cell(1, 12), "last");

        // The registry's close of every window stores a hidden one too.
        w->hide();
        g->setCell(1, 3, "while hidden");
        // closeAndStore writes the grid even while the window is hidden, with the cell changed
        // after hiding.
        w->closeAndStore();
        GridFile::load(back, file);
        EXPECT_EQ(back.cell(1, 3), "while hidden");
    }
    // None of the loads or stores above produced a message.
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// Without a file the grid stays exactly as constructed. A file with too few row lines is refused
// as a whole.
TEST_F(ValueWindowTest, MissingOrShortContentsFiles) {
    // No file: the grid as constructed.
    auto fresh = make(WindowKind::Display, "anzeige5");
    show(fresh.get());
    EXPECT_EQ(fresh->grid()->data(), ValueGridLayout::defaultGrid(WindowKind::Display));

    // Fewer row lines than announced: reported, the grid stays as it was, and
    // the next showing tries again.
    auto w = make(WindowKind::Display, "anzeige6");
    QStringList lines = GridFile::linesOf(w->grid()->data());
    // Two counts and seven widths, then only two of the ten row lines.
    lines[9] = "001A0\tkept\t\t\t\t\t\t";
    lines = lines.mid(0, 11);
    QFile f(w->contentsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GridFile::encode(lines));
    f.close();
    show(w.get());
    EXPECT_EQ(dialogs.texts().size(), 1);
    // The first show is still pending after the failed load, so the next show tries the file
    // again.
    EXPECT_TRUE(w->firstShowPending());
    // Even the one row line that was present is not taken over.
    EXPECT_EQ(w->grid()->data(), ValueGridLayout::defaultGrid(WindowKind::Display));
    w->hide();
    show(w.get());
    EXPECT_EQ(dialogs.texts().size(), 2);
}

TEST_F(ValueWindowTest, AWindowThatCannotStoreStaysOpen) {
    auto w = make(WindowKind::Parameter);
    w->setWindowFolder(dir.path() + "/missing/");
    show(w.get());
    // close() returns false when storing fails, here because the folder does not exist, and the
    // window stays visible with one message.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_F(ValueWindowTest, OpenAndSaveAsGoThroughTheDialogs) {
    auto d = make(WindowKind::Display);
    show(d.get());
    d->grid()->setCell(1, 4, "saved");
    const QString anz = dir.path() + "/mine.anz";
    // The save dialog answers with this path, which is written as given.
    dialogs.answerSaveFile(anz);
    d->findChild<QAction*>("saveas")->trigger();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::SaveFile);
    // The save dialog opens in the project folder with filter *.anz and default suffix anz.
    EXPECT_EQ(dialogs.shown()[0].initialFolder, shell.project);
    EXPECT_EQ(dialogs.shown()[0].filter, "*.anz");
    EXPECT_EQ(dialogs.shown()[0].defaultSuffix, "anz");
    GridData back = ValueGridLayout::defaultGrid(WindowKind::Display);
    GridFile::load(back, anz);
    EXPECT_EQ(back.cell(1, 4), "saved");

    // An ".ein" file opened in a display window brings its nine columns.
    auto p = make(WindowKind::Parameter);
    p->grid()->setCell(3, 2, "42");
    const QString ein = dir.path() + "/mine.ein";
    GridFile::store(p->grid()->data(), ein);
    dialogs.clear();
    dialogs.answerOpenFile(ein);
    d->findChild<QAction*>("open")->trigger();
    EXPECT_EQ(dialogs.shown()[0].filter, "*.anz");
    // The loaded file's column count replaces the display grid's, so the parameter file brings
    // nine columns and its input cell.
    EXPECT_EQ(d->grid()->colCount(), 9);
    EXPECT_EQ(d->grid()->cell(3, 2), "42");

    // Cancel, or a file gone since the dialog: nothing happens.
    const GridData now = d->grid()->data();
    // An empty answer means cancel, and a path to a missing file is passed over without a message.
    dialogs.answerOpenFile({});
    d->findChild<QAction*>("open")->trigger();
    dialogs.answerOpenFile(dir.path() + "/gone.anz");
    d->findChild<QAction*>("open")->trigger();
    EXPECT_EQ(d->grid()->data(), now);
    EXPECT_EQ(dialogs.texts(), QStringList());

    dialogs.clear();
    dialogs.answerOpenFile({});
    p->findChild<QAction*>("open")->trigger();
    // A parameter window's open dialog filters *.ein with default suffix ein.
    EXPECT_EQ(dialogs.shown()[0].filter, "*.ein");
    EXPECT_EQ(dialogs.shown()[0].defaultSuffix, "ein");
}

// --- window menu and project keys ---------------------------------------------------------

TEST_F(ValueWindowTest, DeleteWindowAsksAndTakesItsEntryOut) {
    // The menu holds this window's title twice, and removing the window takes out only one of
    // those entries.
    shell.windowMenu = {"display window2", "display window1", "display window1"};
    // The window deletes itself later, so it is released from the unique_ptr and watched through a
    // QPointer instead.
    auto* w = make(WindowKind::Display).release();
    QPointer<Tanzeigeform> alive(w);
    show(w);

    dialogs.answerYesNo(false);
    w->findChild<QAction*>("ObjektClear")->trigger();
    // Pending deferred deletes are run so that a deletion, if any was requested, has happened
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    EXPECT_EQ(dialogs.lastText(), "Do you really want to remove the window?");

    dialogs.answerYesNo(true);
    w->findChild<QAction*>("ObjektClear")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_EQ(shell.windowMenu, QStringList({"display window2", "display window1"}));
    // Removing the window also removes its contents file.
    EXPECT_FALSE(QFile::exists(dir.path() + "/anzeige1.txt"));
}

TEST_F(ValueWindowTest, ChangeTitleRenamesEveryEntryWithTheOldTitle) {
    shell.windowMenu = {"display window1", "graphic window1", "display window1"};
    auto w = make(WindowKind::Display);
    show(w.get());

    // No answer means the title dialog was cancelled and the title stays. The dialog is offered
    // the current title.
    shell.titleAnswer = std::nullopt;
    w->findChild<QAction*>("formcaption")->trigger();
    EXPECT_EQ(shell.titleAsked, "display window1");
    EXPECT_EQ(w->windowTitle(), "display window1");

    shell.titleAnswer = "speeds";
    w->findChild<QAction*>("formcaption")->trigger();
    EXPECT_EQ(w->windowTitle(), "speeds");
    // Every menu entry equal to the old title is renamed, and other titles stay as they are.
    EXPECT_EQ(shell.windowMenu, QStringList({"speeds", "graphic window1", "speeds"}));
}

// Each activation writes this window's name as the focus key, replacing an existing entry of any
// letter case in its place.
TEST_F(ValueWindowTest, ActivationLeavesOneFocusEntry) {
    shell.keys.setLines({"comx=3", "FOCUS=grafik1", "baudrate=5"});
    auto a = make(WindowKind::Display, "anzeige1");
    auto b = make(WindowKind::Parameter, "eingabe2");
    for (Tanzeigeform* w : {a.get(), b.get()}) {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w, &activate);
    }
    // "FOCUS=grafik1" became "focus=eingabe2" at the same position, and only the last activated
    // window remains. The shell is marked modified once per activation or more.
    EXPECT_EQ(shell.keys.lines(), QStringList({"comx=3", "focus=eingabe2", "baudrate=5"}));
    EXPECT_GE(shell.modified, 2);

    shell.keys.clear();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(a.get(), &activate);
    // With no focus entry present, one is added.
    EXPECT_EQ(shell.keys.lines(), QStringList({"focus=anzeige1"}));
}

// --- connection -------------------------------------------------------------------------

TEST_F(ValueWindowTest, ResolutionRewritesAddressesInBothKinds) {
    // Catalog lines have the form name=address;scaling. The register list pairs a name with an
    // address.
    shell.catalogLines = {"speed=001A0;2,5", "temp=00200;0,1"};
    shell.spez = {{"P1DIR", "0B2"}};
    for (WindowKind kind : {WindowKind::Display, WindowKind::Parameter}) {
        SCOPED_TRACE(int(kind));
        auto w = make(kind);
        StringGrid* g = w->grid();
        const ColumnRoles& r = w->roles();
        const QStringList variables{"speed", "SPEED[3].low", "P1DIR", "nothing", ""};
        for (int i = 0; i < variables.size(); ++i) {
            g->setCell(r.variable, i + 1, variables[i]);
            g->setCell(r.address, i + 1, "0FFFF");
            g->setCell(r.scaling, i + 1, "7");
            g->setCell(r.mark, i + 1, "1");
        }
        // Per row: "speed" takes 001A0 and 2,5; "SPEED[3].low" matches regardless of case and adds
        // the index, 0x1A0 + 3 = 001A3; P1DIR takes 0B2 with scaling 1,00.
        w->resolve();
        auto column = [&](int col) {
            QStringList v;
            for (int i = 1; i <= variables.size(); ++i)
                v << g->cell(col, i);
            return v;
        };
        EXPECT_EQ(column(r.address), QStringList({"001A0", "001A3", "0B2", "", ""}));
        // Rows whose name is unknown or empty keep their old scaling value but lose their address.
        EXPECT_EQ(column(r.scaling), QStringList({"2,5", "2,5", "1,00", "7", "7"}));
        // The mark column keeps "1" only on rows that resolved.
        EXPECT_EQ(column(r.mark), QStringList({"1", "1", "1", "", ""}));
        // Resolving writes "v.txt" into the start folder.
        EXPECT_TRUE(QFile::exists(shell.start + "v.txt"));
    }

    // "v.txt" can't be written: the error goes to the caller, the marks are cleared.
    shell.start = dir.path() + "/missing/";
    auto w = make(WindowKind::Display);
    w->grid()->setCell(1, 1, "speed");
    w->grid()->setCell(6, 1, "1");
    // When "v.txt" cannot be written, resolve throws ZorlError, and the row's mark and address are
    // already cleared.
    EXPECT_THROW(w->resolve(), ZorlError);
    EXPECT_EQ(w->grid()->cell(6, 1), "");
    EXPECT_EQ(w->grid()->cell(0, 1), "");
}

// --- drops -------------------------------------------------------------------------------------

bool dropAt(StringGrid* target, const QPoint& pos, const DragSource& source) {
    // The MIME data lives until the drop ends. Enter, move and drop are sent in that order, and
    // the result is whether the drop was accepted.
    std::unique_ptr<QMimeData> mime(toMime(source));
    QDragEnterEvent enter(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &move);
    QDropEvent drop(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &drop);
    return drop.isAccepted();
}

// Resolving fills rows 1 and 3 around a cell being edited in row 2, and the open editor and its
// text survive until moving on commits them.
TEST_F(ValueWindowTest, ResolutionKeepsWhatIsBeingTypedInOtherCells) {
    shell.catalogLines = {"speed=001A0;2,5", "temp=00200;0,1"};
    const struct {
        WindowKind kind;
        int col;
        QString typed;
    } cases[] = {
        {WindowKind::Display, 4, "3,5"},       // scaling, written in the rows around
        {WindowKind::Display, 5, "note"},      // comment
        {WindowKind::Parameter, 3, "12"},      // input value
        {WindowKind::Parameter, 7, "setting"}, // comment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " col " << c.col);
        auto w = make(c.kind);
        show(w.get());
        StringGrid* g = w->grid();
        const ColumnRoles& r = w->roles();
        g->setCell(r.variable, 1, "speed");
        g->setCell(r.variable, 3, "temp");
        g->setCurrent(c.col, 2);
        typeInto(g, c.typed);
        ASSERT_TRUE(g->isEditing());
        w->resolve();
        EXPECT_EQ(g->cell(r.address, 3), "00200");
        // The editor is still open after resolve.
        ASSERT_TRUE(g->isEditing());
        g->setCurrent(1, 5);
        EXPECT_EQ(g->cell(c.col, 2), c.typed);
    }
}

// A drop from any of the three lists fills the row under the mouse with variable, address, scaling
// value and type D. The cells the list does not supply keep their contents.
TEST_F(ValueWindowTest, DropsFromTheThreeListsFillTheRow) {
    Tvarlistform varlist(shell);
    {
        StringGrid* g = varlist.grid();
        g->setRowCount(4);
        g->setRowCells(2, {"2", "001A0", "speed", "2,5"});
        g->setCurrent(2, 2);
    }
    Tzuvarlistform zuvarlist(shell);
    StringGrid* zg = zuvarlist.grid();
    zg->setRowCount(4);
    // The offset " 3 " is trimmed, so this row gives "speed[3].low".
    zg->setRowCells(1, {"001A3", "speed", " 3 ", "low", "0,5"});
    // The offset "x" is not a number and is taken as 0, giving "temp[0].hi".
    zg->setRowCells(3, {"001B0", "temp", "x", "hi", "1"});
    Tspezvarlistform spez(shell);
    spez.list()->setEntries({{"#Ports", ""}, {"P1DIR", "0B2"}, {"P2DIR", "0B4"}});
    spez.list()->setCurrentDataRow(1);

    struct Case {
        const char* what;
        std::function<DragSource()> source;
        QString variable, address, scaling;
    };
    const Case cases[] = {
        {"variable list", [&] { return identifyDragSource(varlist.grid()); }, "speed", "001A0",
         "2,5"},
        {"additional variable list",
         [&] {
             zg->setCurrent(1, 1);
             return identifyDragSource(zg);
         },
         "speed[3].low", "001A3", "0,5"},
        {"offset not a number",
         [&] {
             zg->setCurrent(1, 3);
             return identifyDragSource(zg);
         },
         "temp[0].hi", "001B0", "1"},
        {"register list", [&] { return identifyDragSource(spez.list()); }, "P1DIR", "0B2", "1.00"},
    };
    for (WindowKind kind : {WindowKind::Display, WindowKind::Parameter}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << int(kind) << " " << c.what);
            auto w = make(kind);
            show(w.get());
            StringGrid* g = w->grid();
            const ColumnRoles& r = w->roles();
            g->setCell(r.value, 3, "123");
            g->setCell(r.comment, 3, "keep");
            g->setCell(r.mark, 3, "1");
            // input is negative in a display window, which has no input or y/n column.
            if (r.input >= 0) {
                g->setCell(r.input, 3, "7");
                g->setCell(r.yesNo, 3, "Y");
            }
            const GridData before = g->data();

            // The drop lands on the value cell of row 3 and fills that row.
            EXPECT_TRUE(dropAt(g, cellCenter(g, 2, 3), c.source()));
            EXPECT_EQ(g->cell(r.variable, 3), c.variable);
            EXPECT_EQ(g->cell(r.address, 3), c.address);
            EXPECT_EQ(g->cell(r.scaling, 3), c.scaling);
            // The type is always set to D, whatever the representation chosen.
            EXPECT_EQ(g->cell(r.type, 3), "D");
            EXPECT_EQ(g->cell(r.value, 3), "123");
            EXPECT_EQ(g->cell(r.comment, 3), "keep");
            EXPECT_EQ(g->cell(r.mark, 3), "1");
            if (r.input >= 0) {
                EXPECT_EQ(g->cell(r.yesNo, 3), "N"); // not sent until marked
                EXPECT_EQ(g->cell(r.input, 3), "7");
            }
            // Every other data row is left exactly as before the drop.
            for (int row = 1; row < g->rowCount(); ++row) {
                if (row != 3) {
                    EXPECT_EQ(g->rowCells(row), before.row(row)) << row;
                }
            }
        }
    }
}

// A drop from another value window's grid is accepted but does nothing, and a drop below the last
// row does nothing either. A widget that is no list is refused even when it bears a list's name.
TEST_F(ValueWindowTest, DropsFromOtherGridsOrOffTheRowsChangeNothing) {
    Tvarlistform varlist(shell);
    varlist.grid()->setRowCount(3);
    varlist.grid()->setRowCells(1, {"1", "001A0", "speed", "2,5"});
    varlist.grid()->setCurrent(2, 1);

    auto w = make(WindowKind::Display);
    auto other = make(WindowKind::Display, "anzeige2");
    other->grid()->setCell(1, 1, "foreign");
    show(w.get());
    StringGrid* g = w->grid();
    const GridData before = g->data();

    // Another value window's grid is taken while dragging but the drop does nothing.
    EXPECT_TRUE(dropAt(g, cellCenter(g, 1, 2), identifyDragSource(other->grid())));
    // The point 5 pixels below row 10, the last row, lies off the rows.
    const QRect last = g->visualRect(g->model()->index(10, 1));
    dropAt(g, QPoint(last.center().x(), last.bottom() + 5), identifyDragSource(varlist.grid()));
    EXPECT_EQ(g->data(), before);

    // A plain widget is no drag source at all.
    QWidget plain;
    plain.setObjectName("varlistform");
    // The name alone does not make a drag source, so the drop is refused.
    EXPECT_FALSE(dropAt(g, cellCenter(g, 1, 2), identifyDragSource(&plain)));
    EXPECT_EQ(g->data(), before);
}

} // namespace
