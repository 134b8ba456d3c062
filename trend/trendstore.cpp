/*
 * Keeps the sampled history in chunks of kChunkRows rows, each holding the times, a float column
 * per variable and min/max summaries at three levels: blocks of 64 rows, spans of 512 rows and the
 * whole chunk. append() widens all three summaries as each row comes and records where each run of
 * rows without any value begins. range() answers the min and max over any row interval from the
 * coarsest summaries that lie wholly inside it, so decimate() and extent() cost about the same
 * whatever the history's length. Rows are addressed by one global index across the deque: the
 * front chunk's count is taken as it is and each later chunk as kChunkRows. Times never decrease,
 * which the bisections in lowerRow() need.
 */
#include "trendstore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
// With 4096 rows per chunk and 64 per block this gives 64 blocks per chunk; kSpans comes to 8
// spans of 512 rows.
constexpr int kBlocks = TrendStore::kChunkRows / TrendStore::kBlockRows;
// Eight blocks make a span, the level between blocks and the chunk.
constexpr int kSpanRows = 8 * TrendStore::kBlockRows;
constexpr int kSpans = TrendStore::kChunkRows / kSpanRows;

} // namespace

// Values are kept as float: they come from 16-bit words or 32-bit floats.
struct TrendStore::Chunk {
    // Rows appended so far, 0 to kChunkRows; it equals times.size() and the size of every values
    // column.
    int rows = 0;
    std::vector<double> times;
    // [variable][row]
    std::vector<std::vector<float>> values;
    // [variable][block], and the whole chunk; NaN while a block holds no value.
    std::vector<std::vector<float>> blockMin, blockMax;
    // [variable][span] of 512 rows. All summaries are widened together, so a min and its max are
    // either both NaN or both set.
    std::vector<std::vector<float>> spanMin, spanMax;
    std::vector<float> chunkMin, chunkMax;

    explicit Chunk(int variables)
        : values(variables), blockMin(variables, std::vector<float>(kBlocks, kNone)),
          blockMax(variables, std::vector<float>(kBlocks, kNone)),
          spanMin(variables, std::vector<float>(kSpans, kNone)),
          spanMax(variables, std::vector<float>(kSpans, kNone)), chunkMin(variables, kNone),
          chunkMax(variables, kNone) {
        // Reserving the whole chunk up front means pushing rows never reallocates, and
        // bytesPerSample() sees the chunk's full size from its first row.
        times.reserve(kChunkRows);
        for (auto& v : values)
            v.reserve(kChunkRows);
    }
};

// Running min and max of one variable over rows, with the row each was found at; a NaN lo means
// nothing taken yet. Only a strictly smaller or larger value replaces, so ties keep the earliest
// row.
struct TrendStore::MinMax {
    float lo = kNone, hi = kNone;
    size_t loRow = 0, hiRow = 0;
    bool any() const { return !std::isnan(lo); }
    void take(float v, size_t row) {
        if (std::isnan(v))
            return;
        if (std::isnan(lo) || v < lo) {
            lo = v;
            loRow = row;
        }
        if (std::isnan(hi) || v > hi) {
            hi = v;
            hiRow = row;
        }
    }
    // A summary without rows: the row is the block's first.
    void take(float mn, float mx, size_t row) {
        // A summary's min and max are set together, so a NaN minimum means the block held no value
        // and its maximum need not be looked at.
        if (std::isnan(mn))
            return;
        if (std::isnan(lo) || mn < lo) {
            lo = mn;
            loRow = row;
        }
        if (std::isnan(hi) || mx > hi) {
            hi = mx;
            hiRow = row;
        }
    }
};

// A negative variable count becomes zero, and the capacity is raised to at least one chunk's rows;
// append() keeps the chunk it is filling whatever the capacity.
TrendStore::TrendStore(int variables, size_t capacity)
    : variables_(std::max(0, variables)), capacity_(std::max<size_t>(capacity, kChunkRows)) {}
