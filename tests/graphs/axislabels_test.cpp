/*
 * Tests the AxisLabels helpers through the outcomes each one promises. The next-label rules give
 * the label after a value for hexadecimal and decimal axes. axisTicks turns a range, a count, a
 * gap and one of those rules into tick values. The text functions format labels and cursor
 * markers. Each test is a table of cases checked in a loop, so a new case only needs a new row.
 */
#include "graphs/axislabels.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace AxisLabels;

namespace {

TEST(AxisLabels, HexNextLabel) {
    struct Case {
        // Each case expects a label above the value. For an increment of 300 the labels step by
        // 512, and an increment of 0 still gives 1 rather than 0.
        double value, increment, expected;
    } cases[] = {
        {0, 300, 512}, {512, 300, 1024}, {700.7, 300, 1024}, {-1000, 300, 0}, {5.5, 1, 6},
        {5, 2, 8},     {5, 0.5, 6},      {0, 0, 1},          {-0.5, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextHexLabel(c.value, c.increment), c.expected) << c.value << " " << c.increment;
    // Huge or broken increments and values stay finite.
    EXPECT_TRUE(std::isfinite(nextHexLabel(1e300, 1e300)));
    EXPECT_TRUE(std::isfinite(nextHexLabel(std::nan(""), std::nan(""))));
    // Even the result for huge inputs keeps the "h" suffix, so the label text never loses its hex
    // mark.
    EXPECT_EQ(hexLabelText(nextHexLabel(1e300, 1e300)).right(1), "h");
}

TEST(AxisLabels, DecimalNextLabel) {
    struct Case {
        // The index moves the label further out: for value 20 and increment 8, index 0 gives 20
        // and index 1 gives 30.
        int index;
        double value, increment, expected;
    } cases[] = {
        {0, 3.2, 1, 4},   {0, -3.2, 1, -3},       {0, 20, 8, 20},   {1, 20, 8, 30},
        {0, 21, 40, 100}, {0, 0.123, 0.03, 0.13}, {2, 0.5, 0, 1.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(nextDecimalLabel(c.index, c.value, c.increment), c.expected, 1e-12)
            << c.index << " " << c.value << " " << c.increment;
}

// Type D charts of signals around 0: a range of 16,640 (the fitted range of
// +-8000) gave an increment of 3,328 and steps of 10,000, so only "0".
TEST(AxisLabels, EveryRangeGetsAtLeastThreeLabels) {
    // Adapts nextDecimalLabel to the NextLabel signature so axisTicks can call it per label.
    const NextLabel decimal = [](int index, double value, double increment) {
        return nextDecimalLabel(index, value, increment);
    };
    struct Case {
        double lower, upper, gap;
        std::vector<double> ticks;
    } cases[] = {
        {-8320,
         8320,
         0,
         {-8000, -7000, -6000, -5000, -4000, -3000, -2000, -1000, 0, 1000, 2000, 3000, 4000, 5000,
          6000, 7000, 8000}},
        // A short chart keeps the labels apart.
        {-8320, 8320, 2500, {-8000, -5000, -2000, 1000, 4000, 7000}},
        {0,
         16640,
         0,
         {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000, 13000,
          14000, 15000, 16000}},
        // Enough labels at the first try: left as they were.
        {-34078, 34077, 0, {-30000, -20000, -10000, 0, 10000, 20000, 30000}},
        {-1.04, 1.04, 0, {-1, 0, 1}},
        {-0.0104, 0.0104, 0, {-0.01, 0, 0.01}},
    };
    for (const Case& c : cases) {
        // In the second case a gap of 2500 on the same range widens the step from 1000 to 3000,
        // which leaves six ticks instead of seventeen.
        const std::vector<double> ticks = axisTicks(c.lower, c.upper, 5, c.gap, decimal);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.lower << " " << c.upper;
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << c.lower << " " << c.upper << " " << i;
    }
    // The hexadecimal rule keeps its multiples of 512 for an increment of 300.
    const NextLabel hex = [](int, double value, double increment) {
        return nextHexLabel(value, increment);
    };
    EXPECT_EQ(axisTicks(-10, 1490, 5, 0, hex), (std::vector<double>{0, 512, 1024}));
    // Empty and broken ranges give no labels.
    EXPECT_TRUE(axisTicks(5, 5, 5, 0, decimal).empty());
    EXPECT_TRUE(axisTicks(0, std::nan(""), 5, 0, decimal).empty());
}

TEST(AxisLabels, Texts) {
    // At least four hex digits. 511.6 rounds to 512 and prints as 0200h.
    EXPECT_EQ(hexLabelText(1024), "0400h");
    EXPECT_EQ(hexLabelText(0), "0000h");
    EXPECT_EQ(hexLabelText(511.6), "0200h");
    EXPECT_EQ(hexLabelText(0x12345), "12345h");

    struct Decimal {
        double value;
        // Decimal texts use "." between thousands and "," before decimals, rounded to three
        // places, so -0.0004 prints as plain "0".
        const char* text;
    } decimals[] = {
        {0, "0"},
        {-0.0004, "0"},
        {1000, "1.000"},
        {1234.5678, "1.234,568"},
        {0.30000000000000004, "0,3"},
        {-2.5, "-2,5"},
        {1e6, "1.000.000"},
        {0.0005, "0,001"},
    };
    for (const Decimal& d : decimals)
        EXPECT_EQ(decimalLabelText(d.value), d.text) << d.value;
    EXPECT_EQ(decimalLabelText(std::nan("")), "");

    EXPECT_EQ(markerText(19900, -1, false), "t : 19900  Y : -1");
    EXPECT_EQ(markerText(3.14159, 0.5, false), "t : 3,1416  Y : 0,5");
    EXPECT_EQ(markerText(10, 1024.9, true), "t : 10  Y : 0400h");
    // A Y of -1 in hex mode prints as FFFFFFFFh, its 32-bit two's-complement form.
    EXPECT_EQ(markerText(0, -1, true), "t : 0  Y : FFFFFFFFh");
}

} // namespace
