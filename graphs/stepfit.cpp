#include "stepfit.h"

#include "graphs/measure.h"

#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>

namespace StepFit {

namespace {

// The same band as the measured settling time.
constexpr double kSettledBand = 0.02;
// The second order's share of the first order's error below which it counts
// as the better model.
constexpr double kClearlyBetter = 0.9;
constexpr int kMinSamples = 8;
// Residual evaluations per parameter and start. A first-order response
// draws the second order off towards an endless damping, where each step
// gains little; this bounds the time that costs.
constexpr int kEvaluations = 20;

double sinc(double x) {
    return std::fabs(x) < 1e-4 ? 1 - x * x / 6 : std::sin(x) / x;
}

// Keeps exp() of a fitted logarithm finite while the optimiser wanders.
double expClamped(double v) {
    return std::exp(std::clamp(v, -30.0, 30.0));
}

// Beyond these the second order looks like the first or like a sine; the
// bound stops the optimiser early on a curve that is one of them.
double dampingOf(double lnZeta) {
    return std::exp(std::clamp(lnZeta, std::log(0.02), std::log(20.0)));
}

// Samples scaled to about 1: time from the first cursor over the span, the
// step from 0 to 1. The fit works on these, so that its tolerances and
// starting points need not know the curve's units.
struct Scaled {
    std::vector<double> t;
    std::vector<double> e;
};

// Fitted in scaled units. FOPDT: level, gain, ln T, root of L. SOPDT:
// level, gain, ln wn, ln zeta, root of L. The dead time is fitted by its
// root, so that it cannot turn negative: a response that began before the
// step is no answer to it.
double modelAt(Model model, const Eigen::VectorXd& p, double t) {
    const double g = model == Model::Fopdt
                         ? firstOrder(t - p[3] * p[3], expClamped(p[2]))
                         : secondOrder(t - p[4] * p[4], expClamped(p[2]), dampingOf(p[3]));
    return p[0] + p[1] * g;
}

struct Residuals {
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };

    const Scaled* data;
    Model model;
    int parameters;

    int inputs() const { return parameters; }
    int values() const { return static_cast<int>(data->t.size()); }
    int operator()(const Eigen::VectorXd& p, Eigen::VectorXd& r) const {
        for (size_t i = 0; i < data->t.size(); ++i)
            r[static_cast<Eigen::Index>(i)] = modelAt(model, p, data->t[i]) - data->e[i];
        return 0;
    }
};

double cost(const Scaled& s, Model model, const Eigen::VectorXd& p) {
    double sum = 0;
    for (size_t i = 0; i < s.t.size(); ++i) {
        const double r = modelAt(model, p, s.t[i]) - s.e[i];
        sum += r * r;
    }
    return std::isfinite(sum) ? sum : HUGE_VAL;
}

// Least squares from each start; the best end wins.
Eigen::VectorXd solve(const Scaled& s, Model model, const std::vector<Eigen::VectorXd>& starts) {
    Eigen::VectorXd best = starts.front();
    double bestCost = HUGE_VAL;
    for (Eigen::VectorXd p : starts) {
        Residuals f{&s, model, static_cast<int>(p.size())};
        Eigen::NumericalDiff<Residuals> diff(f);
        Eigen::LevenbergMarquardt<Eigen::NumericalDiff<Residuals>, double> lm(diff);
        lm.parameters.maxfev = kEvaluations * static_cast<int>(p.size() + 1);
        lm.minimize(p);
        const double c = cost(s, model, p);
        if (c < bestCost) {
            bestCost = c;
            best = p;
        }
    }
    return best;
}

// The dead time of its fitted root. A root that came to rest next to 0
// stands for none; a millionth of the span is below any sample's spacing.
double deadTime(double root, double span) {
    const double share = root * root;
    return share < 1e-6 ? 0.0 : share * span;
}

// The first scaled time at which e reaches level, between samples.
std::optional<double> reaches(const Scaled& s, double level) {
    for (size_t k = 0; k < s.e.size(); ++k) {
        if (s.e[k] < level)
            continue;
        if (k == 0)
            return s.t[0];
        const double share = (level - s.e[k - 1]) / (s.e[k] - s.e[k - 1]);
        return s.t[k - 1] + share * (s.t[k] - s.t[k - 1]);
    }
    return std::nullopt;
}

// The first u = wn t at which the unit response of damping zeta reaches level.
double unitTimeTo(double level, double zeta) {
    double u = 0;
    while (u < 100 && secondOrder(u, 1, zeta) < level)
        u += 0.01;
    return u;
}

} // namespace

double firstOrder(double t, double T) {
    return t <= 0 ? 0.0 : 1 - std::exp(-t / T);
}

double secondOrder(double t, double wn, double zeta) {
    if (t <= 0)
        return 0.0;
    const double s = zeta * wn;
    if (zeta < 1) {
        const double wd = wn * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-s * t) * (std::cos(wd * t) + s * t * sinc(wd * t));
    }
    // Overdamped: cosh and sinh written with the decays, so that a large
    // damping overflows nothing; near critical damping by their series.
    const double a = wn * std::sqrt(zeta * zeta - 1);
    const double at = a * t;
    if (at < 1e-3)
        return 1 - std::exp(-s * t) * (1 + at * at / 2 + s * t * (1 + at * at / 6));
    const double slow = std::exp(-(s - a) * t);
    const double fast = std::exp(-(s + a) * t);
    return 1 - (0.5 * (slow + fast) + s / (2 * a) * (slow - fast));
}

double Fit::at(double t) const {
    const double g = model == Model::Fopdt ? firstOrder(t - L, T) : secondOrder(t - L, wn, zeta);
    return y0 + K * g;
}