TrendStore::~TrendStore() = default;
TrendStore::TrendStore(TrendStore&&) noexcept = default;
TrendStore& TrendStore::operator=(TrendStore&&) noexcept = default;

void TrendStore::clear() {
    chunks_.clear();
    gaps_.clear();
    rows_ = 0;
    dropped_ = 0;
    lastEmpty_ = false;
}

// Needs at least one chunk. Gap rows are counted with dropped rows, so those now below dropped_
// name rows no longer held and go from the front of gaps_; a gap at exactly dropped_ stays.
void TrendStore::dropFront() {
    rows_ -= chunks_.front()->rows;
    dropped_ += chunks_.front()->rows;
    chunks_.pop_front();
    while (!gaps_.empty() && gaps_.front() < dropped_)
        gaps_.pop_front();
}

// Vectors are moved, not copied, so each old variable can go to one new place only: an index out
// of range or seen before becomes -1 and that variable starts as NaN. Example: from {2, 0, 2, 7}
// with three old variables gives source {2, 0, -1, -1}.
void TrendStore::remap(const std::vector<int>& from) {
    const int n = static_cast<int>(from.size());
    std::vector<int> source(from);
    std::vector<bool> taken(variables_, false);
    for (int& f : source) {
        if (f < 0 || f >= variables_ || taken[f])
            f = -1;
        else
            taken[f] = true;
    }
    for (auto& chunk : chunks_) {
        Chunk& c = *chunk;
        const bool last = chunk == chunks_.back();
        auto pick = [&](std::vector<std::vector<float>>& old, size_t size) {
            std::vector<std::vector<float>> out(n);
            for (int v = 0; v < n; ++v) {
                if (source[v] >= 0) {
                    out[v] = std::move(old[source[v]]);
                    continue;
                }
                out[v].assign(size, kNone);
            }
            old = std::move(out);
        };
        pick(c.values, c.rows);
        // The last chunk still takes rows: new NaN columns there get the reservation the
        // constructor gives; moved columns already have it.
        if (last)
            for (int v = 0; v < n; ++v)
                if (source[v] < 0)
                    c.values[v].reserve(kChunkRows);
        pick(c.blockMin, kBlocks);
        pick(c.blockMax, kBlocks);
        pick(c.spanMin, kSpans);
        pick(c.spanMax, kSpans);
        // The whole-chunk summaries are one float per variable, so they are rebuilt here rather
        // than through pick.
        std::vector<float> mn(n, kNone), mx(n, kNone);
        for (int v = 0; v < n; ++v)
            if (source[v] >= 0) {
                mn[v] = c.chunkMin[source[v]];
                mx[v] = c.chunkMax[source[v]];
            }
        c.chunkMin = std::move(mn);
        c.chunkMax = std::move(mx);
    }
    variables_ = n;
    // More variables hold more samples per row: the oldest chunks go now,
    // the newest stays.
    while (chunks_.size() > 1 && rows_ * static_cast<size_t>(std::max(1, n)) > capacity_)
        dropFront();
}

