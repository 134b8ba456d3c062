/*
 * Drives a StringGrid in a shown window with Qt test events and checks it from outside: the model
 * it exposes, with row 0 and column 0 as headers, the GridData round trip, the hooks it calls for
 * key filtering, edit and select permission, clicks, context menus, drawing, dragging and
 * dropping, batched change reports, and per-cell dimming and notes. Grid calls take the column
 * first and the row second, while model indexes take the row first. GridWindow gives each test the
 * same four-column, six-row grid with titles and row numbers filled in.
 */
#include "common/dragsource.h"
#include "common/stringgrid.h"
#include "common/stringgridmodel.h"
#include "tests/gridinput.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A shown top-level window holding one grid: 4 columns, title row + 5 rows.
struct GridWindow {
    // The window is shown and made active and the grid is focused before the wait for exposure, so
    // key clicks reach the grid and cell rectangles and grabbed pixels are real.
    explicit GridWindow(const QString& name = "anzeige1") {
        window.setObjectName(name);
        auto* layout = new QVBoxLayout(&window);
        // Four columns and six rows; the column count comes first.
        grid = new StringGrid(4, 6, &window);
        layout->addWidget(grid);
        const QStringList titles{"address", "variable", "value", "comment"};
        for (int c = 0; c < 4; ++c)
            grid->setCell(c, 0, titles[c]);
        for (int r = 1; r < 6; ++r)
            grid->setCell(0, r, QString::number(r));
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        grid->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QPoint cellCenter(int col, int row) const { return ::cellCenter(grid, col, row); }
    void type(const QString& text) { typeInto(grid, text); }

    QWidget window;
    StringGrid* grid;
};

} // namespace

// m->index(3, 2) reads what setCell(2, 3) wrote, because the model takes the row first.
TEST(StringGrid, EveryCellIncludingTitlesIsReadableThroughTheModel) {
    GridWindow w;
    StringGrid& g = *w.grid;
    g.setCell(2, 3, "4711");
    const QAbstractItemModel* m = g.model();
    EXPECT_EQ(m->rowCount(), 6);
    EXPECT_EQ(m->columnCount(), 4);
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), "address");
    EXPECT_EQ(m->data(m->index(0, 3)).toString(), "comment");
    EXPECT_EQ(m->data(m->index(4, 0)).toString(), "4");
    EXPECT_EQ(m->data(m->index(3, 2)).toString(), "4711");
    // The fixed cells are what the headers show, so they stay in sight.
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "variable");
    EXPECT_EQ(m->headerData(5, Qt::Vertical).toString(), "5");
    EXPECT_TRUE(g.horizontalHeader()->isVisible());
    // Row 0 and column 0 are hidden as cells because the headers already show them.
    EXPECT_TRUE(g.isRowHidden(0));
    EXPECT_TRUE(g.isColumnHidden(0));
    // Hiding the fixed column must not cost it its width.
    EXPECT_EQ(g.colWidth(0), 64);
    EXPECT_EQ(g.verticalHeader()->width(), 64);
    // The current cell starts at the first non-fixed one.
    EXPECT_EQ(g.currentCol(), 1);
    EXPECT_EQ(g.currentRow(), 1);
}

// A default grid has no cells; the fixed row and column, and a valid current cell at (1, 1),
// appear once the counts are set.
TEST(StringGrid, AGridThatStartsEmptyGetsItsFixedCellsLater) {
    StringGrid g;
    g.setColCount(3);
    g.setRowCount(4);
    g.setCell(1, 0, "title");
    EXPECT_TRUE(g.isRowHidden(0));
    EXPECT_TRUE(g.isColumnHidden(0));
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(), "title");
    EXPECT_EQ(g.currentCol(), 1);
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_TRUE(g.currentIndex().isValid());
}

