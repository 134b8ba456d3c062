/*
 * Builds, loads and edits the additional variable list grid. createGrid gives the default
 * five-column table with a title row. readLines validates the two count lines and checks that the
 * file is long enough before it touches the grid. It then resizes the grid and applies the width
 * lines and one line per data row, all through a LineReader that throws once its lines run out.
 * keyAccepted and dropVariable refuse row 0, the title row, and gate editing by column together
 * with canSelect.
 */
#include "catalogs/zuvarlist.h"

#include "common/zorlerror.h"
#include "common/inttext.h"

namespace zuvarlist {

namespace {

// Far beyond anything this window writes; keeps a damaged count line from
// allocating a table the file could never fill.
constexpr int maxCols = 64;
constexpr int maxRows = 100000;

// Hands out lines in order; reading past the last throws ZorlError with the index reached, so a
// short file ends in an error rather than an out-of-range access.
class LineReader {
  public:
    explicit LineReader(const QStringList& lines) : lines_(lines) {}
    const QString& next() {
        if (index_ >= lines_.size())
            throw ZorlError(QString("List index out of bounds (%1)").arg(index_));
        return lines_[index_++];
    }

  private:
    // A reference, so the list must outlive the reader, as it does inside readLines.
    const QStringList& lines_;
    qsizetype index_ = 0;
};

} // namespace

GridData createGrid() {
    GridData grid(5, 100);
    grid.setFixedCols(1);
    grid.setFixedRows(1);
    grid.setDefaultRowHeight(20);
    const QStringList titles{"Address", "Variable", "Offset", "Extended name", "Scaling value"};
    const int widths[] = {50, 150, 40, 120, 100};
    for (int c = 0; c < 5; ++c) {
        grid.setCell(c, 0, titles[c]);
        grid.setColWidth(c, widths[c]);
    }
    return grid;
}

void readLines(GridData& grid, const QStringList& lines) {
    LineReader reader(lines);
    // A count line that is not integer text gives no value and the grid keeps its count; only a
    // parsed value is range-checked.
    const auto cols = parseIntText(reader.next());
    if (cols && (*cols < 2 || *cols > maxCols))
        throw ZorlError(QString("Invalid column count %1 in zuvarlist.txt").arg(*cols));
    const auto rows = parseIntText(reader.next());
    if (rows && (*rows < 2 || *rows > maxRows))
        throw ZorlError(QString("Invalid row count %1 in zuvarlist.txt").arg(*rows));

    // A file too short for its counts fails where the lines run out and
    // changes nothing, so a few bytes cannot make the grid allocate.
    const qsizetype needed =
        2 + cols.value_or(grid.colCount()) + rows.value_or(grid.rowCount()) - 1;
    // Example: with 5 columns and 100 rows, it needs 2 count lines, 5 width lines and 99 data-row
    // lines (row 0 is never read), which is 106 lines.
    if (lines.size() < needed)
        throw ZorlError(QString("List index out of bounds (%1)").arg(lines.size()));

    if (cols)
        grid.setColCount(*cols);
    if (rows)
        grid.setRowCount(*rows);
    // Width lines that are not integer text, or are negative, keep that column's width.
    for (int c = 0; c < grid.colCount(); ++c) {
        if (const auto width = parseIntText(reader.next()); width && *width >= 0)
            grid.setColWidth(c, *width);
    }
    // Starts at 1 so the titles in row 0 stay as they are.
    for (int r = 1; r < grid.rowCount(); ++r) {
        grid.setRowFromLine(r, reader.next());
    }
}

QStringList writeLines(const GridData& grid) {
    return grid.toLines();
}

bool keyAccepted(int col, int row, QChar ch) {
    if (row < 1)
        return false;
    const bool digit = ch >= u'0' && ch <= u'9';
    // The address and variable columns take no typing. Offset takes digits and backspace, scaling
    // also takes sign, comma and exponent letters, and the extended name takes anything.
    switch (col) {
    case colOffset:
        return ch == u'\b' || digit;
    case colExtended:
        return true;
    case colScaling:
        return ch == u'\b' || digit || ch == u'+' || ch == u',' || ch == u'-' || ch == u'E' ||
               ch == u'e';
    default:
        return false;
    }
}

bool canSelect(int col, int /*row*/) {
    return col >= 1 && col <= 4;
}

bool dropVariable(GridData& grid, int row, const QString& name, const QString& scaling) {
    if (row < 1 || row >= grid.rowCount())
        return false;
    grid.setCell(colVariable, row, name);
    // Each drop resets the offset to 0; the address column is left untouched.
    grid.setCell(colOffset, row, "0");
    grid.setCell(colScaling, row, scaling);
    return true;
}

} // namespace zuvarlist
