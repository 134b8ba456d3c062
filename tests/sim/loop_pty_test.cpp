// The simulated loop through the library on a real pseudo-terminal: a
// setpoint written while the recorder waits for the output to cross a level
// gives a recording of the step response as it happens, one sample a cycle.

#include "comm/kestro.h"
#include "sim/layout.h"
#include "sim/ptysim.h"
#include "tests/comm/simready.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(LoopThroughThePort, RecordingShowsTheStepResponse) {
    std::istringstream text("var n_ist 0x0100 0\n"
                            "var n_soll 0x0102 0\n"
                            "var kp_n 0x0104 512\n"
                            "var ki_n 0x0106 0\n"
                            "loop n_ist setpoint n_soll kp kp_n ki ki_n plant 20ms 0\n");
    const ctrlsim::Layout layout = ctrlsim::Layout::parse(text, "test");
    ctrlsim::PtySimulator sim;
    sim.withController([&](ctrlsim::Controller& c) { layout.apply(c); });
    ASSERT_TRUE(waitUntilServing(sim));
    const int32_t handle = kestro_init(sim.path().c_str(), 115200);
    ASSERT_GT(handle, 0);
    for (int i = 0; i < 5 && kestro_synchronisation(handle) != KESTRO_OK; ++i) {
    }

    // Manual trigger, rising through 300, time base 1; then the step.
    constexpr int kLevel = 300;
    ASSERT_EQ(kestro_trigger(handle, 0x0100, 1, kLevel, 0x0001), KESTRO_OK);
    ASSERT_EQ(kestro_graphik_start(handle, 0x0100, 0x0102, 0x0104), KESTRO_OK);
    ASSERT_EQ(kestro_int_write(handle, 0x0102, 1000), KESTRO_OK);
    uint8_t ready = 0;
    for (int i = 0; i < 300 && ready != 0xFD; ++i) {
        std::this_thread::sleep_for(10ms);
        (void)kestro_graphik_bereit(handle, &ready);
    }
    ASSERT_EQ(ready, 0xFD);
    std::vector<uint16_t> ch[3] = {std::vector<uint16_t>(200), std::vector<uint16_t>(200),
                                   std::vector<uint16_t>(200)};
    int32_t result = KESTRO_TRANSACTION;
    for (int attempt = 0; attempt < 3 && result != KESTRO_OK; ++attempt) {
        (void)kestro_graphik_bereit(handle, &ready);
        result = kestro_graphik_read(handle, ch[0].data(), ch[1].data(), ch[2].data());
    }
    ASSERT_EQ(result, KESTRO_OK);
    kestro_close(handle);

    // kp 2: y[k] = 1000 * 2/3 * (1 - lambda^k), counted from the write; the
    // recording starts with the first cycle at or above the level.
    const double a = std::exp(-1.0 / 20);
    const double lambda = a - (1 - a) * 2;
    auto y = [&](int k) { return 1000 * 2.0 / 3 * (1 - std::pow(lambda, k)); };
    int k0 = 0;
    while (std::lround(y(k0)) < kLevel)
        ++k0;
    for (int j = 0; j < 200; ++j) {
        ASSERT_NEAR(int16_t(ch[0][std::size_t(j)]), y(k0 + j), 0.5 + 1e-6) << "sample " << j;
        ASSERT_EQ(ch[1][std::size_t(j)], 1000) << "sample " << j;
        ASSERT_EQ(ch[2][std::size_t(j)], 512) << "sample " << j;
    }
}

} // namespace
