// The simulated control loop against the closed form of its discrete
// equations: plant x[k+1] = a x[k] + (1 - a) u[k - d] with a = exp(-Ts/T),
// controller u[k] = kp e[k] + ki sum(e), output word = round(x[k]).

#include "sim/controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

using ctrlsim::Controller;

namespace {

constexpr uint16_t kOut = 0x0100, kSetpoint = 0x0102, kKp = 0x0104, kKi = 0x0106;

struct Plant {
    double periodMs;
    double timeConstantMs;
    double deadTimeMs = 0;
    double noisePercent = 0;
    uint64_t seed = 1;
};

void setUp(Controller& c, const Plant& p, int16_t kp, int16_t ki) {
    c.setCyclePeriod(p.periodMs);
    c.setWord(kKp, uint16_t(kp));
    c.setWord(kKi, uint16_t(ki));
    Controller::Loop loop;
    loop.output = kOut;
    loop.setpoint = kSetpoint;
    loop.kp = kKp;
    loop.ki = kKi;
    loop.timeConstantMs = p.timeConstantMs;
    loop.deadTimeMs = p.deadTimeMs;
    loop.noisePercent = p.noisePercent;
    loop.seed = p.seed;
    c.addLoop(loop);
}

// The output word after each of n cycles.
std::vector<double> run(Controller& c, int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        c.advance(c.cyclePeriod());
        out.push_back(int16_t(c.word(kOut)));
    }
    return out;
}

std::vector<double> step(const Plant& p, int16_t kp, int16_t ki, int16_t setpoint, int n) {
    Controller c;
    setUp(c, p, kp, ki);
    c.setWord(kSetpoint, uint16_t(setpoint));
    return run(c, n);
}

struct ProportionalCase {
    Plant plant;
    int16_t kp;
    int16_t setpoint;
};

void PrintTo(const ProportionalCase& t, std::ostream* os) {
    *os << "T " << t.plant.timeConstantMs << " ms, cycle " << t.plant.periodMs << " ms, kp word "
        << t.kp << ", setpoint " << t.setpoint;
}

class ProportionalLoop : public testing::TestWithParam<ProportionalCase> {};

