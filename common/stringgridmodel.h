#pragma once

#include "common/griddata.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <utility>
#include <vector>

// Table model over a GridData. Model row r and column c are grid row r and
// column c, title row and fixed column included, so every cell can be read
// through data(index, Qt::DisplayRole). The grid's view shows the fixed
// cells through its headers, so headerData() gives them too.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit StringGridModel(QObject* parent = nullptr);

    const GridData& grid() const { return grid_; }
    // Replaces everything (one model reset).
    void setGrid(const GridData& grid);

    QString cell(int col, int row) const { return grid_.cell(col, row); }
    // Does nothing when the text is unchanged. Inside a batch the written
    // cells are remembered and reported by endUpdate(); row and column count
    // changes are always reported at once.
    void setCell(int col, int row, const QString& text);
    void setColCount(int n);
    void setRowCount(int n);
    void setRow(int row, const QStringList& cells);
    void clearRow(int row);
    void insertGridRow(int row);
    void removeGridRow(int row);
    void setColWidth(int col, int width);

    // Nested batches are counted; the outermost endUpdate() emits one
    // dataChanged per run of written cells down a column (and
    // headerDataChanged when a fixed cell changed). Never a rectangle over
    // cells nobody wrote: the view would reload the open editors in it.
    void beginUpdate();
    void endUpdate();
    bool inUpdate() const { return batchDepth_ > 0; }

    // Cells whose text is drawn in the dimmed colour (a value nobody
    // refreshed). The marks move with inserted and removed rows; setGrid()
    // clears them.
    void setCellDimmed(int col, int row, bool dimmed);
    bool cellDimmed(int col, int row) const;
    void setDimColor(const QColor& color) { dimColor_ = color; }

    // A cell with a note is drawn in the note colour and shows the note as
    // its tool tip (what is wrong with it). Notes move with their rows, a
    // changed text clears its cell's note, and setGrid() clears them all.
    void setCellNote(int col, int row, const QString& note);
    QString cellNote(int col, int row) const;

    // Whether the cell can be edited in place; unset means no cell can.
    std::function<bool(int col, int row)> editable;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    void colWidthChanged(int col, int width);

  private:
    void touched(int col, int row);

    GridData grid_;
    // Per row, the columns of its dimmed cells.
    QList<QSet<int>> dimmed_;
    QColor dimColor_ = Qt::gray;
    // Per row, the notes of its cells by column.
    QList<QHash<int, QString>> notes_;
    int batchDepth_ = 0;
    // (col, row) of every cell written in the open batch.
    std::vector<std::pair<int, int>> dirty_;
};
