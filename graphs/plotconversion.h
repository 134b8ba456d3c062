#pragma once

#include "graphsettings.h"
#include "samplebuffer.h"

#include <QString>
#include <QVector>
#include <array>
#include <optional>

// plotgraphic as plain data: which of the 16 curves are drawn, their points,
// which charts are shown and their value-axis titles. The window hands the
// result to its charts and then runs the layout.
namespace PlotConversion {

struct CurvePlot {
    bool active = false;
    QVector<double> x;
    QVector<double> y;
};

struct ChartPlot {
    bool shown = false;
    // Empty: the title stays as it is (a hidden chart, or an unknown index).
    std::optional<QString> axisTitle;
    std::array<CurvePlot, 4> curves;
};

using PlotResult = std::array<ChartPlot, 4>;

// The value plotted for raw sample r by description index 0 "D", 1 "U",
// 2 "F", 3 "N"; none for any other index (the raw sample is plotted).
std::optional<double> convert(int32_t index, double raw, double gnormierung);
// Left-axis title of a description index; none outside 0..3.
std::optional<QString> axisTitle(int32_t index);
QString hexAxisTitle();

// Sets vartypitemindex from vartyp, converts into the work row slot by slot
// and returns what the charts show. The work row keeps what the last slot left.
// A chart of an unknown description index plots its raw samples under the
// axis title it had.
PlotResult plotgraphic(GraphSettings& settings, SampleBuffer& samples);

} // namespace PlotConversion
