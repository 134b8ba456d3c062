// Library cost against the line: each figure beside a baseline measured in
// the same run with the same simulator on the same kind of pseudo-terminal.
//
//   comm_bench [rounds]
//
// KESTRO_STEP is the bench's own to set: each section opens its ports with
// the step size it measures.

#include "bench/benchclock.h"
#include "comm/kestro.h"
#include "sim/ptysim.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using bench::median;

using Clock = std::chrono::steady_clock;

constexpr int kReadoutBytes = 1800;
constexpr double kWireBaud = 115200;
constexpr double kBitsPerByte = 11; // start, 8 data, 2 stop

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The read-out's request bytes: 600 times 0x07 0x00 0x00.
std::vector<uint8_t> readoutFrame() {
    std::vector<uint8_t> frame;
    for (int j = 0; j < kReadoutBytes / 3; ++j)
        frame.insert(frame.end(), {0x07, 0x00, 0x00});
    return frame;
}

// The least a program can do per byte: write it, wait for the one reply
// byte, read it. Returns the milliseconds for the whole frame.
double bareExchange(const std::string& path, const std::vector<uint8_t>& frame) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::perror("open");
        std::exit(1);
    }
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD | CSTOPB;
    tcsetattr(fd, TCSANOW, &t);
    tcflush(fd, TCIOFLUSH);
    const auto t0 = Clock::now();
    for (uint8_t b : frame) {
        if (write(fd, &b, 1) != 1)
            std::perror("write");
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) != 1) {
            std::fprintf(stderr, "bare loop: no reply\n");
            break;
        }
        uint8_t r;
        if (read(fd, &r, 1) != 1)
            std::perror("read");
    }
    const double ms = msSince(t0);
    close(fd);
    return ms;
}

// After a stall on a busy machine a reply can still be in flight when the
// next transaction purges, and every later reply is then one byte late. A
// pause lets it land and be purged.
bool settle(int32_t handle) {
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (kestro_synchronisation(handle) == KESTRO_OK)
            return true;
    }
    return false;
}

struct Pair {
    double kestro;
    double bare;
    double ratio; // median of the rounds' own ratios, which drift less with the machine's load
    int rounds;
    int failed;
};

// Alternates library and bare rounds on one device: the library's port is
// closed while the bare loop has it, and slot 1 reopened afterwards.
Pair readouts(ctrlsim::PtySimulator& sim, int rounds) {
    const std::vector<uint8_t> frame = readoutFrame();
    static uint16_t a[KESTRO_SAMPLES_PER_CHANNEL], b[KESTRO_SAMPLES_PER_CHANNEL],
        c[KESTRO_SAMPLES_PER_CHANNEL];
    std::vector<double> lib, bare, ratio;
    int failed = 0;
    // A read-out that failed met a stall of the machine, not of the library;
    // it is left out and the round run again.
    for (int i = 0; static_cast<int>(lib.size()) < rounds && i < 3 * rounds; ++i) {
        const int32_t h = kestro_open(sim.path().c_str(), 115200);
        if (h <= 0 || !settle(h)) {
            std::fprintf(stderr, "cannot reach the simulator (%d)\n", h);
            std::exit(1);
        }
        const auto t0 = Clock::now();
        const int32_t r = kestro_graphik_read(h, a, b, c);
        const double ms = msSince(t0);
        kestro_close(h);
        if (r != KESTRO_OK) {
            ++failed;
            continue;
        }
        lib.push_back(ms);
        bare.push_back(bareExchange(sim.path(), frame));
        ratio.push_back(lib.back() / bare.back());
    }
    if (lib.empty()) {
        std::fprintf(stderr, "no read-out succeeded\n");
        std::exit(1);
    }
    return {median(lib), median(bare), median(ratio), static_cast<int>(lib.size()), failed};
}

