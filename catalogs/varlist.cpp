/*
 * Implements the variable list's grid operations on plain GridData. These cover creating the
 * 256-row grid, filling names and scaling values from varlist.txt lines, writing controller
 * addresses and building the catalog. They also restore file order, search, sort and insert index
 * entries. Row 0 holds the titles, column 0 the row numbers, and the data rows are 1..255. A
 * RowLines list travels beside the grid with one entry per row, and every function here that moves
 * or inserts rows, when given the list, keeps it aligned so addresses can be paired by file line
 * instead of position.
 */
#include "catalogs/varlist.h"

#include "catalogs/catalog.h"
#include "common/inttext.h"

#include <QHash>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace varlist {

GridData createGrid() {
    // Four columns by 256 rows; row 0 and column 0 are fixed, holding the titles and the numbers.
    GridData grid(4, rowCount);
    grid.setFixedCols(1);
    grid.setFixedRows(1);
    grid.setDefaultRowHeight(20);
    const QStringList titles{"nr.", "adress", "variable", "scaling value"};
    const int widths[] = {30, 50, 150, 100};
    for (int c = 0; c < 4; ++c) {
        grid.setCell(c, 0, titles[c]);
        grid.setColWidth(c, widths[c]);
    }
    writeRowNumbers(grid);
    return grid;
}

QList<Line> pairLines(const QStringList& lines) {
    QList<Line> result;
    // Only the first 255 lines become rows, but lines past them still count when scaling values
    // are looked up below.
    const qsizetype used = std::min<qsizetype>(lines.size(), dataRows);
    result.reserve(used);
    // The names of the used lines, folded, each with its first scaling value
    // once one pass over the whole file has found it.
    QHash<QString, std::optional<QString>> scaling;
    for (qsizetype i = 0; i < used; ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        Line line;
        line.name = eq < 0 ? QString() : lines[i].left(eq);
        scaling.insert(line.name.toCaseFolded(), std::nullopt);
        result.append(line);
    }
    // open counts the names still without a scaling value, so the second pass stops as soon as
    // every name has one.
    qsizetype open = scaling.size();
    // Example: with the lines "A=1", "B=2" and "a=3", all three become rows, and the row named "a"
    // takes "1" from the first line because the folded names match.
    for (qsizetype i = 0; i < lines.size() && open > 0; ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq < 0)
            continue;
        const auto it = scaling.find(lines[i].left(eq).toCaseFolded());
        // Only the first matching line sets a value; has_value skips every later one.
        if (it != scaling.end() && !it->has_value()) {
            *it = lines[i].mid(eq + 1);
            --open;
        }
    }
    for (Line& line : result)
        line.scaling = scaling.value(line.name.toCaseFolded()).value_or(QString());
    return result;
}

void loadLines(GridData& grid, const QStringList& lines) {
    // Setting the row count first drops index entries or any other rows past 256 before the file's
    // names go in.
    grid.setRowCount(rowCount);
    const QList<Line> paired = pairLines(lines);
    for (int i = 0; i < paired.size(); ++i) {
        grid.setCell(colName, i + 1, paired[i].name);
        grid.setCell(colScaling, i + 1, paired[i].scaling);
    }
    writeRowNumbers(grid);
}

void writeRowNumbers(GridData& grid) {
    for (int r = 1; r <= dataRows; ++r) {
        // Mostly the number is there already: leave that row's cells shared.
        char digits[12];
        // The number is formatted into a stack buffer and compared as Latin-1, so no QString is
        // built for rows already numbered; 12 chars hold any int with its sign and terminator.
        const int n = std::snprintf(digits, sizeof digits, "%d", r);
        if (grid.cell(colNr, r) != QLatin1StringView(digits, n))
            grid.setCell(colNr, r, QString::number(r));
    }
}

QStringList buildCatalog(GridData& grid, const std::array<uint16_t, 256>& table, int count) {
    QStringList catalog;
    // Example: a count of 300 becomes 255; row r gets table entry r-1, so row 1 gets entry 0.
    count = std::min(count, dataRows);
    for (int r = 1; r <= count && r < grid.rowCount(); ++r) {
        grid.setCell(colAddress, r, hexText(table[r - 1], 5));
        catalog.append(
            catalogLine(grid.cell(colName, r), grid.cell(colAddress, r), grid.cell(colScaling, r)));
    }
    return catalog;
}

RowLines fileOrder() {
    RowLines lines(rowCount, -1);
    for (int r = 1; r < rowCount; ++r)
        lines[r] = r - 1;
    return lines;
}

QStringList buildCatalog(GridData& grid, const std::array<uint16_t, 256>& table, int count,
                         const RowLines& lines) {
    QStringList catalog;
    count = std::min(count, dataRows);
    if (count <= 0)
        return catalog;
    // rowOf maps each table line below count to the first row that carries it; duplicate lines, -1
    // and lines of count or more are skipped.
    QList<int> rowOf(count, -1);
    for (int r = 1; r < grid.rowCount(); ++r) {
        const int line = lines.value(r, -1);
        if (line < 0 || line >= count || rowOf[line] >= 0)
            continue;
        rowOf[line] = r;
        grid.setCell(colAddress, r, hexText(table[line], 5));
    }
    // Walking rowOf in line order gives the catalog in file order; lines with no row are left out.
    for (const int r : rowOf) {
        if (r > 0)
            catalog.append(catalogLine(grid.cell(colName, r), grid.cell(colAddress, r),
                                       grid.cell(colScaling, r)));
    }
    return catalog;
}