TEST(StringGrid, DataRoundTripAndColumnWidths) {
    GridWindow w;
    StringGrid& g = *w.grid;
    g.setColWidth(0, 50);
    g.setColWidth(2, 70);
    g.setColWidth(3, 1); // the hidden mark column of value windows
    EXPECT_EQ(g.columnWidth(2), 70);
    EXPECT_EQ(g.columnWidth(3), 1);
    // setColWidth(0) sizes the vertical header, since column 0 is shown there.
    EXPECT_EQ(g.verticalHeader()->width(), 50);

    // Sizing a column by hand is kept in the grid data.
    g.horizontalHeader()->resizeSection(1, 123);
    EXPECT_EQ(g.colWidth(1), 123);
    EXPECT_EQ(g.data().colWidth(1), 123);

    // setData replaces all contents, counts and widths included, and data() must give back an
    // equal GridData.
    GridData d = g.data();
    d.setColCount(9);
    d.setRowCount(3);
    d.setCell(8, 2, "x");
    d.setColWidth(8, 33);
    g.setData(d);
    EXPECT_EQ(g.data(), d);
    EXPECT_EQ(g.colCount(), 9);
    EXPECT_EQ(g.cell(8, 2), "x");
    EXPECT_EQ(g.columnWidth(8), 33);
    EXPECT_TRUE(g.isRowHidden(0)); // still a title row after the reset

    g.setRowCount(8);
    EXPECT_EQ(g.model()->rowCount(), 8);
    EXPECT_EQ(g.cell(1, 7), "");
    // insertRow(1) moves the x from row 2 to row 3, and removeRow(1) moves it back.
    g.insertRow(1);
    EXPECT_EQ(g.cell(8, 3), "x");
    g.removeRow(1);
    EXPECT_EQ(g.cell(8, 2), "x");

    // Shrinking past the current row leaves the last row current.
    g.setCurrent(2, 6);
    // Shrinking from 8 rows to 4 takes current row 6 to row 3, the last, and keeps column 2;
    // removing the current row 3 then leaves row 2 current.
    g.setRowCount(4);
    EXPECT_EQ(g.currentRow(), 3);
    EXPECT_EQ(g.currentCol(), 2);
    g.setCurrent(3, 3);
    g.removeRow(3);
    EXPECT_EQ(g.currentRow(), 2);

    // textWidth measures with the grid's own font.
    EXPECT_EQ(g.textWidth("WWW"), g.fontMetrics().horizontalAdvance("WWW"));
    EXPECT_GT(g.textWidth("WWW"), g.textWidth("i"));
}

// The filter gets each character with its cell and returns whether to keep it; onEnter runs after
// the commit, so g.cell already holds the typed text.
TEST(StringGrid, KeyFilterAppliesToGridAndEditorAndEnterSeesTheTypedText) {
    GridWindow w;
    StringGrid& g = *w.grid;
    QString seen;
    // Column 2 takes digits, "," and Backspace; column 1 nothing.
    g.keyFilter = [&](int col, int, QChar ch) {
        seen += ch;
        return col == 2 && (ch.isDigit() || ch == u',' || ch == u'\b' || ch == u'\r');
    };
    g.canEdit = [](int col, int) { return col == 2; };
    QStringList entered;
    g.onEnter = [&](int col, int row) {
        entered << QString("%1:%2:%3").arg(col).arg(row).arg(g.cell(col, row));
    };

    // Column 1 is refused by both the filter and canEdit, so no editor opens and the cell stays
    // empty.
    g.setCurrent(1, 2);
    w.type("ab1");
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.cell(1, 2), "");

    g.setCurrent(2, 2);
    seen.clear();
    // Of 1a,.5x9 the filter keeps 1 , 5 9, giving 1,59; Backspace removes the 9, and Enter commits
    // 1,5 and calls onEnter once.
    w.type("1a,.5x9\b\r");
    EXPECT_EQ(g.cell(2, 2), "1,5");
    EXPECT_EQ(entered, QStringList{"2:2:1,5"});
    EXPECT_FALSE(g.isEditing());
    // Every character reached the filter exactly once, Backspace and Enter included.
    EXPECT_EQ(seen, "1a,.5x9\b\r");

    // A discarded Enter neither closes the editor nor reaches the Enter hook.
    g.keyFilter = [](int, int, QChar ch) { return ch != u'\r'; };
    // Here 7 is kept but Enter is dropped, so the editor stays open and onEnter is not called a
    // second time.
    w.type("7\r");
    EXPECT_TRUE(g.isEditing());
    EXPECT_EQ(entered.size(), 1);
}

