/*
 * Reads and writes the rows of a value window through a ValueAccess, keeping the work on the line
 * apart from the updates to the grid. readRows records each addressed row's address, type and
 * scaling texts together with its raw read. showReads later writes only the rows whose three cells
 * still match that record, so an edit made between the two steps is not overwritten by a value
 * read for the old settings. readValues runs both in one call, sendMarked writes typed inputs
 * back, and normaliseInput reformats one entry. Every loop starts at row 1.
 */
#include "readvalues.h"

#include "common/inttext.h"

#include <algorithm>

namespace ValueRows {

std::optional<uint16_t> rowAddress(const GridData& grid, int row, const ColumnRoles& roles) {
    const QString text = grid.cell(roles.address, row);
    if (text.isEmpty())
        return std::nullopt;
    // The text is parsed with a "$" prefix, the same form parseHexEntry uses for hexadecimal
    // entries. Text that is not empty but does not parse gives no address.
    const auto address = parseIntText("$" + text.trimmed());
    if (!address)
        return std::nullopt;
    // The library takes the low 16 bits.
    return static_cast<uint16_t>(*address);
}

// Rows without a valid address are left out rather than recorded as failed. A "G" row is read as a
// float into value; every other row, including one with an empty or unknown type, is read as an
// integer into raw.
std::vector<RowRead> readRows(const GridData& grid, const ColumnRoles& roles, ValueAccess& access) {
    std::vector<RowRead> reads;
    for (int row = 1; row < grid.rowCount(); ++row) {
        const auto address = rowAddress(grid, row, roles);
        if (!address)
            continue;
        RowRead r;
        r.row = row;
        // The cell texts are kept as typed, not parsed, so that showReads can compare them
        // exactly.
        r.address = grid.cell(roles.address, row);
        r.letter = grid.cell(roles.type, row);
        r.scaling = grid.cell(roles.scaling, row);
        r.ok =
            r.letter == "G" ? access.readFloat(*address, r.value) : access.readInt(*address, r.raw);
        reads.push_back(std::move(r));
    }
    return reads;
}

std::vector<bool> showReads(GridData& grid, const ColumnRoles& roles, const Precision& precision,
                            const std::vector<RowRead>& reads, const TextWidth& width) {
    const int valueWidth = grid.colWidth(roles.value);
    // The result is sized from the row count at display time, and std::max keeps a negative count
    // from reaching the vector size. Rows that no read names stay false.
    std::vector<bool> read(static_cast<size_t>(std::max(0, grid.rowCount())), false);
    for (const RowRead& r : reads) {
        // The row may have been edited while it was read.
        if (!r.ok || r.row >= grid.rowCount() || grid.cell(roles.address, r.row) != r.address ||
            grid.cell(roles.type, r.row) != r.letter ||
            grid.cell(roles.scaling, r.row) != r.scaling)
            continue;
        // There is no text for types readWord does not handle, or for an "N" row whose scaling
        // does not parse. Such rows keep their old value and stay false.
        const std::optional<QString> text =
            r.letter == "G"
                ? Representation::readFloat(r.value, precision.readFloat)
                : Representation::readWord(r.letter, r.raw, r.scaling, precision.readFraction);
        if (!text)
            continue;
        grid.setCell(roles.value, r.row, Representation::padForColumn(*text, valueWidth, width));
        read[static_cast<size_t>(r.row)] = true;
    }
    return read;
}

std::vector<bool> readValues(GridData& grid, const ColumnRoles& roles, const Precision& precision,
                             ValueAccess& access, const TextWidth& width) {
    return showReads(grid, roles, precision, readRows(grid, roles, access), width);
}

void sendMarked(const GridData& grid, const ColumnRoles& roles, ValueAccess& access) {
    for (int row = 1; row < grid.rowCount(); ++row) {
        // Only a yes/no cell of exactly "Y" sends; "y" or " Y" do not.
        if (grid.cell(roles.address, row).isEmpty() || grid.cell(roles.yesNo, row) != "Y")
            continue;
        const auto address = rowAddress(grid, row, roles);
        if (!address)
            continue;
        // An input that does not convert is skipped without any message. The variant holds a float
        // only for "G"; every other type is written as a 32-bit integer.
        const auto value = Representation::sendValue(
            grid.cell(roles.type, row), grid.cell(roles.input, row), grid.cell(roles.scaling, row));
        if (!value)
            continue;
        if (const auto* f = std::get_if<float>(&*value))
            access.writeFloat(*address, *f);
        else
            access.writeInt(*address, std::get<int32_t>(*value));
    }
}

bool normaliseInput(GridData& grid, int row, const ColumnRoles& roles, const TextWidth& width) {
    const QString letter = grid.cell(roles.type, row);
    if (letter.isEmpty())
        return false;
    // normaliseEntry returns the trimmed text for an unknown letter, so a non-empty unknown type
    // still gets its cell trimmed and padded, and the method returns true.
    const QString text = Representation::normaliseEntry(letter, grid.cell(roles.input, row),
                                                        grid.cell(roles.scaling, row));
    grid.setCell(roles.input, row,
                 Representation::padForColumn(text, grid.colWidth(roles.input), width));
    return true;
}

} // namespace ValueRows