// With ki = 0 and no dead time the loop is first order with the pole
// lambda = a - (1 - a) kp, and settles at kp / (1 + kp) of the setpoint.
TEST_P(ProportionalLoop, FollowsTheClosedFormSampleBySample) {
    const ProportionalCase& t = GetParam();
    const double a = std::exp(-t.plant.periodMs / t.plant.timeConstantMs);
    const double kp = t.kp / Controller::kKpOne;
    const double lambda = a - (1 - a) * kp;
    const std::vector<double> y = step(t.plant, t.kp, 0, t.setpoint, 300);
    for (std::size_t k = 0; k < y.size(); ++k) {
        const double expected = t.setpoint * kp / (1 + kp) * (1 - std::pow(lambda, double(k)));
        ASSERT_NEAR(y[k], expected, 0.5 + 1e-6) << "cycle " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProportionalLoop,
                         testing::Values(ProportionalCase{{1, 20}, 512, 1000},
                                         ProportionalCase{{0.5, 5}, 256, -3000},
                                         ProportionalCase{{2, 50}, 2048, 3000},
                                         // lambda < 0: the output rings around its final value
                                         ProportionalCase{{1, 5}, 8 * 256, 4000}));

// While the first controller output is still on its way through the dead
// time nothing moves; then the plant answers as in open loop until the
// first changed measurement comes back.
TEST(DeadTime, DelaysThePlantByWholeCycles) {
    struct Case {
        double periodMs;
        double deadTimeMs;
        int cycles;
    };
    for (const Case& t : {Case{1, 0, 0}, Case{1, 1, 1}, Case{0.5, 1.5, 3}, Case{1, 7, 7}}) {
        SCOPED_TRACE(t.deadTimeMs);
        const Plant plant{t.periodMs, 10, t.deadTimeMs};
        const double a = std::exp(-t.periodMs / 10);
        const std::vector<double> y = step(plant, 512, 0, 1000, 4000);
        for (int k = 0; k <= t.cycles; ++k)
            EXPECT_EQ(y[std::size_t(k)], 0) << "cycle " << k;
        for (int j = 1; j <= t.cycles + 1; ++j)
            EXPECT_NEAR(y[std::size_t(t.cycles + j)], 2000 * (1 - std::pow(a, j)), 0.5 + 1e-6)
                << "cycle " << t.cycles + j;
        EXPECT_NEAR(y.back(), 1000 * 2.0 / 3, 0.5 + 1e-6) << "the same final value";
    }
}

struct StepFigures {
    double overshoot; // in counts above the setpoint
    int settled;      // first cycle from which the output stays within 2 %
    double last;
};

StepFigures figures(const std::vector<double>& y, double setpoint) {
    StepFigures f{*std::max_element(y.begin(), y.end()) - setpoint, 0, y.back()};
    for (std::size_t k = 0; k < y.size(); ++k)
        if (std::abs(y[k] - setpoint) > 0.02 * std::abs(setpoint))
            f.settled = int(k) + 1;
    return f;
}

// A written integral gain: no offset whatever its value, and more of it
// overshoots more and settles later.
TEST(IntegralAction, RemovesTheOffsetAndTheGainSetsTheOvershoot) {
    const Plant plant{1, 20, 2};
    std::vector<StepFigures> f;
    for (int16_t ki : {205, 410, 819}) // 0.05, 0.1, 0.2 per cycle with kp 1
        f.push_back(figures(step(plant, 256, ki, 1000, 2000), 1000));
    for (std::size_t i = 0; i < f.size(); ++i)
        EXPECT_NEAR(f[i].last, 1000, 0.5) << i;
    EXPECT_LT(f[0].overshoot, 5);
    EXPECT_GT(f[1].overshoot, 50);
    EXPECT_GT(f[2].overshoot, 2 * f[1].overshoot);
    EXPECT_LT(f[0].settled, f[2].settled);
    EXPECT_LT(f[1].settled, f[2].settled);
}

// Forward Euler: an error reaches the plant through kp at once and through
// the integral one cycle later.
TEST(IntegralAction, StartsOneCycleAfterTheError) {
    const double a = std::exp(-1.0 / 20), kp = 1, ki = 410 / 4096.0, r = 1000;
    const std::vector<double> y = step({1, 20}, 256, 410, 1000, 3);
    const double y1 = (1 - a) * kp * r;
    const double y2 = a * y1 + (1 - a) * (kp * (r - y1) + ki * r);
    EXPECT_EQ(y[0], 0);
    EXPECT_NEAR(y[1], y1, 0.5 + 1e-6);
    EXPECT_NEAR(y[2], y2, 0.5 + 1e-6);
}

// A step that drives the output to its limit: the integrator stops at the
// word range instead of winding up, and nothing wraps around.
TEST(IntegralAction, DoesNotWindUpAtTheWordLimit) {
    const std::vector<double> y = step({1, 20, 2}, 4 * 256, 4096, 30000, 400);
    EXPECT_GE(*std::min_element(y.begin(), y.end()), 0);
    EXPECT_LT(*std::max_element(y.begin(), y.end()), 31000);
    EXPECT_NEAR(y.back(), 30000, 0.5);
}

// A loop starts at rest at its output's value and stays there while the
// setpoint agrees with it.
TEST(PlantLoop, StartsAtRestAtItsOutput) {
    Controller c;
    c.setWord(kOut, uint16_t(-1234));
    c.setWord(kSetpoint, uint16_t(-1234));
    setUp(c, {1, 20, 3}, 512, 400);
    for (double v : run(c, 100))
        ASSERT_EQ(v, -1234);
}

TEST(PlantNoise, HasItsRmsAndRepeatsWithItsSeed) {
    // No gains: the plant rests at 0 and the output is the noise alone.
    const Plant noisy{1, 20, 0, 0.2, 7};
    const std::vector<double> y = step(noisy, 0, 0, 0, 20000);
    double sum = 0, squares = 0;
    for (double v : y) {
        sum += v;
        squares += v * v;
    }
    const double rms = std::sqrt(squares / double(y.size()));
    EXPECT_NEAR(rms, 0.002 * 32768, 0.03 * 0.002 * 32768);
    EXPECT_NEAR(sum / double(y.size()), 0, 3);

    EXPECT_EQ(step(noisy, 0, 0, 0, 500), std::vector<double>(y.begin(), y.begin() + 500));
    Plant other = noisy;
    other.seed = 8;
    EXPECT_NE(step(other, 0, 0, 0, 500), std::vector<double>(y.begin(), y.begin() + 500));
}

// The recorder's time base counts cycles of the controller's period; the
// generators still keep milliseconds.
TEST(CyclePeriod, SetsTheRecorderTimeBase) {
    Controller c;
    c.setCyclePeriod(0.5);
    c.addGenerator(0x0200, Controller::Wave::Counter, 0, 1); // counts milliseconds
    // Automatic trigger, time base 1, channels 0x0200, 0x0200, 0x0200.
    for (uint8_t b : {0x0B, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00})
        c.receive(b);
    for (uint8_t b : {0x03, 0x02, 0x00, 0x04, 0x02, 0x00, 0x05, 0x02, 0x00})
        c.receive(b);
    auto ready = [&] {
        c.receive(0x06);
        return c.receive(0x00);
    };
    c.advance(99.5);
    EXPECT_EQ(ready(), Controller::kNotReady);
    c.advance(0.5);
    EXPECT_EQ(ready(), Controller::kReady) << "200 samples of 0.5 ms";
    std::vector<int> samples;
    for (int j = 0; j < Controller::kSamples; ++j) {
        c.receive(0x07);
        const int high = c.receive(0x00);
        samples.push_back(high << 8 | c.receive(0x00));
    }
    for (int j = 2; j < Controller::kSamples; ++j)
        ASSERT_EQ(samples[std::size_t(j)] - samples[std::size_t(j - 2)], 1) << j;
}

} // namespace
