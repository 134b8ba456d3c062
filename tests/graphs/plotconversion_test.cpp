/*
 * Checks how raw samples become plotted values and how four charts are built from window settings
 * and a sample buffer. convert is run over a table of description index, raw value and factor.
 * plotgraphic is run on settings from newWindow, changed in each test. The tests check which
 * charts and curves are active, their axis titles, y values and time axis, and that only the first
 * 200 entries of the work row are written.
 */
#include "graphs/plotconversion.h"

#include <gtest/gtest.h>

using PlotConversion::convert;
using PlotConversion::plotgraphic;

namespace {

// The settings of a new window after its first show.
GraphSettings newWindow() {
    GraphSettings s;
    // Sixteen slots, four per chart in order; values 0 to 3 pick a sample row, while 4 and 5 leave
    // that slot's curve inactive, as the second test checks.
    s.zuord.varitemindex = {0, 1, 4, 5, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    // Only charts 1 and 2 are enabled, so charts 3 and 4 are neither shown nor titled.
    s.zuord.koordenable = {true, true, false, false};
    // The four names repeat in every chart, e.g. slot 6 gets "var" plus 6 % 4 + 1, that is var3.
    for (int q = 0; q < 16; ++q)
        s.zuord.varname[q] = QString("var%1").arg(q % 4 + 1);
    return s;
}

// Index 0 reads the raw value as a signed word (65535 gives -1, 32768 gives -32768), index 2
// divides that by 32768, and index 3 also scales by g (16384 gives 500). Index 1 keeps the raw
// value, a non-integral 0.3 passes index 0 as it is, and indices 4 and -1 yield no value.
TEST(PlotConversion, ConvertsByDescriptionIndex) {
    const double g = 1000;
    struct Case {
        int index;
        double raw;
        std::optional<double> expected;
    } cases[] = {
        {0, 65535, -1.0},        {1, 65535, 65535.0},         {2, 65535, -1.0 / 32768},
        {3, 65535, -g / 32768},  {0, 32768, -32768.0},        {2, 32768, -1.0},
        {3, 32768, -g},          {2, 32767, 32767.0 / 32768}, {0, 32767, 32767.0},
        {0, 0.3, 0.3},           {3, 16384, g / 2},           {4, 100, std::nullopt},
        {-1, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = convert(c.index, c.raw, g);
        // Asserting first keeps the dereference below from touching an empty expected value.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.index << " " << c.raw;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.index << " " << c.raw;
        }
    }
}

TEST(PlotConversion, NewWindowShowsTwoChartsOfRamps) {
    GraphSettings s = newWindow();
    // plotgraphic writes each chart's index into that chart's four vartypitemindex slots of s,
    // e.g. slot 9 gets vartyp[2].
    s.vartyp = {0, 1, 2, 3};
    SampleBuffer b;
    b.fillRamps();
    const auto plot = plotgraphic(s, b);

    for (int q = 0; q < 16; ++q)
        EXPECT_EQ(s.zuord.vartypitemindex[q], s.vartyp[q / 4]);
    EXPECT_TRUE(plot[0].shown);
    EXPECT_TRUE(plot[1].shown);
    EXPECT_FALSE(plot[2].shown);
    EXPECT_FALSE(plot[3].shown);
    EXPECT_EQ(plot[0].axisTitle, QString("integer"));
    EXPECT_EQ(plot[1].axisTitle, QString("unsigned integer"));
    EXPECT_FALSE(plot[2].axisTitle.has_value());

    // Chart 1: rows 0 and 1; slot 3 (value 4) and slot 4 (5) are hidden.
    EXPECT_TRUE(plot[0].curves[0].active);
    EXPECT_TRUE(plot[0].curves[1].active);
    EXPECT_FALSE(plot[0].curves[2].active);
    EXPECT_FALSE(plot[0].curves[3].active);
    EXPECT_TRUE(plot[0].curves[2].x.isEmpty());
    ASSERT_EQ(plot[0].curves[1].y.size(), 200);
    // Row 1's ramp at sample 10 is 0.1 x 2 x 10 = 2.0.
    EXPECT_DOUBLE_EQ(plot[0].curves[1].y[10], 2.0);
    // Time base 0: every point at x = 0.
    for (double x : plot[0].curves[0].x)
        EXPECT_EQ(x, 0.0);
    // Chart 2 shows rows 0..3.
    for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(plot[1].curves[c].active);
        // Chart 2 uses index 1, so the ramps keep their values, e.g. row 2 at sample 100 gives 0.1
        // x 3 x 100 = 30.
        EXPECT_DOUBLE_EQ(plot[1].curves[c].y[100], 0.1 * (c + 1) * 100);
    }
}

TEST(PlotConversion, HexChartsTimeBaseAndSharedRows) {
    GraphSettings s = newWindow();
    s.zuord.koordenable = {true, true, true, false};
    // Hexadecimal on chart 2 overrides its index 2.
    s.zuord.hexenable[1] = true;
    s.vartyp = {0, 2, 1, 0};
    s.timeBase = 100;
    SampleBuffer b;
    b.rows[0].fill(65535);
    const auto plot = plotgraphic(s, b);

    EXPECT_EQ(plot[0].curves[0].y[0], -1.0);      // D
    EXPECT_EQ(plot[1].curves[0].y[0], 65535.0);   // hexadecimal: raw, whatever the index
    EXPECT_EQ(plot[2].curves[0].y[199], 65535.0); // U
    EXPECT_EQ(plot[1].axisTitle, QString("hexa dezimal"));
    EXPECT_EQ(plot[2].axisTitle, QString("unsigned integer"));
    // x is the sample number times the time base: sample 199 lies at 19900.
    EXPECT_EQ(plot[0].curves[0].x[1], 100.0);
    EXPECT_EQ(plot[0].curves[0].x[199], 19900.0);
}

TEST(PlotConversion, UnknownIndexPlotsRawValuesUnderTheOldTitle) {
    GraphSettings s = newWindow();
    s.zuord.koordenable = {true, true, true, false};
    s.zuord.varitemindex.fill(5);
    s.zuord.varitemindex[0] = 0; // chart 1 curve 1: row 0 as "D"
    s.zuord.varitemindex[4] = 1; // chart 2 curve 1: row 1, description -1
    s.zuord.varitemindex[9] = 0; // chart 3 curve 2: row 0, description 7
    // Charts 2 and 3 get indices whose curves are plotted raw and whose axes get no title.
    s.vartyp = {0, -1, 7, 0};
    SampleBuffer b;
    b.rows[0].fill(65535);
    b.rows[1].fill(7);
    // An entry past the 200 plotted ones, checked afterwards to be unchanged.
    b.rows[SampleBuffer::kWorkRow][250] = 42;
    const auto plot = plotgraphic(s, b);

    // Not what the slot before left in the work row (-1), and not converted.
    ASSERT_TRUE(plot[1].curves[0].active);
    EXPECT_EQ(plot[1].curves[0].y[0], 7.0);
    EXPECT_EQ(plot[1].curves[0].y[199], 7.0);
    ASSERT_TRUE(plot[2].curves[1].active);
    EXPECT_EQ(plot[2].curves[1].y[0], 65535.0);
    EXPECT_EQ(plot[2].curves[1].y[199], 65535.0);
    EXPECT_EQ(plot[0].curves[0].y[0], -1.0);
    EXPECT_FALSE(plot[1].axisTitle.has_value());
    EXPECT_FALSE(plot[2].axisTitle.has_value());
    // Entries past 199 are never touched.
    EXPECT_EQ(b.rows[SampleBuffer::kWorkRow][250], 42.0);
}

} // namespace
