#include "trend/trendstore.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Two variables over n ticks of 0.1 s: a noisy sine (float-exact values),
// and a counter with a failed read every 97th tick.
TrendStore filled(size_t n, size_t capacity = TrendStore::kDefaultCapacity) {
    TrendStore s(2, capacity);
    std::mt19937 rng(7);
    for (size_t i = 0; i < n; ++i) {
        const float a = static_cast<float>(std::sin(i * 0.01) * 100 + (rng() % 100) / 10.0);
        s.append(i * 0.1, {a, i % 97 == 5 ? nan : static_cast<double>(i % 5000)});
    }
    return s;
}

void bruteExtent(const TrendStore& s, int v, double t0, double t1, double& lo, double& hi,
                 bool& any) {
    any = false;
    for (size_t r = 0; r < s.rows(); ++r) {
        const double t = s.time(r), x = s.value(r, v);
        if (t < t0 || t > t1 || std::isnan(x))
            continue;
        lo = any ? std::min(lo, x) : x;
        hi = any ? std::max(hi, x) : x;
        any = true;
    }
}

TEST(TrendStore, KeepsWhatIsAppendedAndTimesNeverRunBack) {
    TrendStore s(3);
    s.append(1.0, {1, nan, 3});
    s.append(0.5, {4, 5}); // a clock that stepped back; a missing value
    ASSERT_EQ(s.rows(), 2u);
    EXPECT_EQ(s.time(1), 1.0);
    EXPECT_EQ(s.value(0, 0), 1);
    EXPECT_TRUE(std::isnan(s.value(0, 1)));
    EXPECT_EQ(s.value(1, 1), 5);
    EXPECT_TRUE(std::isnan(s.value(1, 2)));
    EXPECT_THROW(s.value(2, 0), std::out_of_range);
}

TEST(TrendStore, DropsTheOldestChunksAtTheCapacity) {
    // Room for three chunks of two variables.
    const size_t chunk = TrendStore::kChunkRows;
    TrendStore s = filled(4 * chunk + 10, 3 * chunk * 2);
    EXPECT_LE(s.rows() * 2, s.capacity());
    EXPECT_EQ(s.dropped() + s.rows(), 4 * chunk + 10);
    EXPECT_EQ(s.dropped(), 2 * chunk);
    EXPECT_DOUBLE_EQ(s.firstTime(), 2 * chunk * 0.1);
    EXPECT_DOUBLE_EQ(s.time(chunk), 3 * chunk * 0.1);
    EXPECT_EQ(s.value(5, 1), static_cast<double>((2 * chunk + 5) % 5000));
    EXPECT_LE(s.bytesPerSample(), 16.0);
}

TEST(TrendStore, ExtentMatchesEverySampleOfAnySpan) {
    const TrendStore s = filled(3 * TrendStore::kChunkRows + 777);
    std::mt19937 rng(11);
    for (int k = 0; k < 200; ++k) {
        double t0 = (rng() % 13000) / 10.0, t1 = (rng() % 13000) / 10.0;
        if (t0 > t1)
            std::swap(t0, t1);
        for (int v = 0; v < 2; ++v) {
            double lo = 0, hi = 0, blo = 0, bhi = 0;
            bool any = false;
            bruteExtent(s, v, t0, t1, blo, bhi, any);
            ASSERT_EQ(s.extent(v, t0, t1, lo, hi), any) << t0 << ".." << t1;
            if (any) {
                ASSERT_EQ(lo, blo) << t0 << ".." << t1 << " v" << v;
                ASSERT_EQ(hi, bhi) << t0 << ".." << t1 << " v" << v;
            }
        }
    }
}

TEST(TrendStore, DecimationKeepsEveryExtremeInFewPoints) {
    const TrendStore s = filled(200'000);
    QVector<double> x, y;
    for (const auto& [t0, t1] : {std::pair{0.0, 20000.0}, {1234.5, 1300.0}, {5000.0, 5000.9}}) {
        s.decimate(0, t0, t1, 500, x, y);
        EXPECT_LE(x.size(), 2 * 500 + 4);
        double lo = 0, hi = 0, blo = 0, bhi = 0;
        bool any = false;
        bruteExtent(s, 0, t0, t1, blo, bhi, any);
        ASSERT_TRUE(any);
        lo = hi = y[0];
        for (int i = 0; i < y.size(); ++i) {
            if (x[i] < t0 || x[i] > t1)
                continue; // the neighbours that run the line to the edges
            lo = std::min(lo, y[i]);
            hi = std::max(hi, y[i]);
            if (i > 0) {
                ASSERT_LE(x[i - 1], x[i]);
            }
        }
        EXPECT_LE(lo, blo);
        EXPECT_GE(hi, bhi);
    }
}

TEST(TrendStore, AFewSamplesAreDrawnAsTheyAreWithTheirGaps) {
    TrendStore s(1);
    for (int i = 0; i < 10; ++i)
        s.append(i, {i == 4 ? nan : i * 2.0});
    QVector<double> x, y;
    s.decimate(0, 0, 9, 800, x, y);
    ASSERT_EQ(x.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(x[i], i);
        if (i == 4) {
            EXPECT_TRUE(std::isnan(y[i]));
        } else {
            EXPECT_EQ(y[i], i * 2.0);
        }
    }
    // A column whose reads all failed breaks the line.
    TrendStore g(1);
    for (int i = 0; i < 1000; ++i)
        g.append(i * 0.01, {i >= 400 && i < 600 ? nan : 1.0});
    g.decimate(0, 0, 10, 5, x, y);
    EXPECT_TRUE(std::any_of(y.begin(), y.end(), [](double v) { return std::isnan(v); }));
}

} // namespace
