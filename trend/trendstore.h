#pragma once

#include <QVector>
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

// The sampled history of a trend window: one time per tick and one value per
// variable, a NaN where a read failed. A row of NaNs marks a time without
// data (the line was gone), so that the curves break there. Stored in chunks with min/max
// summaries, so that drawing any span to a given width costs about the same
// whatever the history's length. The oldest chunk goes when the capacity
// (samples of all variables together) is reached.
class TrendStore {
  public:
    static constexpr size_t kDefaultCapacity = 10'000'000;
    static constexpr int kChunkRows = 4096;
    static constexpr int kBlockRows = 64;

    explicit TrendStore(int variables = 0, size_t capacity = kDefaultCapacity);
    ~TrendStore();
    TrendStore(TrendStore&&) noexcept;
    TrendStore& operator=(TrendStore&&) noexcept;

    int variables() const { return variables_; }
    // Rows held, and rows dropped to stay within the capacity.
    size_t rows() const { return rows_; }
    size_t dropped() const { return dropped_; }
    size_t capacity() const { return capacity_; }

    // One tick: its time in seconds (not before the last one) and a value
    // per variable (NaN for a failed read).
    void append(double time, const std::vector<double>& values);
    void clear();
    // A new list of variables: variable i keeps the history of old variable
    // from[i], or starts with none (NaN in every row) for -1. An old variable
    // named twice is taken once; those not named go.
    void remap(const std::vector<int>& from);

    double time(size_t row) const;
    double value(size_t row, int variable) const;
    double firstTime() const;
    double lastTime() const;
    // The last row holds no value: the line has been gone since.
    bool endsWithoutData() const { return rows_ > 0 && lastEmpty_; }

    // The curve of one variable over [t0, t1] for a plot columns wide, from
    // the sample before t0 to the one after t1, both points of their own: at
    // most two points per column (its smallest and largest value, in the
    // order they lie), the samples themselves where a column holds two or
    // fewer. A
    // column of many samples ends on a summary block (less than 64 samples
    // off), so that the cost per column does not grow with the samples.
    // A column whose samples all failed gives a NaN point, which breaks the
    // line; so does a row without any value, which ends its column.
    void decimate(int variable, double t0, double t1, int columns, QVector<double>& x,
                  QVector<double>& y) const;
    // Smallest and largest value of a variable over [t0, t1]; false when
    // there is none.
    bool extent(int variable, double t0, double t1, double& min, double& max) const;
    // The samples of a variable with times in [t0, t1], failed reads left out.
    void samples(int variable, double t0, double t1, std::vector<double>& times,
                 std::vector<double>& values) const;

    // Bytes held per stored sample, for the benchmark.
    double bytesPerSample() const;

  private:
    struct Chunk;
    int variables_;
    size_t capacity_;
    size_t rows_ = 0;
    size_t dropped_ = 0;
    std::deque<std::unique_ptr<Chunk>> chunks_;
    // Rows (counted with the dropped ones) that begin a run of rows without
    // any value, and whether the last row is one.
    std::deque<size_t> gaps_;
    bool lastEmpty_ = false;

    void dropFront();
    // First row whose time is >= t (rows() when none).
    size_t lowerRow(double t) const;
    struct MinMax;
    MinMax range(int variable, size_t r0, size_t r1) const;
};