void TrendStore::append(double time, const std::vector<double>& values) {
    // Times never run backwards, so that spans are found by bisection.
    if (rows_ > 0)
        time = std::max(time, lastTime());
    // A chunk is opened only when the last is full, so dropping happens at chunk boundaries and
    // never takes the chunk still being filled. Example: capacity 10,000,000 with 4 variables
    // holds at most 610 chunks of 4096 rows before the oldest goes.
    if (chunks_.empty() || chunks_.back()->rows == kChunkRows) {
        // Whole chunks go, oldest first, once the samples would pass the capacity.
        const size_t perRow = std::max(1, variables_);
        while (!chunks_.empty() && (rows_ + kChunkRows) * perRow > capacity_)
            dropFront();
        chunks_.push_back(std::make_unique<Chunk>(variables_));
    }
    Chunk& c = *chunks_.back();
    const int row = c.rows;
    const int block = row / kBlockRows;
    c.times.push_back(time);
    // A store without variables never records a gap; otherwise the row counts as empty until a
    // non-NaN value comes.
    bool empty = variables_ > 0;
    for (int v = 0; v < variables_; ++v) {
        // Values beyond the ones given are NaN; each is narrowed to float before it is stored and
        // summarised.
        const float x = v < static_cast<int>(values.size()) ? static_cast<float>(values[v]) : kNone;
        c.values[v].push_back(x);
        if (std::isnan(x))
            continue;
        empty = false;
        // A NaN bound takes x outright, so min and max become set together, the pair rule
        // MinMax::take relies on.
        auto widen = [x](float& mn, float& mx) {
            mn = std::isnan(mn) ? x : std::min(mn, x);
            mx = std::isnan(mx) ? x : std::max(mx, x);
        };
        widen(c.blockMin[v][block], c.blockMax[v][block]);
        widen(c.spanMin[v][row / kSpanRows], c.spanMax[v][row / kSpanRows]);
        widen(c.chunkMin[v], c.chunkMax[v]);
    }
    // Only the first row of a run of empty rows is recorded, by its global index dropped_ + rows_,
    // which only grows, so gaps_ stays sorted for the lower_bound in decimate().
    if (empty && !lastEmpty_)
        gaps_.push_back(dropped_ + rows_);
    lastEmpty_ = empty;
    ++c.rows;
    ++rows_;
}

double TrendStore::time(size_t row) const {
    if (row >= rows_)
        throw std::out_of_range("trend row");
    // Rows after the front chunk are counted in whole chunks. Example: a front chunk of 4096 rows
    // and row 5000 give chunk 1, index 904.
    const size_t firstRows = chunks_.front()->rows;
    if (row < firstRows)
        return chunks_.front()->times[row];
    row -= firstRows;
    return chunks_[1 + row / kChunkRows]->times[row % kChunkRows];
}

// Throws out_of_range for a bad row or variable; the stored float comes back widened to double.
double TrendStore::value(size_t row, int variable) const {
    if (row >= rows_ || variable < 0 || variable >= variables_)
        throw std::out_of_range("trend row");
    const size_t firstRows = chunks_.front()->rows;
    if (row < firstRows)
        return chunks_.front()->values[variable][row];
    row -= firstRows;
    return chunks_[1 + row / kChunkRows]->values[variable][row % kChunkRows];
}

double TrendStore::firstTime() const {
    return rows_ ? chunks_.front()->times.front() : 0.0;
}

double TrendStore::lastTime() const {
    return rows_ ? chunks_.back()->times.back() : 0.0;
}

// Needs times that never decrease, which append() ensures by clamping.
size_t TrendStore::lowerRow(double t) const {
    // The first chunk that reaches t, then the row within it. Every chunk
    // but the first and the last is full.
    size_t lo = 0, hi = chunks_.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (chunks_[mid]->times.back() >= t)
            hi = mid;
        else
            lo = mid + 1;
    }
    // No chunk reaches t, or there are no chunks: every row is earlier, so the answer is one past
    // the last row.
    if (lo == chunks_.size())
        return rows_;
    const Chunk& c = *chunks_[lo];
    // Global index of the chunk's first row: the front chunk's rows plus a whole chunk for each
    // between.
    const size_t base = lo == 0 ? 0 : chunks_.front()->rows + (lo - 1) * kChunkRows;
    return base + static_cast<size_t>(std::lower_bound(c.times.begin(), c.times.end(), t) -
                                      c.times.begin());
}