// Text that arrives other than by key presses, through Ctrl+V, the context menu's paste, an input
// method commit or a drop, must reach the filter one character at a time.
TEST(StringGrid, PastedAndDroppedTextPassesTheKeyFilterCharacterByCharacter) {
    GridWindow w;
    StringGrid& g = *w.grid;
    QString seen;
    // Digits and one "," only: the filter sees the text typed so far.
    g.keyFilter = [&](int col, int, QChar ch) {
        seen += ch;
        const auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        const bool comma = ch == u',' && (!e || !e->text().contains(u','));
        return col == 2 && (ch.isDigit() || comma || ch == u'\b' || ch == u'\r');
    };
    g.canEdit = [](int col, int) { return col == 2; };
    g.setCurrent(2, 2);
    // Typing 1 opens the editor and gives it focus; the filter's comma rule reads that editor's
    // text.
    w.type("1");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);

    seen.clear();
    // After the typed 1, the filter keeps 2 , 3 4 of 2a,3.,x4 and refuses the second comma because
    // the editor already holds one, so the text is 12,34 while seen records all eight characters.
    QApplication::clipboard()->setText("2a,3.,x4");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "12,34");
    EXPECT_EQ(seen, "2a,3.,x4");

    // The editor's own context menu.
    QApplication::clipboard()->setText("5b\t6");
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                editor->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(editor, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QAction* paste = menu->findChild<QAction*>("edit-paste");
    ASSERT_TRUE(paste);
    paste->trigger();
    menu->close();
    EXPECT_EQ(editor->text(), "12,3456");

    // What an input method commits is typed text too.
    QInputMethodEvent composed;
    composed.setCommitString("x0");
    QApplication::sendEvent(editor, &composed);
    EXPECT_EQ(editor->text(), "12,34560");

    // Text dropped into the editor.
    QMimeData mime;
    mime.setText("7c8,9");
    const QPoint at = editor->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(editor, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(editor, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(editor, &drop);
    EXPECT_EQ(editor->text().size(), 11) << editor->text().toStdString();
    EXPECT_EQ(editor->text().count(u','), 1) << editor->text().toStdString();
    EXPECT_FALSE(editor->text().contains(u'c'));

    // Enter commits exactly what the editor holds.
    const QString typed = editor->text();
    w.type("\r");
    EXPECT_EQ(g.cell(2, 2), typed);
}

// canSelect allows only columns 1 and 2; onClick counts moves of the current cell, while
// onMouseDown sees every press, refused or not.
TEST(StringGrid, SelectionPermissionAndClicks) {
    GridWindow w;
    StringGrid& g = *w.grid;
    g.canSelect = [](int col, int) { return col == 1 || col == 2; };
    int clicks = 0;
    g.onClick = [&] { ++clicks; };
    QList<Qt::MouseButton> pressed;
    g.onMouseDown = [&](Qt::MouseButton b, const QPoint&) { pressed << b; };

    g.setCurrent(2, 1);
    QTest::keyClick(&g, Qt::Key_Right); // column 3 is refused
    EXPECT_EQ(g.currentCol(), 2);
    EXPECT_EQ(clicks, 0);
    // Moving down to row 2 is allowed and counts as the first click.
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.currentRow(), 2);
    EXPECT_EQ(clicks, 1);

    // A click on the refused cell (3, 4) moves nothing and adds no click, but onMouseDown still
    // records it.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, w.cellCenter(3, 4));
    EXPECT_EQ(g.currentCol(), 2);
    EXPECT_EQ(g.currentRow(), 2);
    EXPECT_EQ(clicks, 1);

    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, w.cellCenter(1, 4));
    EXPECT_EQ(g.currentCol(), 1);
    EXPECT_EQ(g.currentRow(), 4);
    EXPECT_EQ(clicks, 2);

    // Dragging the pointer onto a refused cell does not move there either.
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, w.cellCenter(1, 3));
    QTest::mouseMove(g.viewport(), w.cellCenter(3, 3));
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, w.cellCenter(3, 3));
    EXPECT_EQ(g.currentCol(), 1);
    EXPECT_EQ(g.currentRow(), 3);

    // A right click leaves the current cell alone.
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, w.cellCenter(2, 5));
    EXPECT_EQ(g.currentRow(), 3);
    // Three left presses, on refused (3, 4), on (1, 4) and the drag's press, then the right click.
    EXPECT_EQ(pressed, (QList<Qt::MouseButton>{Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                               Qt::RightButton}));

    int doubles = 0;
    g.onDoubleClick = [&] { ++doubles; };
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, w.cellCenter(2, 3));
    EXPECT_EQ(doubles, 1);
}

