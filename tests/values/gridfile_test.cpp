/*
 * Covers the grid file format at three levels: length-prefixed records through encode and decode,
 * lines through linesOf and applyLines, and files through store and load. The tests assume this
 * line order: column count, row count, one width per column, then one TAB-separated line per data
 * row. The title row counts in the row count but is never written. Errors are thrown as ZorlError,
 * and most cases check that a grid given bad or short input still equals a copy taken before the
 * call.
 */
#include "values/gridfile.h"

#include "common/errorreport.h"
#include "values/valuegridlayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file can't be opened, so the comparison fails instead of the
// test crashing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// ASSERT in a void helper returns only from the helper, so the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Joins a raw length prefix to bytes, so a test can build a record whose length disagrees with its
// contents.
QByteArray record(const QByteArray& rawLength, const QByteArray& storedBytes) {
    return rawLength + storedBytes;
}

// A row count of 11 gives ten row lines because the title row is not written, and that is why
// decode yields 19 = 2 + 7 + 10.
TEST(GridFile, DefaultDisplayWindowBytes) {
    // "7", "11", the seven widths, then ten lines of seven TABs.
    const QByteArray expected =
        QByteArray::fromHex("01000000C902000000CFCC02000000CBCD03000000CFC8CC02000000CBCD0200"
                            "0000CACD02000000C9CD02000000C7C801000000CF07000000F7F4F5F2F3F0F1"
                            "07000000F7F4F5F2F3F0F107000000F7F4F5F2F3F0F107000000F7F4F5F2F3F0"
                            "F107000000F7F4F5F2F3F0F107000000F7F4F5F2F3F0F107000000F7F4F5F2F3"
                            "F0F107000000F7F4F5F2F3F0F107000000F7F4F5F2F3F0F107000000F7F4F5F2"
                            "F3F0F1");
    QTemporaryDir dir;
    const QString path = dir.filePath("anzeige1.txt");
    GridFile::store(ValueGridLayout::defaultGrid(WindowKind::Display), path);
    EXPECT_EQ(readAll(path).toHex().toUpper(), expected.toHex().toUpper());
    EXPECT_EQ(GridFile::decode(expected).size(), 19);
}

TEST(GridFile, RoundTripKeepsCellsWidthsAndLongLines) {
    GridData g = ValueGridLayout::defaultGrid(WindowKind::Parameter);
    g.setRowCount(14);
    g.setColWidth(1, 222);
    g.setCell(1, 1, "speed[3].low");
    g.setCell(7, 1, "  two  blanks  ");
    g.setCell(7, 2, QString::fromUtf8("Grüße 5 € ÿ")); // all Windows-1252
    g.setCell(7, 3, QString(1500, 'x'));               // a line far past 1000 bytes
    g.setCell(5, 13, "G");
    QTemporaryDir dir;
    const QString path = dir.filePath("p.ein");

    GridFile::store(g, path);
    GridData loaded = ValueGridLayout::defaultGrid(WindowKind::Parameter);
    GridFile::load(loaded, path);

    EXPECT_EQ(loaded, g);
    // Index 13 = 2 counts + 9 widths + 2 is data row 3; its length is the 1500 x's plus one TAB
    // after each of the 9 cells.
    EXPECT_EQ(GridFile::decode(readAll(path)).at(2 + 9 + 2).size(), 1500 + 9);
}

// Counts and widths from another window's file replace the grid's own, but the title row comes
// only from the receiving grid.
TEST(GridFile, CountsOfTheFileReplaceTheGridsOwn) {
    // A parameter window's file opened in a display window gives it nine columns.
    GridData ein = ValueGridLayout::defaultGrid(WindowKind::Parameter);
    ein.setCell(8, 1, "1");
    GridData g = ValueGridLayout::defaultGrid(WindowKind::Display);
    GridFile::applyLines(g, GridFile::linesOf(ein));
    EXPECT_EQ(g.colCount(), 9);
    EXPECT_EQ(g.cell(0, 0), "address");
    EXPECT_EQ(g.cell(3, 0), "description type"); // titles stay
    // The display grid has only seven titles, so the eighth column gets an empty one.
    EXPECT_EQ(g.cell(7, 0), "");
    EXPECT_EQ(g.colWidth(3), 60);
    EXPECT_EQ(g.cell(8, 1), "1");
}

TEST(GridFile, LoadRulesForOddLines) {
    GridData g = ValueGridLayout::defaultGrid(WindowKind::Display);
    g.setCell(1, 1, "old");
    g.setCell(1, 2, "old");
    // Non-integer counts and widths leave them; a line without TAB empties
    // the row; text after the last TAB is dropped.
    GridFile::applyLines(g,
                         {"seven", "3", "60", "x", "", "40", "70", "95", "1", "a\tb\tc", "noTab"});
    EXPECT_EQ(g.colCount(), 7);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.colWidth(0), 60);
    // "x" and the empty string are not integers, so columns 1 and 2 keep their defaults of 150 and
    // 50.
    EXPECT_EQ(g.colWidth(1), 150);
    EXPECT_EQ(g.colWidth(2), 50);
    EXPECT_EQ(g.row(1), (QStringList{"a", "b", "", "", "", "", ""}));
    EXPECT_EQ(g.row(2), QStringList(7));
    // The title row is never taken from the lines.
    EXPECT_EQ(g.cell(1, 0), "variable");
}

