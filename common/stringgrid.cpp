/*
 * StringGrid is a QTableView over a StringGridModel that holds a GridData. The fixed title row and
 * fixed first column are hidden as table row 0 and column 0 and shown instead through the two
 * StringGridHeader headers and the corner button; applyLayout and applyColWidth keep their
 * visibility and sizes in step with the model. Key presses, mouse presses and drags first pass
 * through the std::function hooks the owning window sets (keyFilter, canSelect, onEnter, dragOver,
 * drop and others), and only then reach QTableView's own handling. The syncingWidths_ flag keeps
 * header resizes made by the code from being written back to the model as user sizing.
 */
#include "common/stringgrid.h"

#include "common/stringgriddelegate.h"
#include "common/stringgridheader.h"
#include "common/stringgridmodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {

// The character a key press types, as the key filter sees it: Backspace and
// Enter included, navigation and shortcuts not.
std::optional<QChar> typedChar(const QKeyEvent* e) {
    // Backspace and Enter are checked before the modifier test, so Ctrl+Backspace or Shift+Enter
    // still count as typed.
    if (e->key() == Qt::Key_Backspace)
        return QChar(u'\b');
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return QChar(u'\r');
    // Chords with Ctrl, Alt or Meta are shortcuts, not typing, so the key filter never sees them.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const QString t = e->text();
    // Exactly one printable character is required; Tab's text is a control character and yields
    // nothing, and so do keys with no text, such as the arrow keys.
    if (t.size() != 1 || !t[0].isPrint())
        return std::nullopt;
    return t[0];
}

} // namespace

// The model is a child of the grid, so Qt's parent ownership deletes it and the defaulted
// destructor needs no extra work.
StringGrid::StringGrid(QWidget* parent) : QTableView(parent), model_(new StringGridModel(this)) {
    init();
}

// Delegating first makes init() run before the sized grid is loaded, so the model connections
// already exist when setData fills it.
StringGrid::StringGrid(int colCount, int rowCount, QWidget* parent) : StringGrid(parent) {
    setData(GridData(colCount, rowCount));
}

StringGrid::~StringGrid() = default;

void StringGrid::init() {
    // canEdit is read on every call rather than captured, so a window may set it after
    // construction; while it is unset, no cell is editable.
    model_->editable = [this](int col, int row) { return canEdit && canEdit(col, row); };
    setHorizontalHeader(new StringGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new StringGridHeader(Qt::Vertical, this));
    setModel(model_);
    setItemDelegate(new StringGridDelegate(this));

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // With AnyKeyPressed, a typed key opens the editor and is passed on to it; keyPressEvent marks
    // that case with keyFromGrid_.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    // Tab is left to move focus between widgets instead of moving between cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The drag and drop handlers are ours; Qt's item dragging stays off.
    // Only the cell area takes drops: a drag over the title row must not
    // fall through to the grid itself, whose points are not cell points.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // The grid widget itself refuses drops; the cell viewport and the row header's viewport take
    // them, and both map their points into grid coordinates.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);

    QHeaderView* h = horizontalHeader();
    h->setSectionsMovable(false);
    h->setSectionsClickable(false);
    h->setHighlightSections(false);
    // Columns can be resized by the user, which sectionResized writes back to the model; rows keep
    // the fixed default height.
    h->setSectionResizeMode(QHeaderView::Interactive);
    // A minimum of 0 lets a column width of 0 in GridData be applied as given.
    h->setMinimumSectionSize(0);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setStretchLastSection(false);
    QHeaderView* v = verticalHeader();
    v->setSectionsMovable(false);
    v->setSectionsClickable(false);
    v->setHighlightSections(false);
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setMinimumSectionSize(0);
    v->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The row header draws the fixed column, so drops onto it are caught by eventFilter and passed
    // to the same drag handlers as drops on the cells.
    v->viewport()->setAcceptDrops(true);
    v->viewport()->installEventFilter(this);

    // The corner shows the title of the fixed column.
    setCornerButtonEnabled(false);
    // The corner button is the grid's first QAbstractButton child; the filter paints the fixed
    // column's title on it.
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(this);

    // Only the column number is used; applyColWidth reads the width again from the grid.
    connect(model_, &StringGridModel::colWidthChanged, this,
            [this](int col, int) { applyColWidth(col); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { applyLayout(); });
    // A grid that starts empty gets its title row or fixed column later.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first) {
        if (first == 0)
            applyLayout();
    });
    connect(model_, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex&, int first) {
                if (first == 0)
                    applyLayout();
            });
    // Horizontal header data are the titles, and the corner shows cell (0, 0), so it is repainted.
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
        if (o == Qt::Horizontal)
            if (auto* corner = findChild<QAbstractButton*>())
                corner->update();
    });
    // The user's drag of a column edge reaches the model here; applyLayout and applyColWidth set
    // syncingWidths_ so that their own resizes do not come back as user changes.
    connect(h, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // Hiding the fixed column shows up here as a resize to 0; only the
        // user's sizing of a shown column is taken over.
        if (!syncingWidths_ && !horizontalHeader()->isSectionHidden(col))
            model_->setColWidth(col, size);
    });
    // The signal's point is in viewport coordinates; the hook gets grid widget coordinates, like
    // onMouseDown and cellAt.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (onContextMenu)
            onContextMenu(viewport()->mapTo(this, pos));
    });

    // A press with a drag button starts this 10 ms single-shot timer, and a release stops it, so
    // only a press held past 10 ms starts a drag.
    dragTimer_.setSingleShot(true);
    dragTimer_.setInterval(10);
    connect(&dragTimer_, &QTimer::timeout, this, &StringGrid::startGridDrag);
    // The drag offers copy or move, and copy is the default action.
    execDrag = [](QDrag& drag) { drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction); };

    applyDimColor();
    applyLayout();
}