// onContextMenu gets the point in the grid's coordinates, mapped from the viewport, and cellAt
// turns it into a (column, row) pair.
TEST(StringGrid, ContextMenuRequestReportsTheGridPosition) {
    GridWindow w;
    StringGrid& g = *w.grid;
    std::optional<QPoint> at;
    g.onContextMenu = [&](const QPoint& p) { at = p; };
    const QPoint vp = w.cellCenter(2, 3);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, vp, g.viewport()->mapToGlobal(vp));
    QApplication::sendEvent(g.viewport(), &ev);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*at, g.viewport()->mapTo(&g, vp));
    EXPECT_EQ(g.cellAt(*at), std::make_pair(2, 3));
}

// Writes are reported as dataChanged signals; inside a batch they are held back and merged when
// the batch ends.
TEST(StringGrid, ABatchOfWritesIsReportedOncePerColumnRun) {
    GridWindow w;
    StringGrid& g = *w.grid;
    g.setRowCount(200);
    QSignalSpy changed(g.model(), &QAbstractItemModel::dataChanged);

    g.setCell(2, 5, "a");
    g.setCell(2, 5, "a"); // unchanged: nothing to report
    EXPECT_EQ(changed.count(), 1);
    changed.clear();

    {
        // Batch ends its update when it goes out of scope; the inner beginUpdate and endUpdate
        // pairs only nest, so nothing is sent before the outer end.
        StringGrid::Batch batch(&g);
        for (int r = 10; r < 150; ++r) {
            g.beginUpdate(); // nested batches count
            g.setCell(2, r, QString::number(r));
            g.setCell(3, r, "x");
            g.endUpdate();
        }
        EXPECT_EQ(changed.count(), 0);
    }
    // 140 rows written in 2 columns are 280 writes but only 2 signals, one per column, each from
    // row 10 to row 149.
    ASSERT_EQ(changed.count(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto tl = changed[i][0].value<QModelIndex>();
        const auto br = changed[i][1].value<QModelIndex>();
        EXPECT_EQ(tl.row(), 10);
        EXPECT_EQ(tl.column(), 2 + i);
        EXPECT_EQ(br.row(), 149);
        EXPECT_EQ(br.column(), 2 + i);
    }
    EXPECT_EQ(g.cell(2, 77), "77");

    // Rows removed inside a batch do not leave a report past the end.
    changed.clear();
    // Row 190 disappears when the grid shrinks to 50 rows, so the single report ends at row 20.
    g.beginUpdate();
    g.setCell(1, 190, "late");
    g.setCell(1, 20, "kept");
    g.setRowCount(50);
    g.endUpdate();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 20);

    // A title written in a batch reaches the header.
    QSignalSpy headers(g.model(), &QAbstractItemModel::headerDataChanged);
    g.beginUpdate();
    g.setCell(2, 0, "new title");
    g.endUpdate();
    EXPECT_EQ(headers.count(), 1);
    EXPECT_EQ(g.model()->headerData(2, Qt::Horizontal).toString(), "new title");
}

