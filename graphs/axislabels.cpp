/*
 * Computes where the value-axis labels go and how they read. The next-label rules each step
 * upwards from a current value: by aligned powers of two for hexadecimal charts and by powers of
 * ten for the rest. axisTicks drives one rule through ticksFor and retries with smaller increments
 * when too few labels result. The text functions format decimal labels with German separators and
 * hexadecimal ones with an "h" suffix. Inputs pass through clampLabel before any conversion to
 * integers.
 */
#include "axislabels.h"

#include "values/representation.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace AxisLabels {

namespace {

// Keeps integer arithmetic on labels far from overflow.
constexpr double kLabelLimit = 4.0e15;

// Maps NaN to 0 and clamps the rest into ±kLabelLimit, so the int64 casts that follow stay
// defined.
double clampLabel(double v) {
    if (std::isnan(v))
        return 0;
    return std::clamp(v, -kLabelLimit, kLabelLimit);
}

QString hexDigits(int64_t value) {
    return QString::number(static_cast<quint64>(value), 16).toUpper().rightJustified(4, u'0');
}

} // namespace

double nextHexLabel(double value, double increment) {
    const double bits = increment > 0 ? std::floor(std::log2(increment)) : 0;
    // Example: increment 100 gives floor(log2) 6, so step = 1 << 7 = 128, and value 300 gives (300
    // + 128) & ~127 = 384. An increment below 2 gives step 1, which is simply the next integer.
    const int n = std::isfinite(bits) ? static_cast<int>(std::clamp(bits, -1.0, 50.0)) : 0;
    const int64_t step = n < 1 ? 1 : int64_t{1} << (n + 1);
    const int64_t next = (static_cast<int64_t>(std::trunc(clampLabel(value))) + step) & ~(step - 1);
    return next < 0 ? 0.0 : static_cast<double>(next);
}

double nextDecimalLabel(int index, double value, double increment) {
    double step = 1;
    if (increment > 0 && std::isfinite(increment))
        step = std::pow(10.0, std::round(std::log10(increment)));
    if (!(step > 0) || !std::isfinite(step))
        step = 1;
    if (index != 0)
        return value + step;
    // Example: increment 30 rounds to step 10, and value 23 gives trunc(2.3)·10 = 20, which is
    // below 23, so 30. Value -23 gives -20 directly.
    double first = std::trunc(value / step) * step;
    if (first < value)
        first += step;
    return first;
}

QString decimalLabelText(double value) {
    if (!std::isfinite(value))
        return QString();
    // Rounded first, so that -0.0001 reads 0 and not -0.
    double rounded = std::round(value * 1000.0) / 1000.0;
    if (!std::isfinite(rounded))
        rounded = value;
    if (rounded == 0)
        rounded = 0;
    QString text = QLocale(QLocale::German, QLocale::Germany).toString(rounded, 'f', 3);
    // Drops trailing zeros and then a bare comma, so "1.234,500" becomes "1.234,5" and "5,000"
    // becomes "5".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u','))
        text.chop(1);
    return text;
}

QString hexLabelText(double value) {
    return hexDigits(static_cast<int64_t>(std::llround(std::max(0.0, clampLabel(value))))) + u'h';
}

QString markerText(double x, double y, bool hex) {
    QString yText;
    if (hex) {
        // Two's complement like a 32-bit integer's hexadecimal text.
        const auto whole = static_cast<int64_t>(std::trunc(clampLabel(y)));
        // A negative value is shown as its low 32 bits, so -1 reads "FFFFFFFFh".
        yText = hexDigits(whole < 0 ? static_cast<int64_t>(static_cast<uint32_t>(whole)) : whole) +
                u'h';
    } else {
        yText = Representation::formatGeneral(y, 5);
    }
    return QStringLiteral("t : ") + Representation::formatGeneral(x, 5) + QStringLiteral("  Y : ") +
           yText;
}

namespace {

std::vector<double> ticksFor(double lower, double upper, double increment, double minGap,
                             const NextLabel& next) {
    std::vector<double> ticks;
    double v = lower;
    // The rules only move upwards; stop when they don't, and never draw
    // more labels than fit.
    for (int index = 0; index < 1000; ++index) {
        const double n = next(index, v, increment);
        // At index 0 the rule may return lower itself. After that, a rule that fails to rise ends
        // the loop, which would otherwise repeat the same value.
        if (!std::isfinite(n) || (index > 0 && n <= v) || n > upper)
            break;
        v = n;
        // A skipped value still becomes v, so the rule keeps stepping from it.
        if (v < lower || (!ticks.empty() && v - ticks.back() < minGap))
            continue;
        ticks.push_back(v);
    }
    return ticks;
}

} // namespace

std::vector<double> axisTicks(double lower, double upper, int count, double minGap,
                              const NextLabel& next) {
    constexpr int kWanted = 3;
    // Each try lowers a power-of-ten step by one at most.
    constexpr double kShrink = 3.1622776601683795;
    // Example: 0..10 with count 2 gives increment 5, which rounds to decimal step 10 and labels 0
    // and 10. The retry at 5/3.16 ≈ 1.58 gives step 1 and eleven labels, which are kept.
    double increment = (upper - lower) / std::max(1, count);
    std::vector<double> best;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!(increment > 0) || !std::isfinite(increment))
            break;
        std::vector<double> ticks = ticksFor(lower, upper, increment, minGap, next);
        if (ticks.size() > best.size())
            best = std::move(ticks);
        if (best.size() >= kWanted)
            break;
        increment /= kShrink;
    }
    return best;
}

} // namespace AxisLabels
