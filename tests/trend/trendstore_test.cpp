#include "trend/trendstore.h"

#include <algorithm>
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

TEST(TrendStore, ExtentAndSamplesMatchEverySampleOfAnySpan) {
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
            // The samples of the span, failed reads left out.
            std::vector<double> times, values, btimes, bvalues;
            s.samples(v, t0, t1, times, values);
            for (size_t r = 0; r < s.rows(); ++r)
                if (s.time(r) >= t0 && s.time(r) <= t1 && !std::isnan(s.value(r, v))) {
                    btimes.push_back(s.time(r));
                    bvalues.push_back(s.value(r, v));
                }
            ASSERT_EQ(times, btimes) << t0 << ".." << t1 << " v" << v;
            ASSERT_EQ(values, bvalues) << t0 << ".." << t1 << " v" << v;
        }
    }
}

TEST(TrendStore, DecimationKeepsEveryExtremeInFewPoints) {
    const TrendStore s = filled(200'000);
    QVector<double> x, y;
    for (const auto& [t0, t1] : {std::pair{0.0, 20000.0},
                                 {1234.5, 1300.0},
                                 {5000.0, 5000.9},
                                 {409.55, 17000.05},
                                 {19000.0, 30000.0}}) {
        s.decimate(0, t0, t1, 500, x, y);
        EXPECT_LE(x.size(), 2 * 500 + 4);
        // The points are samples of the span and its neighbour on each side,
        // so their extremes are exactly those of these samples.
        size_t r0 = 0, r1 = 0;
        while (r0 < s.rows() && s.time(r0) < t0)
            ++r0;
        while (r1 < s.rows() && s.time(r1) < t1)
            ++r1;
        r0 = r0 > 0 ? r0 - 1 : 0;
        r1 = std::min(r1 + 1, s.rows());
        double blo = INFINITY, bhi = -INFINITY;
        for (size_t r = r0; r < r1; ++r) {
            blo = std::min(blo, s.value(r, 0));
            bhi = std::max(bhi, s.value(r, 0));
        }
        double lo = INFINITY, hi = -INFINITY;
        for (int i = 0; i < y.size(); ++i) {
            lo = std::min(lo, y[i]);
            hi = std::max(hi, y[i]);
            if (i > 0) {
                ASSERT_LE(x[i - 1], x[i]);
            }
        }
        EXPECT_EQ(lo, blo) << t0 << ".." << t1;
        EXPECT_EQ(hi, bhi) << t0 << ".." << t1;
    }
}

TEST(TrendStore, ATimeWithoutDataBreaksTheLineAtEveryZoom) {
    // 10 samples a second for 1000 s, a row of NaN where the line went, 35 s
    // without a tick, then 1000 s more; and a counter that failed once.
    TrendStore s(2);
    for (int i = 0; i < 10000; ++i)
        s.append(i * 0.1, {5, i == 4321 ? nan : 1.0});
    s.append(1000.05, {nan, nan});
    for (int i = 0; i < 10000; ++i)
        s.append(1035 + i * 0.1, {7, 1});
    QVector<double> x, y;
    for (const int columns : {3, 40, 333, 800, 5000, 30000}) {
        s.decimate(0, 0, 2035, columns, x, y);
        ASSERT_FALSE(x.empty());
        // Between the last point before the gap and the first after it lies a NaN.
        qsizetype before = -1, after = -1;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (x[i] < 1000.05 && !std::isnan(y[i]))
                before = i;
            if (after < 0 && x[i] >= 1035)
                after = i;
        }
        ASSERT_GE(before, 0) << columns;
        ASSERT_GT(after, before) << columns;
        EXPECT_TRUE(std::any_of(y.begin() + before + 1, y.begin() + after,
                                [](double v) { return std::isnan(v); }))
            << columns << " columns";
        EXPECT_EQ(y[after], 7);
    }
    // Neither a single failed read inside a column breaks the line.
    s.decimate(1, 0, 999, 10, x, y);
    EXPECT_TRUE(std::none_of(y.begin(), y.end(), [](double v) { return std::isnan(v); }));
}

TEST(TrendStore, ANewListKeepsTheHistoryOfTheVariablesThatStay) {
    const size_t n = TrendStore::kChunkRows + 700;
    TrendStore s = filled(n);
    const TrendStore before = filled(n);
    // The counter goes first, the sine second, a new variable third.
    s.remap({1, 0, -1});
    ASSERT_EQ(s.variables(), 3);
    ASSERT_EQ(s.rows(), n);
    for (size_t r = 0; r < n; r += 97) {
        EXPECT_EQ(s.time(r), before.time(r));
        EXPECT_TRUE(std::isnan(s.value(r, 2)));
        for (int v = 0; v < 2; ++v) {
            const double want = before.value(r, 1 - v);
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(s.value(r, v)));
            } else {
                EXPECT_EQ(s.value(r, v), want);
            }
        }
    }
    // The summaries went with their values.
    double lo = 0, hi = 0, blo = 0, bhi = 0;
    bool any = false;
    ASSERT_TRUE(s.extent(1, 3.3, n * 0.1, lo, hi));
    bruteExtent(before, 0, 3.3, n * 0.1, blo, bhi, any);
    EXPECT_EQ(lo, blo);
    EXPECT_EQ(hi, bhi);
    EXPECT_FALSE(s.extent(2, 0, n * 0.1, lo, hi));
    // Samples go on in the new layout; a name taken twice counts once.
    s.append(n * 0.1, {1, 2, 3});
    EXPECT_EQ(s.value(n, 2), 3);
    s.remap({2, 2});
    EXPECT_EQ(s.value(n, 0), 3);
    EXPECT_TRUE(std::isnan(s.value(n, 1)));

    // More variables in the same capacity: the oldest chunks go at once.
    TrendStore c = filled(3 * TrendStore::kChunkRows, 3 * TrendStore::kChunkRows * 2);
    c.remap({0, 1, -1, -1});
    EXPECT_LE(c.rows() * 4, c.capacity());
    EXPECT_EQ(c.rows() + c.dropped(), 3u * TrendStore::kChunkRows);
    EXPECT_DOUBLE_EQ(c.lastTime(), (3 * TrendStore::kChunkRows - 1) * 0.1);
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