void StringGrid::applyDimColor() {
    // Half way from the text to the background: grey on light and dark
    // palettes alike.
    const QColor text = palette().color(QPalette::Active, QPalette::Text);
    const QColor base = palette().color(QPalette::Active, QPalette::Base);
    // Each channel is averaged, for example black text on a white base gives (127, 127, 127).
    model_->setDimColor(QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                               (text.blue() + base.blue()) / 2));
    viewport()->update();
}

void StringGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // A theme or palette switch recomputes the grey, so dimmed cells stay readable.
    if (event->type() == QEvent::PaletteChange)
        applyDimColor();
}

void StringGrid::applyLayout() {
    const GridData& g = model_->grid();
    // Only one title row and one fixed column can be shown as headers, so larger fixed counts are
    // clamped to 1.
    const int fixedRows = std::min(g.fixedRows(), 1);
    const int fixedCols = std::min(g.fixedCols(), 1);
    // Hiding column 0 reports a resize to 0 through sectionResized; the flag keeps that width out
    // of the model.
    syncingWidths_ = true;
    horizontalHeader()->setVisible(fixedRows > 0);
    verticalHeader()->setVisible(fixedCols > 0);
    // Row 0's text appears in the horizontal header, so the table row itself is hidden while a
    // title row exists; the other rows are shown in case an earlier layout hid them.
    if (g.rowCount() > 0)
        setRowHidden(0, fixedRows > 0);
    for (int r = 1; r < g.rowCount(); ++r) {
        if (isRowHidden(r))
            setRowHidden(r, false);
    }
    if (g.colCount() > 0)
        setColumnHidden(0, fixedCols > 0);
    syncingWidths_ = false;
    // The title header has the height of a data row.
    verticalHeader()->setDefaultSectionSize(g.defaultRowHeight());
    horizontalHeader()->setFixedHeight(g.defaultRowHeight());
    for (int c = 0; c < g.colCount(); ++c)
        applyColWidth(c);
    // The current cell must be a visible non-fixed cell; otherwise it moves to the first one, for
    // example (1, 1) with both a title row and a fixed column, or (0, 0) with neither.
    if (!currentIndex().isValid() || isRowHidden(currentIndex().row()) ||
        isColumnHidden(currentIndex().column()))
        setCurrent(fixedCols, fixedRows);
}

void StringGrid::applyColWidth(int col) {
    const GridData& g = model_->grid();
    syncingWidths_ = true;
    const int w = g.colWidth(col);
    // The fixed column is hidden in the table, so its width becomes the row header's width;
    // updateGeometries then moves the viewport beside the header.
    if (col == 0 && g.fixedCols() > 0) {
        verticalHeader()->setFixedWidth(w);
        updateGeometries();
    } else {
        // Every other column, including column 0 when there is no fixed column, is sized in the
        // table itself.
        setColumnWidth(col, w);
    }
    syncingWidths_ = false;
}

// --- cells ---------------------------------------------------------------

QString StringGrid::cell(int col, int row) const {
    return model_->cell(col, row);
}
void StringGrid::setCell(int col, int row, const QString& text) {
    model_->setCell(col, row, text);
}
void StringGrid::setCellDimmed(int col, int row, bool dimmed) {
    model_->setCellDimmed(col, row, dimmed);
}
void StringGrid::setCellNote(int col, int row, const QString& note) {
    model_->setCellNote(col, row, note);
}

