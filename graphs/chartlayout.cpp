/*
 * Works out the arrangement of up to four charts as plain data: which are shown, their curve
 * legend titles, fixed value ranges and stacked geometry. arrangecharts first counts the enabled
 * charts and finds the longest name among their active curves, which is the length right-side
 * titles are cut to, then fills one entry per enabled chart, then splits the usable height evenly
 * among them.
 */
#include "chartlayout.h"

#include <algorithm>

namespace ChartLayout {

QString legendTitle(const QString& name, bool legendRight, bool fullLength, int len) {
    // Twenty-one blanks of padding; a limited title such as "U1" comes back as "U1" and ten
    // blanks.
    const QString padded = name + QString(21, u' ');
    if (!fullLength)
        return padded.left(12);
    if (legendRight)
        return padded.left(len);
    return name;
}

// A flat line at 5 becomes 4.95..5.05, then the 2 % margin of 0.002 gives 4.948..5.052; at 0 it
// becomes -0.01..0.01 first.
std::pair<double, double> valueRange(double min, double max) {
    if (max == min) {
        max *= 1.01;
        min *= 0.99;
        if (max == 0) {
            max = 0.01;
            min = -0.01;
        }
        // For a negative constant the two factors cross; keep the axis upright.
        if (max < min)
            std::swap(min, max);
    }
    const double m = (max - min) * 0.02;
    return {min - m, max + m};
}

Arrangement arrangecharts(const GraphSettings& settings, const GraphViewOptions& options,
                          const Input& input) {
    const TZuord& z = settings.zuord;
    const int H = input.usableHeight;
    const int W = input.usableWidth;
    int count = 0;
    int len = 0;
    for (int k = 0; k < 4; ++k) {
        if (!z.koordenable[k])
            continue;
        ++count;
        for (int c = 0; c < 4; ++c)
            if (input.curveActive[k][c])
                len = std::max(len, static_cast<int>(z.varname[k * 4 + c].size()));
    }

    Arrangement result;
    for (int k = 0; k < 4; ++k) {
        if (!z.koordenable[k])
            continue;
        ChartArrangement& chart = result[k];
        chart.shown = true;
        chart.legendRight = options.legendRight;
        for (int c = 0; c < 4; ++c) {
            const int q = k * 4 + c;
            // Only curves whose item index lies in 0..4 get a title; the others keep an empty
            // optional, so their title stays unchanged.
            if (input.curveActive[k][c] && z.varitemindex[q] >= 0 && z.varitemindex[q] <= 4)
                chart.titles[c] =
                    legendTitle(z.varname[q], options.legendRight, options.legendFullLength, len);
        }
        // A chart with no points is treated as a flat line at 0.
        const auto extent = input.extent[k].value_or(std::pair<double, double>{0.0, 0.0});
        std::tie(chart.valueMin, chart.valueMax) = valueRange(extent.first, extent.second);
    }

    // With no chart shown, 10 is below the 50-pixel limit, so nothing gets a geometry.
    const int h = count == 0 ? 10 : H / count;
    if (W > 50 && h > 50) {
        int i = 0;
        for (int k = 0; k < 4; ++k) {
            if (!result[k].shown)
                continue;
            // Multiplying before dividing spreads the rounding: H = 301 with three charts gives
            // tops 0, 100 and 200.
            result[k].geometry = QRect(0, i * H / count, W, h);
            ++i;
        }
    }
    return result;
}

} // namespace ChartLayout
