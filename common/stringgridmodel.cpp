/*
 * Keeps a GridData plus two per-row side tables, dimmed column sets and notes by column, and
 * presents them as a flat Qt table model. Every cell change goes through setCell, setCellDimmed or
 * setCellNote, which call touched(). Outside a batch, touched() emits dataChanged at once; inside
 * beginUpdate/endUpdate it records the cell for endUpdate to merge into runs down a column.
 * Structure changes keep dimmed_ and notes_ the same length as the grid's rows and are reported
 * immediately. Header data and item flags come from the grid's fixed rows and columns and from the
 * editable callback.
 */
#include "common/stringgridmodel.h"

#include <QBrush>
#include <algorithm>

namespace {

const QColor noteColor(200, 0, 0);

} // namespace

StringGridModel::StringGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void StringGridModel::setGrid(const GridData& grid) {
    beginResetModel();
    grid_ = grid;
    // The side tables are rebuilt empty with one entry per grid row, which is what drops all
    // earlier dim marks and notes.
    dimmed_ = QList<QSet<int>>(grid_.rowCount());
    notes_ = QList<QHash<int, QString>>(grid_.rowCount());
    endResetModel();
    // Widths are announced after the reset, for every column, so that listeners size each one.
    for (int c = 0; c < grid_.colCount(); ++c)
        emit colWidthChanged(c, grid_.colWidth(c));
}

void StringGridModel::touched(int col, int row) {
    if (batchDepth_ > 0) {
        dirty_.emplace_back(col, row);
        return;
    }
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole, Qt::ForegroundRole, Qt::ToolTipRole});
    // Fixed cells are also shown through the headers, so their header section is refreshed too.
    if (row < grid_.fixedRows())
        emit headerDataChanged(Qt::Horizontal, col, col);
    if (col < grid_.fixedCols())
        emit headerDataChanged(Qt::Vertical, row, row);
}

void StringGridModel::setCell(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= grid_.colCount() || row >= grid_.rowCount())
        return;
    // An unchanged text returns before the note is touched, so writing a cell's current value
    // again keeps its note.
    if (grid_.cell(col, row) == text)
        return;
    grid_.setCell(col, row, text);
    // A real change clears the cell's note, which described the old value.
    notes_[row].remove(col);
    touched(col, row);
}

void StringGridModel::setColCount(int n) {
    n = std::max(0, n);
    if (n == grid_.colCount())
        return;
    const int old = grid_.colCount();
    // Structure changes are rare and always reported at once, batch or not,
    // so the view never sees counts that differ from the model's.
    if (n > old) {
        // For example, going from 3 to 5 columns inserts columns 3 to 4, and going from 5 to 2
        // removes columns 2 to 4.
        beginInsertColumns({}, old, n - 1);
        grid_.setColCount(n);
        endInsertColumns();
    } else {
        beginRemoveColumns({}, n, old - 1);
        grid_.setColCount(n);
        // Dim marks and notes past the new last column are dropped, so they cannot come back if
        // columns are added again.
        for (QSet<int>& cols : dimmed_)
            cols.removeIf([n](int c) { return c >= n; });
        for (QHash<int, QString>& cols : notes_)
            cols.removeIf([n](const auto& note) { return note.key() >= n; });
        endRemoveColumns();
    }
    // Only newly added columns announce a width; after a shrink old exceeds n and the loop does
    // nothing.
    for (int c = old; c < n; ++c)
        emit colWidthChanged(c, grid_.colWidth(c));
}

void StringGridModel::setRowCount(int n) {
    n = std::max(0, n);
    if (n == grid_.rowCount())
        return;
    const int old = grid_.rowCount();
    if (n > old) {
        beginInsertRows({}, old, n - 1);
        grid_.setRowCount(n);
        // resize pads with empty sets and hashes for new rows, or cuts off the marks of removed
        // rows.
        dimmed_.resize(n);
        notes_.resize(n);
        endInsertRows();
    } else {
        beginRemoveRows({}, n, old - 1);
        grid_.setRowCount(n);
        dimmed_.resize(n);
        notes_.resize(n);
        endRemoveRows();
    }
}

void StringGridModel::setRow(int row, const QStringList& cells) {
    if (row < 0 || row >= grid_.rowCount())
        return;
    beginUpdate();
    // Columns beyond cells.size() are cleared and extra entries in cells are ignored. The batch
    // only defers the signals; because runs go down a column, endUpdate still reports each column
    // of this row separately.
    for (int c = 0; c < grid_.colCount(); ++c)
        setCell(c, row, c < cells.size() ? cells[c] : QString());
    endUpdate();
}

void StringGridModel::clearRow(int row) {
    // An empty list clears every column of the row.
    setRow(row, {});
}

void StringGridModel::insertGridRow(int row) {
    // row may equal rowCount, which appends a row.
    if (row < 0 || row > grid_.rowCount())
        return;
    beginInsertRows({}, row, row);
    grid_.insertRow(row);
    // Empty entries inserted at the same place keep the side tables aligned, so marks stay with
    // the rows they belonged to.
    dimmed_.insert(row, {});
    notes_.insert(row, {});
    endInsertRows();
}