double Fit::overshootPct() const {
    if (model == Model::Fopdt || zeta >= 1)
        return 0;
    return 100 * std::exp(-std::numbers::pi * zeta / std::sqrt(1 - zeta * zeta));
}

std::optional<double> Fit::settlingTime() const {
    if (model == Model::Fopdt)
        return T > 0 ? std::optional<double>(L + T * std::log(1 / kSettledBand)) : std::nullopt;
    if (!(wn > 0) || !(zeta > 0))
        return std::nullopt;
    // The last time the response leaves the band, found on a fine grid over
    // a horizon where the slowest decay has long died away, then refined.
    const double slowest = zeta < 1 ? zeta * wn : wn * (zeta - std::sqrt(zeta * zeta - 1));
    const double horizon = 15 / slowest;
    constexpr int kGrid = 20000;
    const auto outside = [&](double t) {
        return std::fabs(secondOrder(t, wn, zeta) - 1) > kSettledBand;
    };
    int last = 0;
    for (int i = 0; i <= kGrid; ++i)
        if (outside(horizon * i / kGrid))
            last = i;
    double lo = horizon * last / kGrid, hi = horizon * (last + 1) / kGrid;
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (lo + hi);
        (outside(mid) ? lo : hi) = mid;
    }
    return L + hi;
}

const Fit& Result::better() const {
    return sopdt.nrmsePct < kClearlyBetter * fopdt.nrmsePct ? sopdt : fopdt;
}

std::optional<Result> fit(std::span<const double> times, std::span<const double> values, int a,
                          int b) {
    if (b - a + 1 < kMinSamples)
        return std::nullopt;
    const Measure::Figures figures = Measure::compute(times, values, a, b);
    const double y0 = figures[Measure::Y0].value_or(0);
    const double step = figures[Measure::Yf].value_or(y0) - y0;
    const double span = times[b] - times[a];
    if (figures.noStep || step == 0 || !std::isfinite(step) || !(span > 0))
        return std::nullopt;

    Scaled s;
    for (int i = a; i <= b; ++i) {
        if (!std::isfinite(values[i]))
            continue;
        s.t.push_back((times[i] - times[a]) / span);
        s.e.push_back((values[i] - y0) / step);
    }
    if (static_cast<int>(s.t.size()) < kMinSamples)
        return std::nullopt;

    // First order: time constant and dead time from the 28 % and 63 % times.
    const auto t28 = reaches(s, 0.283);
    const auto t63 = reaches(s, 0.632);
    double T0 = 0.2, L0 = 0;
    if (t28 && t63 && *t63 > *t28) {
        T0 = 1.5 * (*t63 - *t28);
        L0 = std::max(0.0, *t63 - T0);
    }
    const auto vec = [](std::initializer_list<double> v) {
        Eigen::VectorXd p(static_cast<Eigen::Index>(v.size()));
        std::copy(v.begin(), v.end(), p.begin());
        return p;
    };
    // The second start keeps no dead time: its root's slope is 0 there.
    const Eigen::VectorXd first = solve(
        s, Model::Fopdt, {vec({0, 1, std::log(T0), std::sqrt(L0)}), vec({0, 1, std::log(T0), 0})});

    // Second order: from the measured overshoot and peak time where the
    // curve overshoots, else from two dampings; each started to reach 63 %
    // when the data does, from a dead time short of the first order's.
    std::vector<Eigen::VectorXd> starts;
    const double Ls = std::max(0.7 * first[3] * first[3], 1e-4);
    const double rise = std::max((t63 ? *t63 : 0.3) - Ls, 1e-3);
    const auto startAt = [&](double zeta) {
        return vec({0, 1, std::log(unitTimeTo(0.632, zeta) / rise), std::log(zeta), std::sqrt(Ls)});
    };
    const double overshoot = figures[Measure::OvershootPercent].value_or(0) / 100;
    const double peak = figures[Measure::PeakTime].value_or(0) / span;
    if (overshoot > 0.01 && peak > Ls) {
        const double l = std::log(overshoot);
        const double zeta = -l / std::sqrt(std::numbers::pi * std::numbers::pi + l * l);
        const double wn = std::numbers::pi / ((peak - Ls) * std::sqrt(1 - zeta * zeta));
        starts.push_back(vec({0, 1, std::log(wn), std::log(zeta), std::sqrt(Ls)}));
        starts.push_back(startAt(0.4));
    } else {
        starts.push_back(startAt(0.8));
        starts.push_back(startAt(2.0));
    }
    const Eigen::VectorXd second = solve(s, Model::Sopdt, starts);

    const auto nrmse = [&](Model m, const Eigen::VectorXd& p) {
        return 100 * std::sqrt(cost(s, m, p) / static_cast<double>(s.t.size()));
    };
    Result r;
    r.fopdt.model = Model::Fopdt;
    r.fopdt.y0 = y0 + first[0] * step;
    r.fopdt.K = first[1] * step;
    r.fopdt.T = expClamped(first[2]) * span;
    r.fopdt.L = deadTime(first[3], span);
    r.fopdt.nrmsePct = nrmse(Model::Fopdt, first);
    r.sopdt.model = Model::Sopdt;
    r.sopdt.y0 = y0 + second[0] * step;
    r.sopdt.K = second[1] * step;
    r.sopdt.wn = expClamped(second[2]) / span;
    r.sopdt.zeta = dampingOf(second[3]);
    r.sopdt.L = deadTime(second[4], span);
    r.sopdt.nrmsePct = nrmse(Model::Sopdt, second);
    return r;
}

} // namespace StepFit