// Min and max of a variable over rows [r0, r1); needs a non-empty store and a valid variable. An
// empty interval gives nothing.
TrendStore::MinMax TrendStore::range(int variable, size_t r0, size_t r1) const {
    MinMax m;
    if (r0 >= r1)
        return m;
    size_t base = 0;
    size_t k = 0;
    const size_t firstRows = chunks_.front()->rows;
    // Chunks before the one holding r0 are skipped by arithmetic; base is the global index of
    // chunk k's first row.
    if (r0 >= firstRows) {
        k = 1 + (r0 - firstRows) / kChunkRows;
        base = firstRows + (k - 1) * kChunkRows;
    }
    for (; k < chunks_.size() && base < r1; base += chunks_[k]->rows, ++k) {
        const Chunk& c = *chunks_[k];
        const size_t a = std::max(r0, base) - base;
        const size_t b = std::min(r1, base + c.rows) - base;
        // A chunk lying wholly inside the interval answers from its chunk summary, its first row
        // standing for both extremes.
        if (a == 0 && b == static_cast<size_t>(c.rows)) {
            m.take(c.chunkMin[variable], c.chunkMax[variable], base);
            continue;
        }
        // Example for rows 10 to 700 of one chunk: rows 10 to 63 one by one, blocks from 64 up to
        // 511, blocks at 512 and 576 (the span at 512 would pass 700), then rows 640 to 699 one by
        // one.
        size_t i = a;
        while (i < b) {
            if (i % kSpanRows == 0 && i + kSpanRows <= b) {
                const size_t sp = i / kSpanRows;
                m.take(c.spanMin[variable][sp], c.spanMax[variable][sp], base + i);
                i += kSpanRows;
            } else if (i % kBlockRows == 0 && i + kBlockRows <= b) {
                const size_t blk = i / kBlockRows;
                m.take(c.blockMin[variable][blk], c.blockMax[variable][blk], base + i);
                i += kBlockRows;
            } else {
                m.take(c.values[variable][i], base + i);
                ++i;
            }
        }
    }
    return m;
}

void TrendStore::decimate(int variable, double t0, double t1, int columns, QVector<double>& x,
                          QVector<double>& y) const {
    x.clear();
    y.clear();
    if (variable < 0 || variable >= variables_ || rows_ == 0 || columns <= 0 || !(t1 >= t0))
        return;
    // Example: t0 0, t1 60 and 600 columns give 0.1 s per column; a row at 12.34 s falls in column
    // 123.
    const double width = (t1 - t0) / columns;
    // One sample each side of the span, so that the line runs to the edges.
    size_t row = lowerRow(t0);
    if (row > 0)
        --row;
    // end becomes one past the first row at or after t1, so the sample after the span is taken
    // too; at the store's end it stays rows_.
    size_t end = lowerRow(t1);
    if (end < rows_)
        ++end;
    // The first and the last of these samples are points of their own, so
    // that a cursor at either end of the curve sits on a sample.
    auto point = [&](size_t r) {
        x << time(r);
        y << value(r, variable);
    };
    point(row);
    // One sample only, as when t0 lies after the last row: that point is the whole curve.
    if (end - row == 1)
        return;
    // From here row and end are the first and the last row between the two edge points; end is
    // drawn by point() after the loop.
    ++row;
    --end;
    double lastColumn = -std::numeric_limits<double>::infinity();
    while (row < end) {
        const double t = time(row);
        // The rest of a column whose end moved back belongs to the next one.
        const double column =
            width > 0 ? std::max(std::floor((t - t0) / width), lastColumn + 1) : 0;
        lastColumn = column;
        // With t0 equal to t1 the width is zero: every row falls in column 0, whose end lies past
        // t1, so one column takes them all.
        const double columnEnd = width > 0 ? t0 + (column + 1) * width : t1 + 1;
        size_t next = std::min(end, lowerRow(columnEnd));
        // At least one row per column, so the loop always moves on.
        if (next <= row)
            next = row + 1;
        // A column of many samples ends where a block does, so that its
        // smallest and largest value come from the summaries alone; the
        // column's edge moves by less than a block.
        if (next < end && next - row > 4 * kBlockRows)
            next -= next % kBlockRows;
        // A time without data ends its column, so that the line breaks
        // there, however far away the next sample lies.
        bool cut = false;
        // gaps_ holds global indexes, so the row is shifted by dropped_ for the search and the gap
        // shifted back. Example: a gap at row 1300 in a column of rows 1000 to 1400 ends the
        // column at 1301, the gap row included.
        const auto gap = std::lower_bound(gaps_.begin(), gaps_.end(), dropped_ + row);
        if (gap != gaps_.end() && *gap - dropped_ < next) {
            next = *gap - dropped_ + 1;
            cut = true;
        }
        // Two rows or fewer are drawn as they are; a NaN among them breaks the line by itself.
        if (next - row <= 2) {
            for (size_t r = row; r < next; ++r) {
                x << time(r);
                y << value(r, variable);
            }
        } else {
            const MinMax m = range(variable, row, next);
            // Every sample of the column failed: one NaN point at its first row's time breaks the
            // line.
            if (!m.any()) {
                x << t;
                y << std::numeric_limits<double>::quiet_NaN();
            } else {
                // The summaries name a block's first row; its time is close enough.
                const bool lowFirst = m.loRow <= m.hiRow;
                x << time(lowFirst ? m.loRow : m.hiRow) << time(lowFirst ? m.hiRow : m.loRow);
                y << (lowFirst ? m.lo : m.hi) << (lowFirst ? m.hi : m.lo);
                // The gap row's NaN is not among the min and max, so a NaN point at its time
                // breaks the line after them.
                if (cut) {
                    x << time(next - 1);
                    y << std::numeric_limits<double>::quiet_NaN();
                }
            }
        }
        row = next;
    }
    point(end);
}