QString StringGrid::cellNote(int col, int row) const {
    return model_->cellNote(col, row);
}

bool StringGrid::cellDimmed(int col, int row) const {
    return model_->cellDimmed(col, row);
}
QStringList StringGrid::rowCells(int row) const {
    return model_->grid().row(row);
}
void StringGrid::setRowCells(int row, const QStringList& cells) {
    model_->setRow(row, cells);
}
void StringGrid::clearRow(int row) {
    model_->clearRow(row);
}
void StringGrid::insertRow(int row) {
    model_->insertGridRow(row);
}
void StringGrid::removeRow(int row) {
    model_->removeGridRow(row);
}
int StringGrid::rowCount() const {
    return model_->grid().rowCount();
}
int StringGrid::colCount() const {
    return model_->grid().colCount();
}

void StringGrid::setRowCount(int n) {
    // When the grid shrinks past the current row, the current index becomes invalid and moves to
    // the new last row; for example, with the current row at 8 and 10 rows shrunk to 5, it moves
    // to row 4 in the fallback column from currentCol().
    const bool grew = n > rowCount();
    model_->setRowCount(n);
    if (!grew && !currentIndex().isValid())
        setCurrent(currentCol(), rowCount() - 1);
}

void StringGrid::setColCount(int n) {
    model_->setColCount(n);
}

int StringGrid::colWidth(int col) const {
    return model_->grid().colWidth(col);
}
void StringGrid::setColWidth(int col, int width) {
    model_->setColWidth(col, width);
}
int StringGrid::defaultRowHeight() const {
    return model_->grid().defaultRowHeight();
}

void StringGrid::setDefaultRowHeight(int h) {
    // The height belongs to GridData, so the grid is copied, changed and loaded again through
    // setData(), which keeps the current cell.
    GridData g = model_->grid();
    g.setDefaultRowHeight(h);
    setData(g);
}

const GridData& StringGrid::data() const {
    return model_->grid();
}

void StringGrid::setData(const GridData& grid) {
    // The current position is read before setGrid, because changing the model may invalidate the
    // current index.
    const int col = currentCol();
    const int row = currentRow();
    model_->setGrid(grid);
    // Keep the current cell where it was when it still exists.
    if (row < rowCount() && col < colCount() && row >= grid.fixedRows() && col >= grid.fixedCols())
        setCurrent(col, row);
}

void StringGrid::beginUpdate() {
    model_->beginUpdate();
}
void StringGrid::endUpdate() {
    model_->endUpdate();
}

// --- current cell ----------------------------------------------------------

int StringGrid::currentRow() const {
    const QModelIndex i = currentIndex();
    // With no current index, this returns the first non-fixed row (1 with a title row, 0 without),
    // so callers always get a row number.
    return i.isValid() ? i.row() : std::min(model_->grid().fixedRows(), 1);
}

int StringGrid::currentCol() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : std::min(model_->grid().fixedCols(), 1);
}

void StringGrid::setCurrent(int col, int row) {
    const QModelIndex i = model_->index(row, col);
    if (!i.isValid())
        return;
    // An index outside the grid is ignored. In row-select mode the whole row is selected;
    // otherwise NoUpdate adds nothing and only the cell is selected.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                             (selectionBehavior() == SelectRows
                                                  ? QItemSelectionModel::Rows
                                                  : QItemSelectionModel::NoUpdate));
}

void StringGrid::setRowSelect(bool on) {
    setSelectionBehavior(on ? SelectRows : SelectItems);
    setCurrent(currentCol(), currentRow());
}

QStringList StringGrid::currentRowCells() const {
    return model_->grid().row(currentRow());
}

int StringGrid::textWidth(const QString& text) const {
    return fontMetrics().horizontalAdvance(text);
}

std::pair<int, int> StringGrid::cellAt(const QPoint& gridPos) const {
    // columnAt and rowAt work in viewport coordinates and return -1 off the cells.
    const QPoint vp = viewport()->mapFrom(this, gridPos);
    int col = columnAt(vp.x());
    int row = rowAt(vp.y());
    // Column 0 is hidden in the table, so a point over the visible row header is treated as column
    // 0.
    if (verticalHeader()->isVisible() && verticalHeader()->geometry().contains(gridPos))
        col = 0;
    // Points above the viewport (the title header) and points on fixed rows both give row -1;
    // rowAt's -1 below the last row gives -1 as well.
    if (vp.y() < 0 || row < model_->grid().fixedRows())
        row = -1;
    return {col, row};
}

