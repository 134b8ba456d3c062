#pragma once

#include <array>

// The sample buffer of a graphic window: channel rows 0..3 (a recording
// fills rows 0..2) and the work row of plotgraphic. Only entries 0..199 are
// plotted, recorded and saved.
struct SampleBuffer {
    static constexpr int kRows = 5;
    static constexpr int kLength = 512;
    static constexpr int kWorkRow = 4;
    static constexpr int kPlotted = 200;

    std::array<std::array<double, kLength>, kRows> rows{};

    // The ramps a window shows until its first recording: row r holds
    // 0.1 * (r + 1) * i.
    void fillRamps() {
        for (int i = 0; i < kLength; ++i)
            for (int r = 0; r < 4; ++r)
                rows[r][i] = 0.1 * (r + 1) * i;
    }
};