// Rows at exactly t1 count, as the search is for the first time above t1; a t0 after t1 gives an
// empty range and false.
bool TrendStore::extent(int variable, double t0, double t1, double& min, double& max) const {
    if (variable < 0 || variable >= variables_ || rows_ == 0)
        return false;
    const size_t r1 = lowerRow(std::nextafter(t1, INFINITY));
    const MinMax m = range(variable, lowerRow(t0), r1);
    if (!m.any())
        return false;
    min = m.lo;
    max = m.hi;
    return true;
}

// Walks the chunks from the front, keeping rows with times in [t0, t1], t1 included, and skipping
// NaNs; values come back widened from float.
void TrendStore::samples(int variable, double t0, double t1, std::vector<double>& times,
                         std::vector<double>& values) const {
    times.clear();
    values.clear();
    if (variable < 0 || variable >= variables_ || rows_ == 0 || !(t1 >= t0))
        return;
    const size_t r0 = lowerRow(t0);
    const size_t r1 = lowerRow(std::nextafter(t1, INFINITY));
    size_t base = 0;
    for (const auto& chunk : chunks_) {
        const Chunk& c = *chunk;
        if (base >= r1)
            break;
        const size_t a = std::max(r0, base), b = std::min(r1, base + c.rows);
        for (size_t r = a; r < b; ++r) {
            const float v = c.values[variable][r - base];
            if (std::isnan(v))
                continue;
            times.push_back(c.times[r - base]);
            values.push_back(v);
        }
        base += c.rows;
    }
}

// Counts reserved capacity, not size, of times, values and the block and span summaries, plus each
// Chunk object and its two whole-chunk summaries; the deque itself is not counted. Zero for an
// empty store.
double TrendStore::bytesPerSample() const {
    if (rows_ == 0 || variables_ == 0)
        return 0;
    size_t bytes = 0;
    for (const auto& c : chunks_) {
        bytes += c->times.capacity() * sizeof(double);
        for (int v = 0; v < variables_; ++v)
            bytes += c->values[v].capacity() * sizeof(float) +
                     (c->blockMin[v].capacity() + c->blockMax[v].capacity() +
                      c->spanMin[v].capacity() + c->spanMax[v].capacity()) *
                         sizeof(float);
        bytes += sizeof(Chunk) + 2 * variables_ * sizeof(float);
    }
    return static_cast<double>(bytes) / (static_cast<double>(rows_) * variables_);
}