// The read-out with the step size that KESTRO_STEP gives each reopened port.
// Returns the median milliseconds of the read-outs that succeeded.
Pair adapterReadouts(ctrlsim::PtySimulator& sim, int step, int rounds) {
    setenv("KESTRO_STEP", std::to_string(step).c_str(), 1);
    static uint16_t a[KESTRO_SAMPLES_PER_CHANNEL], b[KESTRO_SAMPLES_PER_CHANNEL],
        c[KESTRO_SAMPLES_PER_CHANNEL];
    std::vector<double> lib;
    int failed = 0;
    for (int i = 0; static_cast<int>(lib.size()) < rounds && i < 3 * rounds; ++i) {
        const int32_t h = kestro_open(sim.path().c_str(), 115200);
        if (h <= 0 || !settle(h)) {
            std::fprintf(stderr, "cannot reach the simulator (%d)\n", h);
            std::exit(1);
        }
        const auto t0 = Clock::now();
        const int32_t r = kestro_graphik_read(h, a, b, c);
        const double ms = msSince(t0);
        kestro_close(h);
        if (r != KESTRO_OK) {
            ++failed;
            continue;
        }
        lib.push_back(ms);
    }
    unsetenv("KESTRO_STEP");
    if (lib.empty()) {
        std::fprintf(stderr, "no read-out with step %d succeeded\n", step);
        std::exit(1);
    }
    return {median(lib), 0, 0, static_cast<int>(lib.size()), failed};
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    unsetenv("KESTRO_STEP");
    ctrlsim::PtySimulator sim;
    // Slot 1 for the whole run; the rounds reopen it with kestro_open.
    const int32_t first = kestro_init(sim.path().c_str(), 115200);
    if (first <= 0) {
        std::fprintf(stderr, "kestro_init: %d\n", first);
        return 1;
    }
    kestro_close(first);

    std::printf("%s, medians of %d rounds\n\n", kestro_version(), rounds);

    const Pair fast = readouts(sim, rounds);
    const double libUs = fast.kestro * 1e3 / kReadoutBytes;
    const double bareUs = fast.bare * 1e3 / kReadoutBytes;
    std::printf("exchanged byte, pty, no line time (%d rounds, %d left out)\n", fast.rounds,
                fast.failed);
    std::printf("  kestro     %8.1f us/byte\n", libUs);
    std::printf("  bare echo  %8.1f us/byte\n", bareUs);
    std::printf("  ratio      %8.3f   (target <= 1.30)\n\n", fast.ratio);

    sim.setLineBaud(static_cast<int>(kWireBaud));
    const Pair wire = readouts(sim, rounds);
    const double wireMs = kReadoutBytes * 2 * kBitsPerByte / kWireBaud * 1e3;
    sim.setLineBaud(0);
    std::printf(
        "read-out, 1800 bytes, line time of 115200 baud emulated (%d rounds, %d left out)\n",
        wire.rounds, wire.failed);
    std::printf("  kestro     %8.1f ms\n", wire.kestro);
    std::printf("  bare loop  %8.1f ms\n", wire.bare);
    std::printf("  wire time  %8.1f ms   (floor under both)\n", wireMs);
    std::printf("  ratio      %8.3f   (target <= 1.05)\n\n", wire.ratio);

    // A USB adapter that holds replies for 1 ms: the step size decides how
    // many bytes share one wait.
    constexpr auto kAdapterLatency = std::chrono::milliseconds(1);
    constexpr double kAdapterTarget = 1.3;
    sim.setLineBaud(static_cast<int>(kWireBaud));
    sim.setLatency(kAdapterLatency);
    std::printf("read-out, 1800 bytes, 115200 baud through an adapter of %d ms latency\n",
                static_cast<int>(kAdapterLatency.count()));
    const int slowRounds = std::min(rounds, 3); // step 1 takes seconds a round
    const Pair step1 = adapterReadouts(sim, 1, slowRounds);
    const Pair step25 = adapterReadouts(sim, 25, rounds);
    const Pair step100 = adapterReadouts(sim, 100, rounds);
    for (const auto& [step, p] : {std::pair{1, step1}, {25, step25}, {100, step100}})
        std::printf("  step %-4d %8.1f ms   %6.2f x wire time (%d rounds, %d left out)\n", step,
                    p.kestro, p.kestro / wireMs, p.rounds, p.failed);
    std::printf("  wire time  %8.1f ms\n", wireMs);
    std::printf("  step 100 / wire time %.2f   (target <= %.2f) %s\n\n", step100.kestro / wireMs,
                kAdapterTarget, step100.kestro / wireMs <= kAdapterTarget ? "ok" : "MISSED");
    sim.setLatency(std::chrono::milliseconds(0));
    sim.setLineBaud(0);

    const int32_t h = kestro_open(sim.path().c_str(), 115200);
    settle(h);
    sim.setSilent(true);
    constexpr int kSyncs = 5;
    const double cpu0 = bench::threadCpuUs() / 1e3;
    const auto t0 = Clock::now();
    int failed = 0;
    for (int i = 0; i < kSyncs; ++i)
        failed += kestro_synchronisation(h) == KESTRO_TRANSACTION;
    const double wall = msSince(t0);
    const double cpu = bench::threadCpuUs() / 1e3 - cpu0;
    sim.setSilent(false);
    kestro_close(h);
    std::printf("synchronisation with a silent controller, %d calls (%d failed as they should)\n",
                kSyncs, failed);
    std::printf("  wall       %8.1f ms   (%.1f ms per call)\n", wall, wall / kSyncs);
    std::printf("  cpu        %8.2f ms\n", cpu);
    std::printf("  share      %8.2f %% of one core   (target < 5 %%)\n", 100 * cpu / wall);
    return 0;
}
