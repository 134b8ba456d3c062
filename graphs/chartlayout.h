#pragma once

#include "graphsettings.h"
#include "graphviewoptions.h"

#include <QRect>
#include <QString>
#include <array>
#include <optional>
#include <utility>

// arrangecharts as plain data: legend side, curve titles, value-axis ranges
// and the stacking of the shown charts.
namespace ChartLayout {

struct Input {
    int usableHeight = 0; // client height minus the status bar
    int usableWidth = 0;  // client width minus 2
    // Curve c of chart k is drawn (an active curve).
    std::array<std::array<bool, 4>, 4> curveActive{};
    // Smallest and largest y of each chart's curves; none when it has no point.
    std::array<std::optional<std::pair<double, double>>, 4> extent{};
};

struct ChartArrangement {
    bool shown = false;
    bool legendRight = true;
    // Empty where the title stays as it is.
    std::array<std::optional<QString>, 4> titles;
    double valueMin = 0;
    double valueMax = 0;
    // Empty when the chart is not moved.
    std::optional<QRect> geometry;
};

using Arrangement = std::array<ChartArrangement, 4>;

// A curve's legend title: padded with blanks and cut to len when the legend
// is at the right at full length, to 12 characters when limited, unchanged
// at the bottom at full length.
QString legendTitle(const QString& name, bool legendRight, bool fullLength, int len);

// The fixed value-axis range for the extent of a chart's curves.
std::pair<double, double> valueRange(double min, double max);

Arrangement arrangecharts(const GraphSettings& settings, const GraphViewOptions& options,
                          const Input& input);

} // namespace ChartLayout