// An open editor must survive a batch that writes other cells, and the report must cover only the
// written cells, including (0, 1) in the fixed column.
TEST(StringGrid, ABatchLeavesOpenEditorsOfUnwrittenCellsAlone) {
    GridWindow w;
    StringGrid& g = *w.grid;
    g.canEdit = [](int col, int) { return col >= 1; };
    g.setCurrent(2, 3);
    w.type("typed");
    ASSERT_TRUE(g.isEditing());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);

    // Cells around the editor, as a resolution writes address and mark
    // columns of other rows.
    QSignalSpy changed(g.model(), &QAbstractItemModel::dataChanged);
    {
        StringGrid::Batch batch(&g);
        g.setCell(1, 2, "a");
        g.setCell(3, 4, "b");
        g.setCell(3, 5, "c");
        g.setCell(0, 1, "9");
    }
    EXPECT_EQ(editor->text(), "typed");
    EXPECT_TRUE(g.isEditing());
    // What was reported covers the written cells and nothing else.
    QSet<std::pair<int, int>> reported;
    // Each signal's rectangle is expanded into single cells, so a merged run passes only if every
    // cell in it was written.
    for (const QList<QVariant>& signal : changed) {
        const auto tl = signal[0].value<QModelIndex>();
        const auto br = signal[1].value<QModelIndex>();
        for (int c = tl.column(); c <= br.column(); ++c)
            for (int r = tl.row(); r <= br.row(); ++r)
                reported.insert({c, r});
    }
    EXPECT_EQ(reported, (QSet<std::pair<int, int>>{{1, 2}, {3, 4}, {3, 5}, {0, 1}}));
    EXPECT_EQ(g.cell(3, 5), "c");

    // The editor's own cell written from outside still shows the new text.
    {
        StringGrid::Batch batch(&g);
        g.setCell(2, 3, "outside");
        g.setCell(1, 1, "x");
    }
    EXPECT_EQ(editor->text(), "outside");
}

// drawCell returns true when it painted the cell itself and false to keep the default drawing;
// colours are read from a grab of the viewport at cell centres.
TEST(StringGrid, DrawHookPaintsTheCurrentRow) {
    GridWindow w;
    StringGrid& g = *w.grid;
    g.setRowSelect(true);
    g.drawCell = [&g](QPainter& p, const QRect& r, int col, int row) {
        if (row != g.currentRow() || col < 1)
            return false;
        p.fillRect(r, Qt::blue);
        return true;
    };
    g.setCurrent(1, 2);
    auto colourAt = [&](int col, int row) {
        const QImage img = g.viewport()->grab().toImage();
        return img.pixelColor(w.cellCenter(col, row));
    };
    EXPECT_EQ(colourAt(2, 2), QColor(Qt::blue));
    EXPECT_NE(colourAt(2, 3), QColor(Qt::blue));
    g.setCurrent(1, 3); // the old row is painted normally again
    EXPECT_EQ(colourAt(3, 3), QColor(Qt::blue));
    EXPECT_NE(colourAt(2, 2), QColor(Qt::blue));
}

// Dimming is a per-cell mark shown as grey text through Qt::ForegroundRole; the text itself does
// not change.
TEST(StringGrid, DimmedCellsAreDrawnGreyAndTheMarksMoveWithTheirRows) {
    GridWindow w;
    StringGrid& g = *w.grid;
    for (int r = 1; r < 6; ++r)
        g.setCell(2, r, "8888");
    g.setCurrent(1, 1);
    // The darkest pixel of a cell's text: black when current, grey when not.
    auto darkest = [&](int col, int row) {
        const QImage img = g.viewport()->grab().toImage();
        const QRect cell = g.visualRect(g.model()->index(row, col));
        // The value starts at white, 255, and keeps the lowest grey of any pixel in the cell.
        int value = 255;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.right(); ++x)
                value = std::min(value, qGray(img.pixel(x, y)));
        return value;
    };
    const QAbstractItemModel* m = g.model();
    auto dimmed = [&](int row) { return m->data(m->index(row, 2), Qt::ForegroundRole).isValid(); };
    // Undimmed text reaches below 60; dimmed, it stays between 90 and 200.
    EXPECT_LT(darkest(2, 3), 60);
    g.setCellDimmed(2, 3, true);
    EXPECT_TRUE(g.cellDimmed(2, 3));
    EXPECT_TRUE(dimmed(3));
    EXPECT_GT(darkest(2, 3), 90) << "drawn grey";
    EXPECT_LT(darkest(2, 3), 200) << "and still readable";
    EXPECT_LT(darkest(2, 4), 60);
    EXPECT_EQ(g.cell(2, 3), "8888") << "the text stays";

    // Rows inserted above and removed above carry the mark along.
    g.insertRow(1);
    EXPECT_FALSE(dimmed(1));
    EXPECT_TRUE(dimmed(4));
    EXPECT_FALSE(dimmed(3));
    g.removeRow(2);
    EXPECT_TRUE(dimmed(3));
    g.setCellDimmed(2, 3, false);
    EXPECT_LT(darkest(2, 3), 60);

    // New contents start undimmed.
    g.setCellDimmed(2, 5, true);
    // setData with the grid's own data still clears every mark.
    g.setData(g.data());
    EXPECT_FALSE(g.cellDimmed(2, 5));
}