void StringGrid::commitEditor() {
    QWidget* focus = QApplication::focusWidget();
    // The editor is the focused widget inside the grid and not the grid itself; commitData writes
    // its text through the delegate.
    if (isEditing() && focus && focus != this && isAncestorOf(focus))
        commitData(focus);
}

QRect StringGrid::cellRect(int col, int row) const {
    const QRect r = visualRect(model_->index(row, col));
    // visualRect is given in viewport coordinates, so it is shifted by the viewport's offset
    // inside the grid.
    return r.translated(viewport()->mapTo(this, QPoint(0, 0)));
}

// --- keyboard --------------------------------------------------------------

void StringGrid::keyPressEvent(QKeyEvent* event) {
    const std::optional<QChar> ch = typedChar(event);
    if (ch) {
        const int col = currentCol();
        const int row = currentRow();
        // A rejected character is accepted here, so it neither opens an editor nor reaches the
        // parent widget.
        if (keyFilter && !keyFilter(col, row, *ch)) {
            event->accept();
            return;
        }
        // Enter never opens the editor or moves the cursor; it only reports the current cell to
        // onEnter.
        if (*ch == u'\r') {
            event->accept();
            if (onEnter)
                onEnter(col, row);
            return;
        }
    }
    const QModelIndex before = currentIndex();
    // A key that opens the editor is passed on to it; it was filtered here.
    keyFromGrid_ = true;
    QTableView::keyPressEvent(event);
    keyFromGrid_ = false;
    if (currentIndex() != before && onClick)
        onClick();
}

bool StringGrid::editorKey(QKeyEvent* event, QWidget* editor) {
    const std::optional<QChar> ch = typedChar(event);
    // Keys that type nothing, such as the arrows, stay with the editor.
    if (!ch || keyFromGrid_)
        return false;
    const int col = currentCol();
    const int row = currentRow();
    // Returning true swallows the rejected character in the editor.
    if (keyFilter && !keyFilter(col, row, *ch))
        return true;
    if (*ch == u'\r') {
        // The typed text goes into the cell first, so the window can rework it.
        commitData(editor);
        // NoHint closes the editor without moving to another cell, so onEnter gets the cell that
        // was just written.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (onEnter)
            onEnter(col, row);
        return true;
    }
    return false;
}

QModelIndex StringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    // Qt's move gives the adjacent cell; when that cell is forbidden, the current cell stays, so
    // forbidden cells stop keyboard movement rather than being skipped over.
    if (next.isValid() && canSelect && !canSelect(next.column(), next.row()))
        return currentIndex();
    return next;
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // A custom drawing may depend on the current cell (the variable list
    // paints the whole current row).
    if (drawCell)
        viewport()->update();
}

void StringGrid::keyboardSearch(const QString&) {
    // Typing never jumps to a matching row.
}

// --- mouse -----------------------------------------------------------------

void StringGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton) {
        // A press on empty space or a forbidden cell only takes focus; QTableView never sees it,
        // so the current cell and the selection stay as they were.
        const bool allowed =
            index.isValid() && (!canSelect || canSelect(index.column(), index.row()));
        if (allowed) {
            QTableView::mousePressEvent(event);
            if (onClick)
                onClick();
        } else {
            setFocus(Qt::MouseFocusReason);
            event->accept();
        }
    } else {
        // Other buttons leave the current cell alone.
        setFocus(Qt::MouseFocusReason);
        event->accept();
    }
    // onMouseDown gets every button, whether or not the press was allowed, in grid coordinates.
    if (onMouseDown)
        onMouseDown(event->button(), viewport()->mapTo(this, pos));
    // The drag timer is armed even when the press landed on a forbidden cell.
    if (dragButtons_ & event->button())
        dragTimer_.start();
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
    // Dragging the pointer must not make a forbidden cell current.
    if (event->buttons() != Qt::NoButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // While any button is held, only left-button moves over allowed cells reach QTableView,
        // which would otherwise move the selection; moves with no button held always pass.
        if (!(event->buttons() & Qt::LeftButton) || !index.isValid() ||
            (canSelect && !canSelect(index.column(), index.row()))) {
            event->accept();
            return;
        }
    }
    QTableView::mouseMoveEvent(event);
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    // A click shorter than the drag delay starts no drag.
    dragTimer_.stop();
    QTableView::mouseReleaseEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // The base handler runs first and may open the editor through the DoubleClicked trigger before
    // the hook runs.
    if (onDoubleClick)
        onDoubleClick();
}