// Each case stops too early: the message names the first missing data row, and the grid must stay
// as it was after both applyLines and load of the encoded lines.
TEST(GridFile, TooFewRowLinesLeaveTheGridAsItWas) {
    struct Case {
        const char* what;
        QStringList lines;
        const char* missingRow;
    };
    const QStringList widths{"50", "150", "50", "40", "70", "95", "1"};
    // With "x" as the row count the grid keeps its own eleven rows, so one row line leaves row 2
    // missing.
    const Case cases[] = {
        {"two of four rows", QStringList{"7", "5"} + widths + QStringList{"a\t", "b\t"}, "3"},
        {"widths cut short", {"7", "5", "50", "150"}, "1"},
        {"the grid's own row count", QStringList{"7", "x"} + widths + QStringList{"a\t"}, "2"},
        // 17 bytes that announce ten million cells
        {"huge counts, nothing else", {"1000", "10000"}, "1"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        GridData g = ValueGridLayout::defaultGrid(WindowKind::Display);
        g.setCell(1, 3, "before");
        const GridData before = g;
        try {
            GridFile::applyLines(g, c.lines);
            // Reached only when applyLines did not throw.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ZorlError& e) {
            EXPECT_EQ(e.text(),
                      QStringLiteral("The grid file ends before data row ") + c.missingRow)
                << c.what;
        }
        EXPECT_EQ(g, before) << c.what;

        const QString path = dir.filePath("short.anz");
        writeAll(path, GridFile::encode(c.lines));
        EXPECT_THROW(GridFile::load(g, path), ZorlError) << c.what;
        EXPECT_EQ(g, before) << c.what;
    }
    // Two records of a 4-byte length plus text: 4 + 4 + 4 + 5 = 17 bytes.
    EXPECT_EQ(GridFile::encode({"1000", "10000"}).size(), 17);
}

// Each damaged tail follows two good records: decode keeps those lines and sets the flag.
TEST(GridFile, DamagedRecordsStopDecoding) {
    const QByteArray good = GridFile::encode({"7", "11"});
    struct {
        const char* what;
        QByteArray tail;
    } cases[] = {
        {"negative length", record(QByteArray::fromHex("FFFFFFFF"), "abc")},
        {"length past the end", record(QByteArray::fromHex("10000000"), "abc")},
        {"huge length", record(QByteArray::fromHex("FFFFFF7F"), "")},
        {"torn length", QByteArray::fromHex("0100")},
    };
    for (const auto& c : cases) {
        bool damaged = false;
        EXPECT_EQ(GridFile::decode(good + c.tail, &damaged), (QStringList{"7", "11"})) << c.what;
        EXPECT_TRUE(damaged) << c.what;
    }
    // The flag starts true, so the check shows that decode clears it on good input.
    bool damaged = true;
    EXPECT_EQ(GridFile::decode(good, &damaged).size(), 2);
    EXPECT_FALSE(damaged);
    // A zero-length record decodes to one empty line and does not count as damage.
    EXPECT_EQ(GridFile::decode(QByteArray::fromHex("00000000"), &damaged), QStringList{""});
    EXPECT_FALSE(damaged);
}

// A cut inside the grid's own records leaves the grid untouched, while a cut after its last row
// line still applies the whole grid even though load throws.
TEST(GridFile, DamagedFileIsReportedAndLoadsWhatCameBeforeOnlyWhenWhole) {
    GridData src = ValueGridLayout::defaultGrid(WindowKind::Display);
    src.setCell(1, 10, "last");
    const QByteArray whole = GridFile::encode(GridFile::linesOf(src));
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.anz");
    // Cut into the last record: its length now runs past the end.
    writeAll(path, whole.left(whole.size() - 3));

    GridData g = ValueGridLayout::defaultGrid(WindowKind::Display);
    g.setCell(1, 1, "old");
    EXPECT_THROW(GridFile::load(g, path), ZorlError);
    EXPECT_EQ(g.cell(1, 1), "old");

    // Cut into a record after the last row: the grid before it is whole.
    const QByteArray tail = GridFile::encode({"extra line"});
    writeAll(path, whole + tail.left(tail.size() - 3));
    EXPECT_THROW(GridFile::load(g, path), ZorlError);
    // "old" was replaced by src's empty cell, which shows the grid was applied.
    EXPECT_EQ(g.cell(1, 1), "");
    EXPECT_EQ(g.cell(1, 10), "last");
}

// Each value is refused both as the row count and as the column count.
TEST(GridFile, CountsNoGridCanHoldAreRefused) {
    for (const char* count : {"0", "1", "-3", "2147483647"}) {
        GridData g = ValueGridLayout::defaultGrid(WindowKind::Display);
        const GridData before = g;
        EXPECT_THROW(GridFile::applyLines(g, {"7", count}), ZorlError) << count;
        EXPECT_EQ(g, before) << count;
        EXPECT_THROW(GridFile::applyLines(g, {count, "11"}), ZorlError) << count;
        EXPECT_EQ(g, before) << count;
    }
}

// A TAB kept inside a cell would split its line into extra cells; written as a blank, it leaves
// column 6 its "1".
TEST(GridFile, TabInsideACellBecomesABlank) {
    GridData g = ValueGridLayout::defaultGrid(WindowKind::Display);
    g.setCell(5, 1, "a\tb");
    g.setCell(6, 1, "1");
    GridData loaded = ValueGridLayout::defaultGrid(WindowKind::Display);
    GridFile::applyLines(loaded, GridFile::linesOf(g));
    EXPECT_EQ(loaded.cell(5, 1), "a b");
    EXPECT_EQ(loaded.cell(6, 1), "1");
}

// Both a folder that doesn't exist on store and a missing file on load are thrown as ZorlError.
TEST(GridFile, FileErrorsAreReported) {
    QTemporaryDir dir;
    GridData g = ValueGridLayout::defaultGrid(WindowKind::Display);
    EXPECT_THROW(GridFile::store(g, dir.filePath("no/such/folder.anz")), ZorlError);
    EXPECT_THROW(GridFile::load(g, dir.filePath("missing.anz")), ZorlError);
}

} // namespace
