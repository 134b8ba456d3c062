#include "graphs/stepfit.h"

#include "graphs/measure.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using StepFit::Model;

namespace {

struct StepCase {
    const char* name;
    Model model;
    double T, wn, zeta, L;
    double noise; // standard deviation as a share of the step
};

constexpr double kY0 = 10, kK = 50;
constexpr int kSamples = 200;

// The response sampled every 0.5 time units from the step on, with noise of
// a fixed seed.
void generate(const StepCase& c, std::vector<double>& t, std::vector<double>& y) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, c.noise * kK);
    t.resize(kSamples);
    y.resize(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        t[i] = 100 + 0.5 * i; // the first cursor needn't be at time 0
        const double u = t[i] - 100 - c.L;
        const double g = c.model == Model::Fopdt ? StepFit::firstOrder(u, c.T)
                                                 : StepFit::secondOrder(u, c.wn, c.zeta);
        y[i] = kY0 + kK * g + (c.noise > 0 ? noise(random) : 0);
    }
}

class StepFits : public ::testing::TestWithParam<StepCase> {};

// The model that made the data is fitted within 2 % noise-free and 10 % with
// noise of 2 % of the step, and is the one the fit picks.
TEST_P(StepFits, RecoverTheParameters) {
    const StepCase& c = GetParam();
    std::vector<double> t, y;
    generate(c, t, y);
    const auto r = StepFit::fit(t, y, 0, kSamples - 1);
    ASSERT_TRUE(r);
    const double tol = c.noise > 0 ? 0.10 : 0.02;
    const StepFit::Fit& f = c.model == Model::Fopdt ? r->fopdt : r->sopdt;
    EXPECT_EQ(r->better().model, c.model);
    EXPECT_NEAR(f.K, kK, tol * kK);
    // A dead time of 0 is held to the same share of the model's time scale.
    const double scale = c.model == Model::Fopdt ? c.T : 1 / c.wn;
    EXPECT_NEAR(f.L, c.L, tol * std::max(c.L, scale));
    if (c.model == Model::Fopdt) {
        EXPECT_NEAR(f.T, c.T, tol * c.T);
    } else {
        EXPECT_NEAR(f.wn, c.wn, tol * c.wn);
        EXPECT_NEAR(f.zeta, c.zeta, tol * c.zeta);
    }
    // The error is about the noise.
    EXPECT_LT(f.nrmsePct, c.noise * 100 * 1.2 + 0.1);
    EXPECT_NEAR(f.at(c.L + 1000), kY0 + kK, 0.05 * kK);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepFits,
    ::testing::Values(StepCase{"FirstOrder", Model::Fopdt, 12, 0, 0, 0, 0},
                      StepCase{"FirstOrderDeadTime", Model::Fopdt, 10, 0, 0, 8, 0},
                      StepCase{"FirstOrderNoisy", Model::Fopdt, 12, 0, 0, 0, 0.02},
                      StepCase{"FirstOrderDeadTimeNoisy", Model::Fopdt, 10, 0, 0, 8, 0.02},
                      StepCase{"SecondOrder", Model::Sopdt, 0, 0.2, 0.4, 0, 0},
                      StepCase{"SecondOrderDeadTime", Model::Sopdt, 0, 0.25, 0.7, 6, 0},
                      StepCase{"SecondOrderNoisy", Model::Sopdt, 0, 0.2, 0.4, 0, 0.02},
                      StepCase{"SecondOrderDeadTimeNoisy", Model::Sopdt, 0, 0.25, 0.7, 6, 0.02},
                      StepCase{"Overdamped", Model::Sopdt, 0, 0.4, 1.6, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What the second order predicts matches what is measured on its own
// response, so that the two side by side show a poor fit, not a difference
// of rules.
TEST(StepFit, PredictedFiguresMatchTheMeasuredOnes) {
    for (const StepCase& c : {StepCase{"", Model::Sopdt, 0, 0.2, 0.4, 5, 0},
                              StepCase{"", Model::Sopdt, 0, 0.4, 1.6, 3, 0}}) {
        std::vector<double> t, y;
        generate(c, t, y);
        const auto r = StepFit::fit(t, y, 0, kSamples - 1);
        ASSERT_TRUE(r);
        const Measure::Figures m = Measure::compute(t, y, 0, kSamples - 1);
        EXPECT_NEAR(r->sopdt.overshootPct(), *m[Measure::OvershootPercent], 0.3);
        ASSERT_TRUE(r->sopdt.settlingTime());
        EXPECT_NEAR(*r->sopdt.settlingTime(), *m[Measure::SettlingTime], 0.6); // a sample
    }
    StepFit::Fit first;
    first.T = 2;
    first.L = 1;
    EXPECT_EQ(first.overshootPct(), 0);
    EXPECT_NEAR(*first.settlingTime(), 1 + 2 * std::log(50.0), 1e-12);
}

// Cursor A after the response began: the model starts at A instead of
// before it.
TEST(StepFit, NoDeadTimeBelowZero) {
    for (const StepCase& c : {StepCase{"", Model::Fopdt, 10, 0, 0, 0, 0.01},
                              StepCase{"", Model::Sopdt, 0, 0.25, 0.7, 0, 0.01}}) {
        std::vector<double> t, y;
        generate(c, t, y);
        const auto r = StepFit::fit(t, y, 6, kSamples - 1);
        ASSERT_TRUE(r);
        EXPECT_GE(r->fopdt.L, 0);
        EXPECT_GE(r->sopdt.L, 0);
        EXPECT_LT(r->better().nrmsePct, 5);
    }
}

TEST(StepFit, NoStepNoFit) {
    std::vector<double> t(50), flat(50, 4.0), shortSpan{0, 1, 1, 1};
    for (int i = 0; i < 50; ++i)
        t[i] = i;
    EXPECT_FALSE(StepFit::fit(t, flat, 0, 49));
    EXPECT_FALSE(StepFit::fit(t, shortSpan, 0, 3));
    // Noise alone is no step, though its first sample is off its mean.
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 1);
    std::vector<double> noisy(50);
    for (double& v : noisy)
        v = 4 + noise(random);
    noisy[0] = 6;
    EXPECT_FALSE(StepFit::fit(t, noisy, 0, 49));
}

TEST(StepFit, SecondOrderIsContinuousAcrossCriticalDamping) {
    for (const double t : {0.1, 1.0, 3.0, 10.0}) {
        const double below = StepFit::secondOrder(t, 1.3, 1 - 1e-7);
        const double at = StepFit::secondOrder(t, 1.3, 1);
        const double above = StepFit::secondOrder(t, 1.3, 1 + 1e-7);
        EXPECT_NEAR(below, at, 1e-6);
        EXPECT_NEAR(above, at, 1e-6);
        EXPECT_NEAR(at, 1 - std::exp(-1.3 * t) * (1 + 1.3 * t), 1e-12);
    }
    // A heavy damping is slow, not overflowed.
    EXPECT_NEAR(StepFit::secondOrder(1e3, 1, 400), 1 - std::exp(-1e3 / 800.0), 1e-3);
}

} // namespace
