/*
 * Computes a curve's figures over the sample range a..b. compute makes one pass for span,
 * extremes, mean and RMS and then calls computeStep, which reads the PeakToPeak value already set.
 * computeStep treats the range as a step response from the first sample to the mean of the last
 * tenth and normalises it to 0..1. It reads rise, overshoot, peak and settling times from that
 * normalised step, or sets noStep. snap maps a time to the nearest sample, and format, cellText
 * and tableText turn figures into text.
 */
#include "measure.h"

#include <algorithm>
#include <cmath>

namespace Measure {

namespace {

// Settled means within this share of the step around the final value.
constexpr double kSettledBand = 0.02;
// A step must stand out of the noise at the end of the span by this many
// standard deviations, and be at least this share of its peak-to-peak, so
// that a wiggle gets no rise time.
constexpr double kStepOverNoise = 5;
constexpr double kStepOfPeakToPeak = 0.01;

// The time from times[a] at which the normalised step e first reaches level,
// interpolated linearly between the sample before and the first one at or
// above it.
std::optional<double> timeToReach(std::span<const double> times, const std::vector<double>& e,
                                  int a, double level) {
    // Only the first crossing counts, so a later dip and recrossing do not change the time.
    for (size_t k = 0; k < e.size(); ++k) {
        if (e[k] < level)
            continue;
        // Already at the level in the first sample there is no sample before it to interpolate
        // from.
        if (k == 0)
            return 0.0;
        const double t0 = times[a + k - 1];
        const double t1 = times[a + k];
        // Linear share of the interval: for e of 0.05 then 0.15 and level 0.1, share is 0.5,
        // halfway between the two times.
        const double share = (level - e[k - 1]) / (e[k] - e[k - 1]);
        return t0 + share * (t1 - t0) - times[a];
    }
    return std::nullopt;
}

void computeStep(std::span<const double> times, std::span<const double> y, int a, int b,
                 Figures& f) {
    const int n = b - a + 1;
    // The last tenth of the samples, at least one: n = 25 gives 2, n = 5 gives 1.
    const int tail = std::max(1, n / 10);
    double sum = 0;
    for (int i = b - tail + 1; i <= b; ++i)
        sum += y[i];
    const double y0 = y[a];
    const double yf = sum / tail;
    f[Y0] = y0;
    f[Yf] = yf;
    double squares = 0;
    for (int i = b - tail + 1; i <= b; ++i)
        squares += (y[i] - yf) * (y[i] - yf);
    // RMS spread of the tail around yf; with a one-sample tail it is 0, so only the peak-to-peak
    // test can reject the step.
    const double noise = std::sqrt(squares / tail);
    const double step = yf - y0;
    // For example, a step of 0.5 against a tail noise of 0.2 fails, because 5 × 0.2 = 1 exceeds
    // it.
    if (step == 0 || !std::isfinite(step) || std::fabs(step) < kStepOverNoise * noise ||
        std::fabs(step) < kStepOfPeakToPeak * *f[PeakToPeak]) {
        // Y0 and Yf stay set; the four step figures stay empty.
        f.noStep = true;
        return;
    }

    std::vector<double> e(n);
    // e is 0 at y0 and 1 at yf for either sign of the step, so a falling step is measured like a
    // rising one.
    for (int k = 0; k < n; ++k)
        e[k] = (y[a + k] - y0) / step;

    const auto t10 = timeToReach(times, e, a, 0.1);
    const auto t90 = timeToReach(times, e, a, 0.9);
    // Rise time needs both levels to be reached.
    if (t10 && t90)
        f[RiseTime] = *t90 - *t10;

    const auto peak = std::max_element(e.begin(), e.end()); // the first of equal peaks
    // A peak of 1.25 gives 25 %; a peak at or below 1 gives 0.
    f[OvershootPercent] = std::max(0.0, (*peak - 1) * 100);
    f[PeakTime] = times[a + (peak - e.begin())] - times[a];

    // Walks back from the end while the samples lie within the band, so k ends at the first sample
    // of the final run inside it. When the last sample is outside the band, k stays n and there is
    // no settling time.
    int k = n;
    while (k > 0 && std::fabs(e[k - 1] - 1) <= kSettledBand)
        --k;
    if (k < n)
        f[SettlingTime] = times[a + k] - times[a];
}

} // namespace

bool isStepFigure(int figure) {
    return figure == RiseTime || figure == OvershootPercent || figure == PeakTime ||
           figure == SettlingTime;
}

const QStringList& figureNames() {
    // Built once; tables index it by Figure, so the order must follow the enum.
    static const QStringList names = {
        QStringLiteral("Δt"),        QStringLiteral("1/Δt"),         QStringLiteral("Δy"),
        QStringLiteral("min"),       QStringLiteral("max"),          QStringLiteral("mean"),
        QStringLiteral("RMS"),       QStringLiteral("peak-to-peak"), QStringLiteral("y0"),
        QStringLiteral("yf"),        QStringLiteral("rise time"),    QStringLiteral("overshoot %"),
        QStringLiteral("peak time"), QStringLiteral("settling time")};
    return names;
}

int snap(std::span<const double> times, double time) {
    if (times.empty())
        return -1;
    // lower_bound relies on ascending times; a time before the first sample gives 0, and one after
    // the last gives the last sample.
    const auto above = std::lower_bound(times.begin(), times.end(), time);
    if (above == times.begin())
        return 0;
    if (above == times.end())
        return static_cast<int>(times.size()) - 1;
    const auto below = above - 1;
    // Equal distance keeps the lower sample.
    return static_cast<int>((*above - time < time - *below ? above : below) - times.begin());
}

Figures compute(std::span<const double> times, std::span<const double> values, int a, int b) {
    Figures f;
    const int n = b - a + 1;
    // The caller guarantees a <= b within both spans; nothing is checked here.
    const double dt = times[b] - times[a];
    f[DeltaT] = dt;
    if (dt != 0)
        f[InverseDeltaT] = 1 / dt;
    f[DeltaY] = values[b] - values[a];

    double lo = values[a], hi = values[a], sum = 0, squares = 0;
    for (int i = a; i <= b; ++i) {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
        sum += values[i];
        squares += values[i] * values[i];
    }
    f[Min] = lo;
    f[Max] = hi;
    // n is at least 1 by that precondition, so the divisions are defined.
    f[Mean] = sum / n;
    f[Rms] = std::sqrt(squares / n);
    f[PeakToPeak] = hi - lo;
    // Must follow PeakToPeak, which computeStep dereferences.
    computeStep(times, values, a, b, f);
    return f;
}

QString format(const std::optional<double>& value, QChar decimal) {
    // Infinities and NaN are shown blank, like missing figures.
    if (!value || !std::isfinite(*value))
        return {};
    QString text = QString::number(*value, 'g', 6);
    if (decimal != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), decimal);
    return text;
}

QString cellText(const Figures& figures, int figure, QChar decimal) {
    // Plain figures of a span without a step still show their values.
    if (figures.noStep && isStepFigure(figure))
        return QStringLiteral("no step");
    return format(figures[static_cast<size_t>(figure)], decimal);
}

QString tableText(const QStringList& curveNames, const std::vector<Figures>& figures) {
    QString text;
    // The title row starts with a tab, which leaves the corner cell empty.
    for (const QString& name : curveNames)
        text += QLatin1Char('\t') + name;
    text += QLatin1Char('\n');
    for (int row = 0; row < FigureCount; ++row) {
        text += figureNames()[row];
        // One cell per entry of figures, in order, always with '.' decimals.
        for (const Figures& f : figures)
            text += QLatin1Char('\t') + cellText(f, row, QLatin1Char('.'));
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace Measure