// A note becomes the cell's tooltip and accessible description and colours its text red, above any
// dimming, until the cell gets a different text.
TEST(StringGrid, ANoteColoursItsCellAndIsItsToolTipUntilTheTextChanges) {
    GridWindow w;
    StringGrid& g = *w.grid;
    for (int r = 1; r < 6; ++r)
        g.setCell(1, r, "name");
    const QAbstractItemModel* m = g.model();
    auto tip = [&](int row) { return m->data(m->index(row, 1), Qt::ToolTipRole).toString(); };
    auto colour = [&](int row) {
        return m->data(m->index(row, 1), Qt::ForegroundRole).value<QBrush>().color();
    };
    g.setCellNote(1, 3, "unknown variable");
    g.setCellDimmed(1, 3, true);
    EXPECT_EQ(tip(3), "unknown variable");
    EXPECT_EQ(m->data(m->index(3, 1), Qt::AccessibleDescriptionRole).toString(),
              "unknown variable");
    EXPECT_GT(colour(3).red(), 150) << "the note wins over the dimming";
    EXPECT_LT(colour(3).green(), 60);
    EXPECT_EQ(tip(2), "");
    EXPECT_EQ(g.cell(1, 3), "name");

    // The note moves with its row, and goes with a new text or new contents.
    g.insertRow(1);
    EXPECT_EQ(g.cellNote(1, 4), "unknown variable");
    EXPECT_EQ(g.cellNote(1, 3), "");
    g.removeRow(2);
    EXPECT_EQ(tip(3), "unknown variable");
    g.setCell(1, 3, "name");
    EXPECT_EQ(tip(3), "unknown variable") << "the same text is no change";
    g.setCell(1, 3, "other");
    EXPECT_EQ(tip(3), "");
    // setData drops notes just as it drops dimming.
    g.setCellNote(1, 5, "x");
    g.setData(g.data());
    EXPECT_EQ(g.cellNote(1, 5), "");
}

// A press with an armed button starts a 10 ms timer, and the drag runs only when it fires.
// execDrag receives the QDrag in place of running it; its mime data decodes to the window's object
// name, the kind StringGrid and the cells of the pressed row 3.
TEST(StringGrid, DragStartsTenMillisecondsAfterThePress) {
    GridWindow w("varlistform");
    StringGrid& g = *w.grid;
    g.setDragButtons(Qt::LeftButton | Qt::RightButton);
    g.setRowCells(3, {"3", "001A0", "speed", "2,5"});
    std::optional<DragSource> dragged;
    int drags = 0;
    g.execDrag = [&](QDrag& drag) {
        ++drags;
        EXPECT_EQ(drag.source(), &g);
        dragged = fromMime(drag.mimeData());
    };

    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, w.cellCenter(2, 3));
    EXPECT_EQ(drags, 0); // not at once
    EXPECT_TRUE(g.dragTimer()->isActive());
    EXPECT_EQ(g.dragTimer()->interval(), 10);
    // Waiting 60 ms gives the 10 ms timer time to fire.
    QTest::qWait(60);
    ASSERT_EQ(drags, 1);
    ASSERT_TRUE(dragged.has_value());
    EXPECT_EQ(dragged->windowName, "varlistform");
    EXPECT_EQ(dragged->controlKind, "StringGrid");
    EXPECT_EQ(dragged->currentRow, QStringList({"3", "001A0", "speed", "2,5"}));
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, w.cellCenter(2, 3));

    // A click released before the delay starts nothing; a button that is not
    // armed does not start the timer.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, w.cellCenter(2, 2));
    g.setDragButtons(Qt::LeftButton);
    QTest::mousePress(g.viewport(), Qt::RightButton, {}, w.cellCenter(2, 2));
    EXPECT_FALSE(g.dragTimer()->isActive());
    // Waiting 40 ms shows that the right press started no drag.
    QTest::qWait(40);
    EXPECT_EQ(drags, 1);
}