// --- drag and drop ---------------------------------------------------------

void StringGrid::startGridDrag() {
    // Stopping the timer keeps a direct call made while the timer is armed from starting a second
    // drag when it fires.
    dragTimer_.stop();
    auto* drag = new QDrag(this);
    // The mime data describe this grid as the drag's source; receivers read them back with
    // fromMime.
    drag->setMimeData(toMime(identifyDragSource(this)));
    execDrag(*drag);
    // The drag is owned by the grid and deleted later, after exec has returned.
    drag->deleteLater();
}

void StringGrid::dragEnterEvent(QDragEnterEvent* event) {
    // Accept the entry of any of our drags; dragMoveEvent decides per cell.
    if (dragOver && fromMime(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void StringGrid::dragMoveEvent(QDragMoveEvent* event) {
    // Event points are in viewport coordinates and are mapped to grid coordinates, the same space
    // used by the row header path in eventFilter.
    dragMoveAt(event, viewport()->mapTo(this, event->position().toPoint()));
}

void StringGrid::dropEvent(QDropEvent* event) {
    dropAt(event, viewport()->mapTo(this, event->position().toPoint()));
}

void StringGrid::dragMoveAt(QDragMoveEvent* event, const QPoint& gridPos) {
    const std::optional<DragSource> source = fromMime(event->mimeData());
    // Without a dragOver hook the grid takes no drops at all, even if drop is set.
    if (!source || !dragOver) {
        event->ignore();
        return;
    }
    // dragOver is asked per cell on every move, with row -1 off the data rows.
    const auto [col, row] = cellAt(gridPos);
    if (dragOver(*source, col, row))
        event->acceptProposedAction();
    else
        event->ignore();
}

void StringGrid::dropAt(QDropEvent* event, const QPoint& gridPos) {
    const std::optional<DragSource> source = fromMime(event->mimeData());
    if (!source || !dragOver) {
        event->ignore();
        return;
    }
    const auto [col, row] = cellAt(gridPos);
    // dragOver is asked again at the drop point, so drop is only called where a move would have
    // been accepted.
    if (!dragOver(*source, col, row)) {
        event->ignore();
        return;
    }
    // The action is accepted before the drop hook runs, so the source sees the drop as done
    // whatever the hook does.
    event->acceptProposedAction();
    if (drop)
        drop(*source, col, row);
}

// --- corner ------------------------------------------------------------------

bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
    // Drag events on the row header's viewport are handled here and return true, so the header's
    // own handling never sees them.
    if (watched == verticalHeader()->viewport()) {
        // The fixed column is drawn by the row header: a drop on it goes to
        // the data row beside it, like a drop on any other cell of the row.
        const auto gridPos = [&](const QDropEvent* e) {
            // A point over the row header maps to grid coordinates that cellAt reads as column 0.
            return verticalHeader()->viewport()->mapTo(this, e->position().toPoint());
        };
        switch (event->type()) {
        case QEvent::DragEnter:
            dragEnterEvent(static_cast<QDragEnterEvent*>(event));
            return true;
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            dragMoveAt(e, gridPos(e));
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            dropAt(e, gridPos(e));
            return true;
        }
        default:
            break;
        }
    }
    // Only the grid's own corner button is painted here; returning true skips the button's own
    // paint.
    auto* corner = qobject_cast<QAbstractButton*>(watched);
    if (corner && corner->parent() == this && event->type() == QEvent::Paint) {
        QPainter painter(corner);
        // Without a title row the corner is untitled, and the accessible name is cleared with it.
        const QString title = model_->grid().fixedRows() > 0 ? cell(0, 0) : QString();
        corner->setAccessibleName(title);
        // The hook gets cell (0, 0); save and restore keep its painter changes from leaking into
        // the fallback drawing.
        if (drawCell) {
            painter.save();
            const bool done = drawCell(painter, corner->rect(), 0, 0);
            painter.restore();
            // A corner the hook draws still gets the grid lines, so it matches the header
            // sections.
            if (done) {
                StringGridHeader::drawGridLines(painter, corner->rect(), this);
                return true;
            }
        }
        QStyleOptionHeader opt;
        opt.initFrom(corner);
        // The corner button is disabled (it must not select all), but its
        // title reads like the other titles.
        opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
        opt.palette.setCurrentColorGroup(QPalette::Active);
        opt.rect = corner->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.orientation = Qt::Horizontal;
        opt.text = title;
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        // The title row's style, so the title sits where the others do.
        horizontalHeader()->style()->drawControl(QStyle::CE_Header, &opt, &painter, corner);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
