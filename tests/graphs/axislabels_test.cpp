#include "graphs/axislabels.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace AxisLabels;

namespace {

TEST(AxisLabels, HexNextLabel) {
    struct Case {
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
    EXPECT_EQ(hexLabelText(nextHexLabel(1e300, 1e300)).right(1), "h");
}

TEST(AxisLabels, DecimalNextLabel) {
    struct Case {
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

TEST(AxisLabels, Texts) {
    EXPECT_EQ(hexLabelText(1024), "0400h");
    EXPECT_EQ(hexLabelText(0), "0000h");
    EXPECT_EQ(hexLabelText(511.6), "0200h");
    EXPECT_EQ(hexLabelText(0x12345), "12345h");

    struct Decimal {
        double value;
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
    EXPECT_EQ(markerText(0, -1, true), "t : 0  Y : FFFFFFFFh");
}

} // namespace
