#include "graphs/measure.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace Measure;

namespace {

std::vector<double> upTo(int n) {
    std::vector<double> t(n);
    for (int i = 0; i < n; ++i)
        t[i] = i;
    return t;
}

constexpr std::nullopt_t none = std::nullopt;

struct Case {
    const char* name;
    std::vector<double> y;
    int a, b;
    // Expected figures in Figure order; none where the figure is empty.
    std::array<std::optional<double>, FigureCount> want;
};

class Figures_ : public ::testing::TestWithParam<Case> {};

TEST_P(Figures_, MatchTheHandWorkedValues) {
    const Case& c = GetParam();
    const std::vector<double> t = upTo(static_cast<int>(c.y.size()));
    const Figures got = compute(t, c.y, c.a, c.b);
    // A step always has an overshoot, if only 0.
    EXPECT_EQ(got.noStep, !c.want[OvershootPercent].has_value());
    for (int k = 0; k < FigureCount; ++k) {
        SCOPED_TRACE(figureNames()[k].toStdString());
        ASSERT_EQ(got[k].has_value(), c.want[k].has_value());
        if (c.want[k]) {
            EXPECT_NEAR(*got[k], *c.want[k], 1e-9);
        }
    }
}

const double root50 = std::sqrt(50.0);
const double e1 = 10 / 11.5, e2 = 13 / 11.5;

std::vector<double> endsOutside() {
    std::vector<double> y(20, 10.0);
    y.front() = 0;
    y.back() = 13;
    return y;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Figures_,
    ::testing::Values(
        // Δt 1/Δt Δy min max mean RMS p-p | y0 yf rise overshoot peak settling
        Case{"IdealStep",
             {0, 0, 0, 0, 0, 10, 10, 10, 10, 10},
             0,
             9,
             {9, 1 / 9.0, 10, 0, 10, 5, root50, 10, 0, 10, 0.8, 0, 5, 5}},
        // Times count from cursor A.
        Case{"IdealStepFromALaterCursor",
             {0, 0, 0, 0, 0, 10, 10, 10, 10, 10},
             2,
             9,
             {7, 1 / 7.0, 10, 0, 10, 50 / 8.0, std::sqrt(500 / 8.0), 10, 0, 10, 0.8, 0, 3, 3}},
        Case{"FallingStep",
             {10, 10, 10, 0, 0, 0},
             0,
             5,
             {5, 0.2, -10, 0, 10, 5, root50, 10, 10, 0, 0.8, 0, 3, 3}},
        Case{"Ramp",
             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
             0,
             10,
             {10, 0.1, 10, 0, 10, 5, std::sqrt(385 / 11.0), 10, 0, 10, 8, 0, 10, 10}},
        // The final value is the mean of the last tenth: 20 samples give 2.
        Case{"OvershootAndSettle",
             {0, 0, 5, 12, 11, 10.1, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
             0,
             19,
             {19, 1 / 19.0, 10, 0, 12, 178.1 / 20, std::sqrt(1792.01 / 20), 12, 0, 10,
              (2 + 4 / 7.0) - (1 + 1 / 5.0), 20, 3, 5}},
        Case{"Constant",
             {3, 3, 3, 3},
             0,
             3,
             {3, 1 / 3.0, 0, 3, 3, 3, 3, 0, 3, 3, none, none, none, none}},
        Case{"OneSample",
             {1, 2, 7, 4},
             2,
             2,
             {0, none, 0, 7, 7, 7, 7, 0, 7, 7, none, none, none, none}},
        // The last sample is outside the band: not settled. The final value
        // is (10 + 13) / 2, so the plateau lies at e1 and the end at e2.
        Case{"EndsOutsideTheBand",
             endsOutside(),
             0,
             19,
             {19, 1 / 19.0, 13, 0, 13, 193 / 20.0, std::sqrt(1969 / 20.0), 13, 0, 11.5,
              18 + (0.9 - e1) / (e2 - e1) - 0.1 / e1, (e2 - 1) * 100, 19, none}}),
    [](const auto& info) { return std::string(info.param.name); });

// Generated spans: samples 0..9 at y0 = 0, then a plateau at yf with an
// alternating deviation of ±noise (its standard deviation is noise), and a
// spike to ±spike at sample 3 that widens the peak-to-peak.
struct StepCase {
    const char* name;
    double yf, noise, spike;
    bool step;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class StepDetection : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepDetection, StepFiguresOnlyWhereTheStepStandsOut) {
    const StepCase& c = GetParam();
    std::vector<double> y(100, 0.0);
    for (int i = 10; i < 100; ++i)
        y[i] = c.yf + (i % 2 ? c.noise : -c.noise);
    y[3] = c.spike;
    const Figures f = compute(upTo(100), y, 0, 99);
    EXPECT_EQ(f.noStep, !c.step);
    // The plain figures stay either way.
    EXPECT_NEAR(*f[Yf], c.yf, 1e-9);
    EXPECT_EQ(*f[Y0], 0);
    ASSERT_TRUE(f[Mean] && f[PeakToPeak]);
    // A noisy step may never settle, but it always has an overshoot.
    EXPECT_EQ(f[OvershootPercent].has_value(), c.step);
    for (const int k : {RiseTime, OvershootPercent, PeakTime, SettlingTime}) {
        EXPECT_TRUE(c.step || !f[k]) << figureNames()[k].toStdString();
        EXPECT_EQ(cellText(f, k, u','), c.step ? format(f[k], u',') : "no step");
    }
    EXPECT_EQ(cellText(f, Mean, u','), format(f[Mean], u','));
}

INSTANTIATE_TEST_SUITE_P(Spans, StepDetection,
                         ::testing::Values(StepCase{"Clean", 100, 0, 0, true},
                                           StepCase{"FiveTimesTheNoise", 5.05, 1, 0, true},
                                           StepCase{"UnderFiveTimesTheNoise", 4.95, 1, 0, false},
                                           StepCase{"FallingUnderTheNoise", -4.95, 1, 0, false},
                                           StepCase{"APercentOfThePeakToPeak", 10.1, 0, -990, true},
                                           StepCase{"UnderAPercentOfThePeakToPeak", 9.9, 0, -990,
                                                    false},
                                           StepCase{"None", 0, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Measure, AWiggleHasNoStep) {
    // 5.7 of sine on 1500, three periods over the span, with noise.
    std::vector<double> t = upTo(200), y;
    unsigned noise = 99;
    for (int i = 0; i < 200; ++i) {
        noise = noise * 1103515245u + 12345u;
        y.push_back(1500 + 5.7 * std::sin(i * 3 * 2 * M_PI / 200) +
                    ((noise >> 16) % 1000 / 1000.0 - 0.5));
    }
    const Figures f = compute(t, y, 0, 199);
    EXPECT_TRUE(f.noStep);
    EXPECT_FALSE(f[RiseTime] || f[OvershootPercent] || f[PeakTime] || f[SettlingTime]);
    // Figures not computed at all (no samples) are blank, not "no step".
    EXPECT_EQ(cellText(Figures{}, RiseTime, u','), "");
}

TEST(Measure, NoisyUnderdampedStepGivesTheSecondOrderFigures) {
    // 1 - e^(-ζωt)(cos ωd t + ζ/√(1-ζ²) sin ωd t), ζ = 0.3, ω = 1, with a
    // small deterministic noise; 2000 samples over 40 s.
    const double zeta = 0.3, wd = std::sqrt(1 - zeta * zeta);
    std::vector<double> t, y;
    unsigned noise = 12345;
    for (int i = 0; i < 2000; ++i) {
        const double s = i * 0.02;
        noise = noise * 1103515245u + 12345u;
        const double n = ((noise >> 16) % 1000 / 1000.0 - 0.5) * 0.004;
        t.push_back(s);
        y.push_back(
            5 + 2 * (1 - std::exp(-zeta * s) * (std::cos(wd * s) + zeta / wd * std::sin(wd * s))) +
            n);
    }
    const Figures f = compute(t, y, 0, 1999);
    const double overshoot = 100 * std::exp(-M_PI * zeta / wd);
    EXPECT_NEAR(*f[OvershootPercent], overshoot, 0.5);
    EXPECT_NEAR(*f[PeakTime], M_PI / wd, 0.1);
    EXPECT_NEAR(*f[Yf], 7, 0.01);
    ASSERT_TRUE(f[RiseTime] && f[SettlingTime]);
    EXPECT_GT(*f[RiseTime], 0.8);
    EXPECT_LT(*f[RiseTime], 1.6);
    // Settled: from there on within 2 % of the step, and not one sample before.
    const int k = static_cast<int>(std::lround(*f[SettlingTime] / 0.02));
    const double y0 = y[0], step = *f[Yf] - y0;
    for (int i = k; i < 2000; ++i)
        ASSERT_LE(std::fabs((y[i] - y0) / step - 1), 0.02) << i;
    EXPECT_GT(std::fabs((y[k - 1] - y0) / step - 1), 0.02);
}

TEST(Measure, SnapTakesTheNearestSampleAndTheLowerOnATie) {
    const std::vector<double> t = {0, 1, 2, 3};
    const std::vector<std::pair<double, int>> cases = {
        {-5, 0}, {0, 0}, {0.49, 0}, {0.5, 0}, {0.51, 1}, {1.5, 1}, {1.6, 2}, {3, 3}, {99, 3}};
    for (const auto& [time, index] : cases)
        EXPECT_EQ(snap(t, time), index) << time;
    EXPECT_EQ(snap({}, 1), -1);
}

TEST(Measure, FormatKeepsSixDigitsAndTheGivenSeparator) {
    EXPECT_EQ(format(0.5, QLatin1Char(',')), "0,5");
    EXPECT_EQ(format(2.0 / 3, QLatin1Char(',')), "0,666667");
    EXPECT_EQ(format(-1234567.0, QLatin1Char('.')), "-1.23457e+06");
    EXPECT_EQ(format(std::nullopt, QLatin1Char(',')), "");
}

TEST(Measure, TableTextHasATitleRowAndARowPerFigureWithDotDecimals) {
    const std::vector<double> t = {0, 1}, y = {0, 1.5};
    const QString text =
        tableText({"speed", "i, phase"}, {compute(t, y, 0, 1), compute(t, y, 1, 1)});
    const QStringList rows = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 1 + FigureCount);
    EXPECT_EQ(rows[0], "\tspeed\ti, phase");
    EXPECT_EQ(rows[1 + Max], "max\t1.5\t1.5");
    EXPECT_EQ(rows[1 + InverseDeltaT], "1/Δt\t1\t");
    EXPECT_EQ(rows[1 + Mean], "mean\t0.75\t1.5");
    EXPECT_EQ(rows[1 + RiseTime], "rise time\t0.8\tno step");
}

} // namespace
