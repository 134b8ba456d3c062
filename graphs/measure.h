#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>
#include <vector>

// The figures of a curve between two cursors: the plain ones and those of a
// step response. Times and values are taken as plotted.
namespace Measure {

enum Figure {
    DeltaT,
    InverseDeltaT,
    DeltaY,
    Min,
    Max,
    Mean,
    Rms,
    PeakToPeak,
    Y0,
    Yf,
    RiseTime,
    OvershootPercent,
    PeakTime,
    SettlingTime,
    FigureCount
};

// Row titles of the measurements table, in Figure order.
const QStringList& figureNames();

// An empty figure has no value: 1/Δt of a zero span, the step figures of a
// span without a step, a level the curve never reaches. noStep is set when
// the figures were computed and the span holds no step, which the table
// says instead of leaving the step figures blank.
struct Figures : std::array<std::optional<double>, FigureCount> {
    bool noStep = false;
};

// The figures that only a step has: rise time, overshoot, peak time,
// settling time.
bool isStepFigure(int figure);

// The sample whose time is nearest to time; a tie goes to the lower sample.
// times ascends; -1 when it is empty.
int snap(std::span<const double> times, double time);

// The figures over samples a..b inclusive (a <= b, both within the curve).
Figures compute(std::span<const double> times, std::span<const double> values, int a, int b);

// A figure with 6 significant digits and the given decimal separator; empty
// for an empty figure.
QString format(const std::optional<double>& value, QChar decimal);

// A table cell: the figure as format() gives it, or "no step" for a step
// figure of a span without a step.
QString cellText(const Figures& figures, int figure, QChar decimal);

// The table as tab-separated text with '.' decimals: a title row (an empty
// cell, then the curve names), then a row per figure.
QString tableText(const QStringList& curveNames, const std::vector<Figures>& figures);

} // namespace Measure
