/*
 * Tests the zuvarlist functions on a GridData, without any window: readLines fills a grid from the
 * lines of the file, writeLines turns a grid into them, and keyAccepted tells which characters a
 * cell takes. The file holds the column count, the row count including the title row, a width per
 * column and then one line per data row, each cell followed by a TAB. Titles come from createGrid,
 * never from the file.
 */
#include "catalogs/zuvarlist.h"
#include "common/errorreport.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

using namespace zuvarlist;

namespace {
// The widths createGrid gives its five columns; tests compare against them when a file line leaves
// a width as it was.
const QStringList widths{"50", "150", "40", "120", "100"};
}

TEST(ZuvarlistFile, ReadsCountsWidthsAndTabTerminatedCells) {
    GridData grid = createGrid();
    // A row count of 3 means two data lines, for rows 1 and 2; each line's five cells are the
    // texts before its five TABs.
    readLines(grid, QStringList{"5", "3"} + QStringList{"51", "152", "43", "124", "105"} +
                        QStringList{"00100\tspeed\t2\thi\t1\t", "\t\t\t\t\t"});
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.colCount(), 5);
    EXPECT_EQ(grid.colWidth(3), 124);
    EXPECT_EQ(grid.row(1), QStringList({"00100", "speed", "2", "hi", "1"}));
    EXPECT_EQ(grid.row(2), QStringList({"", "", "", "", ""}));
    EXPECT_EQ(grid.cell(3, 0), "Extended name"); // titles come from the window
}

TEST(ZuvarlistFile, RowLinesSplitOnlyAtTabs) {
    GridData grid = createGrid();
    grid.setCell(4, 1, "old");
    // Text after the last TAB belongs to no cell.
    readLines(grid, QStringList{"5", "3"} + widths + QStringList{"a\tb\t", "x\ty\tz"});
    // Cells a line does not reach are cleared, so "old" in row 1 column 4 goes, and "z" after the
    // last TAB of the second line is dropped.
    EXPECT_EQ(grid.row(1), QStringList({"a", "b", "", "", ""}));
    EXPECT_EQ(grid.row(2), QStringList({"x", "y", "", "", ""}));
}

TEST(ZuvarlistFile, NonNumericCountsAndWidthsKeepTheirValue) {
    GridData grid = createGrid();
    // "five" and "x" are not numbers, so the column count stays 5 and width 0 keeps 50; the empty
    // width and "-3" keep 40 and 100. A row count of 2 takes one data line, "r1".
    readLines(grid, QStringList{"five", "2", "x", "151", "", "121", "-3", "r1\t\t\t\t\t"});
    EXPECT_EQ(grid.colCount(), 5);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.colWidth(0), 50);
    EXPECT_EQ(grid.colWidth(1), 151);
    EXPECT_EQ(grid.colWidth(2), 40);
    EXPECT_EQ(grid.colWidth(4), 100);
    EXPECT_EQ(grid.cell(0, 1), "r1");
}

TEST(ZuvarlistFile, EndingEarlyFailsAndLeavesTheTableAsItWas) {
    // The 16-byte file "64", "100000" announces 6.4 million cells.
    for (const QStringList& lines :
         {QStringList{"5", "4"} + widths + QStringList{"a\tb\t\t\t\t"}, QStringList{},
          QStringList{"5"}, QStringList{"5", "3", "1"}, QStringList{"5", "1"},
          QStringList{"1000000", "3"}, QStringList{"64", "100000"},
          QStringList{"x", "100000"} + widths}) {
        // Each list ends before its counts are met; e.g. "5","4" with five widths needs three row
        // lines and has one. readLines must throw ZorlError and leave the grid equal to the copy
        // taken before the call.
        GridData g = createGrid();
        g.setCell(1, 1, "kept");
        const GridData before = g;
        EXPECT_THROW(readLines(g, lines), ZorlError) << lines.join('|').toStdString();
        EXPECT_EQ(g, before) << lines.join('|').toStdString();
    }
}

TEST(ZuvarlistFile, WriteThenReadGivesTheSameTable) {
    GridData grid = createGrid();
    grid.setRowCount(4);
    grid.setColWidth(2, 77);
    grid.setRow(1, {"001A0", "speed", "3", "low byte", "1,5E-3"});
    grid.setRow(3, {"", "v", "", "tab\there", ""});
    const QStringList lines = writeLines(grid);
    // The header: 5 columns, 4 rows, then the widths with 77 for column 2.
    EXPECT_EQ(lines.mid(0, 7), QStringList({"5", "4", "50", "150", "77", "120", "100"}));
    EXPECT_EQ(lines[7], "001A0\tspeed\t3\tlow byte\t1,5E-3\t");
    // Seven header lines plus three data lines, one for each row after the title.
    EXPECT_EQ(lines.size(), 10);

    GridData back = createGrid();
    readLines(back, lines);
    EXPECT_EQ(back.row(1), grid.row(1));
    EXPECT_EQ(back.cell(3, 3), "tab here"); // a TAB in a cell would split the record
    EXPECT_EQ(back.colWidth(2), 77);
    EXPECT_EQ(back.rowCount(), 4);
}

TEST(ZuvarlistKeys, EachColumnTakesItsCharacters) {
    struct Case {
        int col;
        const char* accepted;
        const char* refused;
    };
    // Columns 0 and 1 take no typed character, not even backspace; column 2 takes only digits and
    // backspace; column 3 takes letters, digits, space and punctuation; column 4 takes digits,
    // signs, comma and the exponent letter but not '.'.
    const Case cases[] = {
        {0, "", "0a\b"},
        {1, "", "a1\b"},
        {2, "0123456789\b", "a.,-+ E"},
        {3, "aZ .,-#\b1", ""},
        {4, "0123456789+,-Ee\b", ".a xX"},
    };
    for (const Case& c : cases) {
        for (const char* p = c.accepted; *p; ++p)
            EXPECT_TRUE(keyAccepted(c.col, 1, QChar(*p))) << c.col << " " << *p;
        for (const char* p = c.refused; *p; ++p)
            EXPECT_FALSE(keyAccepted(c.col, 1, QChar(*p))) << c.col << " " << *p;
    }
    // In row 0, the title row, even a letter that column 3 takes in data rows is refused.
    EXPECT_FALSE(keyAccepted(3, 0, u'a')); // title row
}
