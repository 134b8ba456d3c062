#include "graphs/fourier.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

std::vector<double> sine(int n, double cyclesPerSample, double amplitude, double offset = 0,
                         double phase = 0.3) {
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i)
        y[i] = offset + amplitude * std::sin(2 * std::numbers::pi * cyclesPerSample * i + phase);
    return y;
}

struct SineCase {
    const char* name;
    int n;
    double cycles; // over the n samples
    double amplitude;
};

class SpectrumPeak : public ::testing::TestWithParam<SineCase> {};

// On a bin and between bins, the peak is within a hundredth of a bin of the
// sine's frequency and within 1 % of its amplitude; an offset changes nothing.
TEST_P(SpectrumPeak, FindsTheSine) {
    const SineCase& c = GetParam();
    const double f = c.cycles / c.n;
    const Spectrum::Result r = Spectrum::compute(sine(c.n, f, c.amplitude, 1000));
    ASSERT_TRUE(r.peak);
    EXPECT_FALSE(r.hertz);
    const double bin = r.frequency[1];
    EXPECT_NEAR(r.peak->frequency, f, 0.01 * bin);
    EXPECT_NEAR(r.peak->amplitude, c.amplitude, 0.01 * c.amplitude);
    // Padded to a power of two.
    const size_t length = 2 * (r.frequency.size() - 1);
    EXPECT_EQ(length & (length - 1), 0u);
    EXPECT_GE(length, static_cast<size_t>(c.n));
}

INSTANTIATE_TEST_SUITE_P(Sines, SpectrumPeak,
                         ::testing::Values(SineCase{"OnABin", 256, 16, 2.5},
                                           SineCase{"BetweenBins", 200, 14.6, 0.75},
                                           SineCase{"HalfABinOff", 200, 30.5, 100},
                                           SineCase{"FewCycles", 120, 4.25, 1},
                                           SineCase{"Fast", 200, 83.3, 3},
                                           SineCase{"Long", 100000, 1234.56, 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Spectrum, HertzWithASamplePeriodAndTheLouderOfTwoSines) {
    // 7.3 Hz at 2, 31 Hz at 0.5, sampled every 5 ms.
    const double dt = 0.005;
    std::vector<double> y(400);
    for (size_t i = 0; i < y.size(); ++i) {
        const double t = static_cast<double>(i) * dt;
        y[i] = 2 * std::sin(2 * std::numbers::pi * 7.3 * t) +
               0.5 * std::sin(2 * std::numbers::pi * 31 * t);
    }
    const Spectrum::Result r = Spectrum::compute(y, dt);
    ASSERT_TRUE(r.peak);
    EXPECT_TRUE(r.hertz);
    EXPECT_NEAR(r.frequency.back(), 100.0, 1e-9); // half the sample rate
    EXPECT_NEAR(r.peak->frequency, 7.3, 0.01 * r.frequency[1]);
    EXPECT_NEAR(r.peak->amplitude, 2, 0.02);
    // The smaller sine shows too, at its own amplitude.
    const auto at31 = static_cast<size_t>(std::lround(31 / r.frequency[1]));
    EXPECT_NEAR(r.amplitude[at31], 0.5, 0.02);
}

TEST(Spectrum, FlatShortAndBrokenCurves) {
    EXPECT_FALSE(Spectrum::compute(std::vector<double>(64, 3.0)).peak);
    EXPECT_FALSE(Spectrum::compute(std::vector<double>{1, 2, 1}).peak);
    EXPECT_TRUE(Spectrum::compute(std::vector<double>{}).amplitude.empty());
    // A failed read is left out, not taken as a value.
    std::vector<double> y = sine(200, 0.1, 1);
    y.insert(y.begin() + 50, std::nan(""));
    const Spectrum::Result r = Spectrum::compute(y);
    ASSERT_TRUE(r.peak);
    EXPECT_NEAR(r.peak->frequency, 0.1, 0.01 * r.frequency[1]);
    for (double a : r.amplitude)
        ASSERT_TRUE(std::isfinite(a));
}

TEST(Spectrum, DecibelsAndMeanPeriod) {
    EXPECT_DOUBLE_EQ(Spectrum::decibels(10), 20);
    EXPECT_DOUBLE_EQ(Spectrum::decibels(0.01), -40);
    EXPECT_TRUE(std::isfinite(Spectrum::decibels(0)));
    EXPECT_DOUBLE_EQ(Spectrum::meanPeriod(std::vector<double>{1, 1.1, 1.3, 1.3}), 0.1);
    EXPECT_EQ(Spectrum::meanPeriod(std::vector<double>{5}), 0);
    EXPECT_EQ(Spectrum::meanPeriod(std::vector<double>{5, 5}), 0);
}

} // namespace