void StringGridModel::removeGridRow(int row) {
    if (row < 0 || row >= grid_.rowCount())
        return;
    beginRemoveRows({}, row, row);
    grid_.removeRow(row);
    dimmed_.removeAt(row);
    notes_.removeAt(row);
    endRemoveRows();
}

void StringGridModel::setCellDimmed(int col, int row, bool dimmed) {
    if (col < 0 || row < 0 || col >= grid_.colCount() || row >= grid_.rowCount())
        return;
    QSet<int>& cols = dimmed_[row];
    // When the mark already has the requested state, nothing changes and nothing is emitted.
    if (cols.contains(col) == dimmed)
        return;
    if (dimmed)
        cols.insert(col);
    else
        cols.remove(col);
    touched(col, row);
}

bool StringGridModel::cellDimmed(int col, int row) const {
    // Rows out of range read as not dimmed instead of failing.
    return row >= 0 && row < dimmed_.size() && dimmed_[row].contains(col);
}

void StringGridModel::setCellNote(int col, int row, const QString& note) {
    if (col < 0 || row < 0 || col >= grid_.colCount() || row >= grid_.rowCount())
        return;
    // value() gives an empty string for a missing note, so clearing a note that does not exist is
    // a no-op.
    if (notes_[row].value(col) == note)
        return;
    if (note.isEmpty())
        notes_[row].remove(col);
    else
        notes_[row].insert(col, note);
    touched(col, row);
}

QString StringGridModel::cellNote(int col, int row) const {
    return row >= 0 && row < notes_.size() ? notes_[row].value(col) : QString();
}

void StringGridModel::setColWidth(int col, int width) {
    // Unlike the cell setters, this signals at once even inside a batch.
    if (col < 0 || col >= grid_.colCount() || grid_.colWidth(col) == width)
        return;
    grid_.setColWidth(col, width);
    emit colWidthChanged(col, width);
}

void StringGridModel::beginUpdate() {
    ++batchDepth_;
}

void StringGridModel::endUpdate() {
    // An unmatched endUpdate is ignored; only the call that brings the depth back to zero flushes.
    if (batchDepth_ == 0 || --batchDepth_ > 0)
        return;
    std::vector<std::pair<int, int>> cells;
    cells.swap(dirty_);
    // Sorting by (col, row) puts each column's rows in order, and unique drops cells written more
    // than once.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    for (size_t i = 0; i < cells.size();) {
        const int col = cells[i].first;
        const int top = cells[i].second;
        int bottom = top;
        // For example, dirty cells (1,4), (1,5), (1,7) and (2,0) give runs of column 1 rows 4 to
        // 5, column 1 row 7, and column 2 row 0.
        for (++i; i < cells.size() && cells[i].first == col && cells[i].second == bottom + 1; ++i)
            ++bottom;
        // Rows or columns may have gone since the cells were written.
        bottom = std::min(bottom, grid_.rowCount() - 1);
        // A run lying wholly below a shrunk grid gives top > bottom and is skipped, as is a run in
        // a removed column.
        if (col >= grid_.colCount() || top > bottom)
            continue;
        emit dataChanged(index(top, col), index(bottom, col),
                         {Qt::DisplayRole, Qt::EditRole, Qt::ForegroundRole, Qt::ToolTipRole});
        // The horizontal header is refreshed when the run starts inside the fixed rows.
        if (top < grid_.fixedRows())
            emit headerDataChanged(Qt::Horizontal, col, col);
        if (col < grid_.fixedCols())
            emit headerDataChanged(Qt::Vertical, top, bottom);
    }
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.rowCount();
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.colCount();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Display, edit and accessible text all give the raw cell text.
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return grid_.cell(index.column(), index.row());
    const QString note = role == Qt::ForegroundRole || role == Qt::ToolTipRole ||
                                 role == Qt::AccessibleDescriptionRole
                             ? cellNote(index.column(), index.row())
                             : QString();
    // An empty note gives no tooltip at all rather than an empty one.
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)
        return note.isEmpty() ? QVariant() : QVariant(note);
    // The note colour wins over dimming when a cell has both.
    if (role == Qt::ForegroundRole && !note.isEmpty())
        return QBrush(noteColor);
    if (role == Qt::ForegroundRole && cellDimmed(index.column(), index.row()))
        return QBrush(dimColor_);
    return {};
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    setCell(index.column(), index.row(), value.toString());
    return true;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The horizontal header shows the title row, the vertical one the fixed column.
    if (orientation == Qt::Horizontal)
        return grid_.fixedRows() > 0 ? grid_.cell(section, 0) : QString();
    return grid_.fixedCols() > 0 ? grid_.cell(0, section) : QString();
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Fixed cells are never editable, whatever editable returns, and an unset editable leaves
    // every cell read-only.
    const bool fixed = index.row() < grid_.fixedRows() || index.column() < grid_.fixedCols();
    if (!fixed && editable && editable(index.column(), index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}
