/*
 * Checks the conversion between the lines of a units file and an editable grid, and back. toGrid
 * turns the lines into numbered rows of variable, type, scaling value and unit under a header row,
 * keeping damaged entries as they stand. periodText pulls the sample period out of the lines.
 * toTable checks an edited grid together with a period text and returns either the table or the
 * first row it refuses, with a message.
 */
#include "values/unitsgrid.h"

#include <gtest/gtest.h>

using namespace UnitsGrid;

namespace {

const QStringList file{"# speed loop", "@sample_period_us= 500", "n_ist=N;3000;rpm",
                       "bad=X;1;y",    "temp=D;;°C;x",           "no equals"};

TEST(UnitsGrid, ShowsEveryEntryLineDamagedOnesTooAndThePeriod) {
    const GridData g = toGrid(file, 2);
    // 1 + 3 + 2 rows: the header, the three lines with an '=' and a type part, and two rows beyond
    // them. Row 4 of these is shown with only its number.
    ASSERT_EQ(g.rowCount(), 1 + 3 + 2);
    EXPECT_EQ(g.row(0), (QStringList{"", "variable", "type", "scaling value", "unit"}));
    EXPECT_EQ(g.row(1), (QStringList{"1", "n_ist", "N", "3000", "rpm"}));
    EXPECT_EQ(g.row(2), (QStringList{"2", "bad", "X", "1", "y"}));
    // The line is split at ';' into at most three parts, so the unit keeps every later semicolon:
    // "D;;°C;x" gives type D, an empty scaling value and unit "°C;x".
    EXPECT_EQ(g.row(3), (QStringList{"3", "temp", "D", "", "°C;x"}));
    EXPECT_EQ(g.row(4), (QStringList{"4", "", "", "", ""}));
    // The blank after '=' in "@sample_period_us= 500" is not part of the period text.
    EXPECT_EQ(periodText(file), "500");
    // Lines without a period entry give an empty period text, not an error.
    EXPECT_EQ(periodText({"n=N;1;"}), "");
}

TEST(UnitsGrid, GivesTheTableOrTheFirstRowThatCannotBeAnEntry) {
    GridData g = toGrid(file, 2);
    g.setRow(2, {"2", "", "", "", ""}); // an emptied row is left out
    // The variable name is trimmed and the scaling value keeps its decimal comma, as the table
    // lines below show.
    g.setRow(5, {"5", " i_ist ", "N", "50,5", "A"});
    Result r = toTable(g, "1000");
    ASSERT_TRUE(r.table) << r.error.toStdString();
    EXPECT_EQ(r.table->samplePeriodUs(), 1000);
    // The period line comes first, written without a blank after '='. The comment line is dropped,
    // the emptied row 2 gives no line, and the other entries keep their order.
    EXPECT_EQ(r.table->lines(), (QStringList{"@sample_period_us=1000", "n_ist=N;3000;rpm",
                                             "temp=D;;°C;x", "i_ist=N;50,5;A"}));
    // A period text of only blanks means no period, not an error.
    EXPECT_FALSE(toTable(g, " ").table->samplePeriodUs().has_value());

    struct {
        int row;
        QStringList cells;
        const char* period;
        const char* error;
    } cases[] = {
        {2, {"2", "bad", "X", "1", "y"}, "", "row 2: unknown description type 'X'"},
        {2, {"2", "", "N", "", "rpm"}, "", "row 2: no variable name"},
        {2, {"2", "x", "N", "", ""}, "", "row 2: N needs a scaling value other than 0"},
        {2, {"2", "x", "D", "1;2", ""}, "", "row 2: '1;2' is not a scaling value"},
        {2, {"2", "x", "D;N", "1", ""}, "", "row 2: unknown description type 'D;N'"},
        {4, {"4", "N_IST", "D", "", ""}, "", "row 4: N_IST is in row 1 too"},
        {0, {"2", "", "", "", ""}, "1 ms", "'1 ms' is not a sample period in microseconds"},
    };
    for (const auto& c : cases) {
        GridData bad = g;
        // A row of 0 marks an error in the period, so the case overwrites row 2 with the empty row
        // it already holds and only the period is bad.
        bad.setRow(c.row > 0 ? c.row : 2, c.cells);
        r = toTable(bad, c.period);
        EXPECT_FALSE(r.table.has_value()) << c.error;
        EXPECT_EQ(r.error, c.error);
        // r.row is the grid row of the refused entry, and 0 when the period text is refused. Names
        // are compared regardless of case, so N_IST in row 4 clashes with n_ist in row 1.
        EXPECT_EQ(r.row, c.row);
    }
}

} // namespace
