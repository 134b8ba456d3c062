/*
 * Reads and writes the value-window grid file. store turns the grid into lines and encode writes
 * each line as a 4-byte little-endian byte count followed by the line's Windows-1252 bytes, each
 * scrambled with its 1-based position; load reverses this with decode, then applyLines. decode
 * stops at the first record that cannot fit in the data and reports it through the damaged flag.
 * load lets that flag win over any error from applyLines, so a damaged file always ends in the
 * "damaged" message. applyLines checks the counts and the number of lines before it resizes
 * anything.
 */
#include "gridfile.h"

#include "common/zorlerror.h"
#include "common/inttext.h"
#include "common/textfile.h"

#include <algorithm>
#include <cstdint>

namespace GridFile {

namespace {

// Counts beyond these are no grid a value window can show; such a file is
// treated as damaged rather than allocating for it.
constexpr int MaxCols = 1000;
constexpr int MaxRows = 10000;

// Inverts the byte, then XORs it with the low 8 bits of its position: 'A' (65) at position 1
// becomes 190 XOR 1 = 191, and position 256 XORs with 0.
char scramble(char c, qsizetype k) {
    return static_cast<char>((255 - static_cast<uint8_t>(c)) ^ (k & 0xFF));
}

// Undoes scramble by applying the steps in reverse order, XOR first and then inversion, so
// unscramble(scramble(c, k), k) gives c back for every byte and position.
char unscramble(char s, qsizetype k) {
    return static_cast<char>(255 - (static_cast<uint8_t>(s) ^ (k & 0xFF)));
}

} // namespace

QStringList linesOf(const GridData& grid) {
    return grid.toLines();
}

QByteArray encode(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        const QByteArray text = TextFile::toWindows1252(line);
        // The count is of bytes after conversion, not of QString characters, and is written low
        // byte first: 300 becomes 44, 1, 0, 0.
        const auto n = static_cast<uint32_t>(text.size());
        for (int i = 0; i < 4; ++i)
            out.append(static_cast<char>((n >> (8 * i)) & 0xFF));
        for (qsizetype k = 1; k <= text.size(); ++k)
            out.append(scramble(text[k - 1], k));
    }
    return out;
}

QStringList decode(const QByteArray& data, bool* damaged) {
    QStringList lines;
    bool bad = false;
    qsizetype pos = 0;
    const qsizetype size = data.size();
    while (pos < size) {
        // Fewer than 4 bytes left cannot hold a length, so trailing bytes count as damage.
        if (size - pos < 4) {
            bad = true;
            break;
        }
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n |= static_cast<uint32_t>(static_cast<uint8_t>(data[pos + i])) << (8 * i);
        pos += 4;
        // Read as signed, a count of 2^31 or more turns negative and is rejected with any count
        // past the data, so the buffer below is never larger than the bytes that remain.
        const auto length = static_cast<int32_t>(n);
        if (length < 0 || length > size - pos) {
            bad = true;
            break;
        }
        QByteArray text(length, Qt::Uninitialized);
        for (qsizetype k = 1; k <= length; ++k)
            text[k - 1] = unscramble(data[pos + k - 1], k);
        pos += length;
        lines << TextFile::fromWindows1252(text);
    }
    // Lines decoded before a bad record are still returned.
    if (damaged)
        *damaged = bad;
    return lines;
}

void applyLines(GridData& grid, const QStringList& lines) {
    qsizetype next = 0;
    // A missing line gives no count and keeps the grid's own. A line that is not a number also
    // gives none but still uses up its line. A count must exceed the grid's fixed columns or rows:
    // with one fixed row, a row count of 1 throws.
    auto count = [&](int fixed, int max) -> std::optional<int> {
        if (next >= lines.size())
            return std::nullopt;
        const auto n = parseIntText(lines[next++]);
        if (n && (*n <= fixed || *n > max))
            throw ZorlError(
                QStringLiteral("The grid file announces %1, which no grid can hold").arg(*n));
        return n;
    };
    const auto cols = count(grid.fixedCols(), MaxCols);
    const auto rows = count(grid.fixedRows(), MaxRows);

    // A file too short for its counts changes nothing, so a few bytes cannot
    // make the grid allocate for rows that are not there.
    const qsizetype colsNeeded = cols.value_or(grid.colCount());
    // Lines left after the counts and one width per column. For example, 12 lines with both counts
    // and 5 columns leave 5 row lines: a row count of 6 passes, while 7 throws "ends before data
    // row 6".
    const qsizetype rowLines = std::max<qsizetype>(lines.size() - next - colsNeeded, 0);
    if (rowLines < rows.value_or(grid.rowCount()) - 1)
        throw ZorlError(QStringLiteral("The grid file ends before data row %1").arg(rowLines + 1));

    if (cols)
        grid.setColCount(*cols);
    if (rows)
        grid.setRowCount(*rows);

    // A width line that is not a number still takes its column's slot and leaves that column's
    // width as it was.
    for (int c = 0; c < grid.colCount() && next < lines.size(); ++c, ++next)
        if (const auto w = parseIntText(lines[next]))
            grid.setColWidth(c, *w);

    // Row 0 is never read from the file; data rows start at 1.
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (next >= lines.size())
            throw ZorlError(QStringLiteral("The grid file ends before data row %1").arg(r));
        grid.setRowFromLine(r, lines[next++]);
    }
}

void store(const GridData& grid, const QString& fileName) {
    TextFile::writeBytes(fileName, encode(linesOf(grid)));
}

void load(GridData& grid, const QString& fileName) {
    bool damaged = false;
    const QStringList lines = decode(TextFile::readBytes(fileName), &damaged);
    // A failure on a whole file gets the file name in front. On a damaged file it is dropped for
    // the "damaged" error below, which is thrown even when the lines filled the grid.
    try {
        applyLines(grid, lines);
    } catch (const ZorlError& e) {
        if (!damaged)
            throw ZorlError(fileName + ": " + e.text());
    }
    if (damaged)
        throw ZorlError(QStringLiteral("The grid file %1 is damaged").arg(fileName));
}

} // namespace GridFile