// dragOver decides from the decoded DragSource whether a drop is taken; drop gets the source and
// the (column, row) under the point, with row -1 below the last row and column 0 on the row
// header.
TEST(StringGrid, DropReachesTheHookWithTheCellUnderThePoint) {
    GridWindow source("zuvarlistform");
    source.grid->setRowCells(2, {"001A0", "arr", "2", "x", "1"});
    // Row 2 becomes current, so the source's current row has arr at index 1.
    source.grid->setCurrent(1, 2);
    GridWindow target("anzeige2");
    StringGrid& g = *target.grid;

    QList<std::pair<QString, QPoint>> drops;
    g.dragOver = [](const DragSource& s, int, int) { return s.controlKind == "StringGrid"; };
    g.drop = [&](const DragSource& s, int col, int row) {
        drops << std::make_pair(s.windowName + "/" + s.currentRow.value(1), QPoint(col, row));
    };

    // Sends enter, move and drop in the order a real drag does, owns the mime data for the call,
    // and returns whether the drop was accepted.
    auto dropOn = [&](QWidget* w, const QPoint& pos, QMimeData* mime) {
        std::unique_ptr<QMimeData> owned(mime);
        QDragEnterEvent enter(pos, Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(w, &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(w, &move);
        QDropEvent ev(pos, Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(w, &ev);
        return ev.isAccepted();
    };
    auto dropAt = [&](const QPoint& vp, QMimeData* mime) { return dropOn(g.viewport(), vp, mime); };

    EXPECT_TRUE(dropAt(target.cellCenter(2, 4), toMime(identifyDragSource(source.grid))));
    // Below the last row there is no data row.
    const QRect last = g.visualRect(g.model()->index(5, 1));
    EXPECT_TRUE(dropAt(QPoint(last.center().x(), last.bottom() + 10),
                       toMime(identifyDragSource(source.grid))));
    // The fixed column is the row header; a drop there belongs to its row.
    QWidget* rowHeader = g.verticalHeader()->viewport();
    EXPECT_TRUE(rowHeader->acceptDrops());
    const QPoint besideRow3(rowHeader->width() / 2,
                            g.visualRect(g.model()->index(3, 1)).center().y());
    EXPECT_TRUE(dropOn(rowHeader, besideRow3, toMime(identifyDragSource(source.grid))));
    ASSERT_EQ(drops.size(), 3);
    EXPECT_EQ(drops[0].first, "zuvarlistform/arr");
    EXPECT_EQ(drops[0].second, QPoint(2, 4));
    EXPECT_EQ(drops[1].second.y(), -1);
    EXPECT_EQ(drops[2].second, QPoint(0, 3));

    // A real drag over the title row looks for a target from the header
    // upwards; the grid must not take it there.
    QWidget* headerTarget = g.horizontalHeader()->childAt(g.horizontalHeader()->rect().center());
    if (!headerTarget)
        headerTarget = g.horizontalHeader();
    // Climbs the parents as a search for a drop target does, stopping at the window.
    while (headerTarget && !headerTarget->acceptDrops() && !headerTarget->isWindow())
        headerTarget = headerTarget->parentWidget();
    EXPECT_FALSE(headerTarget && headerTarget->acceptDrops());

    // Refused kinds and foreign data never reach the drop hook.
    EXPECT_FALSE(dropAt(target.cellCenter(2, 4),
                        toMime(DragSource{"spezvarlistform", "ValueListEditor", {"a", "1"}})));
    auto* text = new QMimeData;
    text->setText("speed");
    EXPECT_FALSE(dropAt(target.cellCenter(2, 4), text));
    EXPECT_EQ(drops.size(), 3);
}
