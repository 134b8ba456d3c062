/*
 * Checks the pure layout rules behind the graphic windows without any widget: `valueRange` pads a
 * data extent into axis limits, `legendTitle` pads or cuts a curve name for the legend, and
 * `arrangecharts` stacks the enabled charts into the usable area. The last one takes the window's
 * settings, view options and an `Input` of usable size, active curves and extents. It returns per
 * chart its rectangle, visibility, legend titles and value limits. The helpers `threeCharts` and
 * `input` build one shared scene that the arrangement tests vary only in size or enabled charts.
 */
#include "graphs/chartlayout.h"

#include <gtest/gtest.h>

using namespace ChartLayout;

namespace {

TEST(ChartLayout, ValueRange) {
    struct Case {
        // `min` and `max` are the data extent given to `valueRange`, while `lo` and `hi` are the
        // limits it must return.
        double min, max, lo, hi;
    } cases[] = {
        {5, 5, 0.99 * 5 - 0.0004 * 5, 1.01 * 5 + 0.0004 * 5},
        {0, 0, -0.0104, 0.0104},
        {1, 3, 0.96, 3.04},
        // A negative constant gets an upright axis too.
        {-5, -5, -1.01 * 5 - 0.0004 * 5, -0.99 * 5 + 0.0004 * 5},
    };
    // Worked example: the extent 1..3 spans 2, and the expected limits lie 0.04 outside each end.
    // A constant extent, where min equals max, instead expects limits scaled around the value, and
    // ±0.0104 when the value is 0.
    for (const Case& c : cases) {
        const auto [lo, hi] = valueRange(c.min, c.max);
        EXPECT_NEAR(lo, c.lo, 1e-12) << c.min << " " << c.max;
        EXPECT_NEAR(hi, c.hi, 1e-12) << c.min << " " << c.max;
    }
}

TEST(ChartLayout, LegendTitles) {
    struct Case {
        const char* name;
        // `right` and `full` are passed as the legend side and full-length flags. With `full` off,
        // the expected results here are 12 characters long whatever `len` says: "abcd" is padded
        // to 12, and a long name is cut to 12.
        bool right, full;
        int len;
        QString expected;
    } cases[] = {
        {"abcd", true, true, 9, "abcd     "},
        {"abcdefghi", true, true, 9, "abcdefghi"},
        {"a", true, true, 30, "a" + QString(21, ' ')}, // only 21 blanks of padding
        {"abcd", true, false, 9, "abcd        "},
        {"averyveryverylongname", false, false, 9, "averyveryver"},
        {"abcd", false, true, 9, "abcd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(legendTitle(c.name, c.right, c.full, c.len), c.expected) << c.name;
}

GraphSettings threeCharts() {
    GraphSettings s;
    // Charts 0, 1 and 3 are enabled and chart 2 is not, so its names (indices 8 to 11) must not
    // shape the layout.
    s.zuord.koordenable = {true, true, false, true};
    s.zuord.varitemindex.fill(0);
    for (int q = 0; q < 16; ++q)
        s.zuord.varname[q] = "v" + QString::number(q + 1);
    s.zuord.varname[9] = "name_in_a_hidden_chart";
    s.zuord.varname[3] = "inactive_curve_name";
    return s;
}

Input input(int height, int width) {
    Input in;
    in.usableHeight = height;
    in.usableWidth = width;
    for (auto& chart : in.curveActive)
        chart.fill(true);
    // Chart 0's fourth curve is inactive, matching the name placed at index 3, and only chart 1
    // gets data points.
    in.curveActive[0][3] = false;
    in.extent[1] = std::pair{1.0, 3.0};
    return in;
}

TEST(ChartLayout, StacksShownChartsAndTitlesActiveCurves) {
    const GraphSettings s = threeCharts();
    GraphViewOptions o;
    o.legendRight = true;
    o.legendFullLength = true;
    const Arrangement a = arrangecharts(s, o, input(600, 800));

    // 600 pixels of height are shared by the three shown charts, giving 200 each, stacked top to
    // bottom at full width.
    EXPECT_EQ(a[0].geometry, QRect(0, 0, 800, 200));
    EXPECT_EQ(a[1].geometry, QRect(0, 200, 800, 200));
    EXPECT_FALSE(a[2].shown);
    EXPECT_FALSE(a[2].geometry.has_value());
    EXPECT_EQ(a[3].geometry, QRect(0, 400, 800, 200));

    // Longest active name of the shown charts is 3 ("v13"); hidden charts and
    // inactive curves do not count.
    EXPECT_EQ(a[0].titles[0], QString("v1 "));
    EXPECT_EQ(a[3].titles[3], QString("v16"));
    EXPECT_FALSE(a[0].titles[3].has_value());
    EXPECT_TRUE(a[0].legendRight);

    EXPECT_NEAR(a[0].valueMin, -0.0104, 1e-12); // no points
    EXPECT_NEAR(a[1].valueMin, 0.96, 1e-12);
    EXPECT_NEAR(a[1].valueMax, 3.04, 1e-12);
}

TEST(ChartLayout, FiftyPixelGuard) {
    const GraphSettings s = threeCharts();
    const GraphViewOptions o;
    struct Case {
        int height, width;
        bool moved;
    } cases[] = {{152, 800, false}, {153, 800, true}, {600, 50, false}, {600, 51, true}};
    for (const Case& c : cases)
        EXPECT_EQ(arrangecharts(s, o, input(c.height, c.width))[0].geometry.has_value(), c.moved)
            << c.height << "x" << c.width;

    // With no chart enabled, no chart gets a rectangle.
    GraphSettings none = s;
    none.zuord.koordenable.fill(false);
    for (const auto& chart : arrangecharts(none, o, input(600, 800)))
        EXPECT_FALSE(chart.geometry.has_value());
}

} // namespace
