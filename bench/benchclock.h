#pragma once

// Clocks and the median that every benchmark reports with.

#include <algorithm>
#include <ctime>
#include <vector>

namespace bench {

// CPU time of the calling thread, in microseconds.
inline double threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Monotonic wall time, in microseconds.
inline double wallUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace bench