void restoreFileOrder(GridData& grid, RowLines& lines) {
    // The copy keeps the grid's layout; its data rows are then cleared, so any position no row
    // maps to stays empty.
    GridData ordered = grid;
    ordered.setRowCount(rowCount);
    for (int r = 1; r < rowCount; ++r)
        ordered.clearRow(r);
    for (int r = 1; r < grid.rowCount(); ++r) {
        const int line = lines.value(r, -1);
        // Each row goes back to position line + 1; index entries, whose line is -1, are dropped.
        if (line >= 0 && line < dataRows)
            ordered.setRow(line + 1, grid.row(r));
    }
    writeRowNumbers(ordered);
    grid = ordered;
    lines = fileOrder();
}

bool search(const GridData& grid, const QString& text, int& searchRow) {
    if (text.isEmpty() || grid.rowCount() < 2)
        return false;
    // A leading "*" switches from a prefix match to a contains match and is not part of the
    // searched text.
    const bool anywhere = text.startsWith(u'*');
    const QString wanted = anywhere ? text.mid(1) : text;
    const auto advance = [&] {
        ++searchRow;
        // Example: with 256 rows, searchRow 255 advances to 256 and wraps to 1.
        if (searchRow >= grid.rowCount())
            searchRow = 1;
    };
    advance();
    // rowCount tries cover every data row at least once, so a miss ends after one full round.
    for (int tries = 0; tries < grid.rowCount(); ++tries) {
        const QString name = grid.cell(colName, searchRow);
        if (anywhere ? name.contains(wanted) : name.startsWith(wanted))
            return true;
        advance();
    }
    return false;
}

namespace {

void sortBy(GridData& grid, int keyCol, RowLines* lines) {
    struct Row {
        QString address, name, scaling;
        int line;
    };
    QList<Row> rows;
    // Column 0 is not collected, so the row numbers stay by position.
    for (int r = 1; r < grid.rowCount(); ++r)
        rows.append({grid.cell(colAddress, r), grid.cell(colName, r), grid.cell(colScaling, r),
                     lines ? lines->value(r, -1) : -1});
    const auto key = [keyCol](const Row& row) -> const QString& {
        return keyCol == colName ? row.name : row.address;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        // Keys compare as case-sensitive text, so addresses sort by their text and not as numbers.
        return QString::compare(key(a), key(b), Qt::CaseSensitive) < 0;
    });
    for (int i = 0; i < rows.size(); ++i) {
        grid.setCell(colAddress, i + 1, rows[i].address);
        grid.setCell(colName, i + 1, rows[i].name);
        grid.setCell(colScaling, i + 1, rows[i].scaling);
    }
    if (lines) {
        // lines is first grown to the grid's row count, with -1 in the new entries, so every
        // sorted row has a slot.
        lines->resize(grid.rowCount(), -1);
        for (int i = 0; i < rows.size(); ++i)
            (*lines)[i + 1] = rows[i].line;
    }
}

QString indexMessageExists(const QString& name, const QString& address) {
    return "variable: " + name + " or adress: " + address + " is already existing!";
}

} // namespace

void sortByName(GridData& grid, RowLines* lines) {
    sortBy(grid, colName, lines);
}
void sortByAddress(GridData& grid, RowLines* lines) {
    sortBy(grid, colAddress, lines);
}

IndexResult addIndexEntry(GridData& grid, int row, IndexEntry entry, RowLines* lines) {
    IndexResult result;
    if (row < 1 || row >= grid.rowCount())
        return result;
    const QString name = grid.cell(colName, row);
    // The address text is parsed with "$" put in front; base is empty when it does not parse.
    const std::optional<int32_t> base = parseIntText("$" + grid.cell(colAddress, row));
    const qsizetype bracket = name.indexOf(u'[');

    QString newName;
    int64_t newAddress = 0;
    if (entry == IndexEntry::PlusOne) {
        if (bracket < 0)
            return result;
        // The text after "[", with its last character cut off, is the index, or 1 when it does not
        // parse; for example "v[2]" gives "v[3]" at base + 2.
        QString indexText = name.mid(bracket + 1);
        indexText.chop(1);
        const int64_t k = parseIntText(indexText).value_or(1);
        newName = name.left(bracket + 1) + QString::number(k + 1) + u']';
        // Without a parsable base, the address falls back to k.
        newAddress = base ? int64_t(*base) + 2 : k;
    } else {
        if (bracket >= 0) {
            result.message = "variable: " + name + " is already indexing!";
            return result;
        }
        // Example: "v" with Index2 becomes "v[2]" at base + 4, two per index step.
        const int k = entry == IndexEntry::Index1 ? 1 : entry == IndexEntry::Index2 ? 2 : 3;
        newName = name + u'[' + QString::number(k) + u']';
        newAddress = base ? int64_t(*base) + 2 * k : 0;
    }
    const QString addressText = hexText(uint32_t(newAddress), 5);

    // A clash with any row's name or address refuses the entry and sets a message.
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (grid.cell(colAddress, r) == addressText || grid.cell(colName, r) == newName) {
            result.message = indexMessageExists(newName, addressText);
            return result;
        }
    }

    grid.insertRow(row + 1);
    if (lines)
        lines->insert(std::min<qsizetype>(row + 1, lines->size()), -1);
    // The new row copies the source row whole, then takes the new name and address.
    grid.setRow(row + 1, grid.row(row));
    grid.setCell(colName, row + 1, newName);
    grid.setCell(colAddress, row + 1, addressText);
    result.inserted = true;
    // Only PlusOne makes the new entry current.
    if (entry == IndexEntry::PlusOne)
        result.currentRow = row + 1;
    return result;
}

} // namespace varlist
