#include "sim/ptysim.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using ctrlsim::Controller;
using ctrlsim::PtySimulator;
using Bytes = std::vector<uint8_t>;
using Reply = std::optional<uint8_t>;
using namespace std::chrono_literals;

namespace {

// The library's side of the line, reduced to what the tests need.
class Port {
  public:
    explicit Port(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) {
            termios tio;
            ::tcgetattr(fd_, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~Port() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

    // One byte out, then the first byte that comes back within the time-out.
    Reply exchange(uint8_t b, std::chrono::milliseconds timeout = 200ms) {
        if (::write(fd_, &b, 1) != 1)
            return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(timeout.count())) <= 0 || !(p.revents & POLLIN))
            return std::nullopt;
        uint8_t r;
        if (::read(fd_, &r, 1) != 1)
            return std::nullopt;
        return r;
    }

    Reply next(std::chrono::milliseconds timeout) {
        pollfd p{fd_, POLLIN, 0};
        uint8_t r;
        if (::poll(&p, 1, int(timeout.count())) <= 0 || ::read(fd_, &r, 1) != 1)
            return std::nullopt;
        return r;
    }

    // Every byte that comes within the window from now.
    Bytes collect(std::chrono::milliseconds window) {
        const auto end = std::chrono::steady_clock::now() + window;
        Bytes got;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                return got;
            uint8_t buf[256];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0)
                got.insert(got.end(), buf, buf + n);
        }
    }

    bool burst(const Bytes& bytes) {
        return ::write(fd_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    }

    std::vector<Reply> exchange(const Bytes& bytes, std::chrono::milliseconds timeout = 200ms) {
        std::vector<Reply> out;
        for (uint8_t b : bytes)
            out.push_back(exchange(b, timeout));
        return out;
    }

  private:
    int fd_ = -1;
};

std::vector<Reply> replies(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

const Bytes kWordRead = {0x01, 0x12, 0x34, 0x00, 0x00};

double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

TEST(PtySimulator, ServesTheModelAndLogsEveryByte) {
    PtySimulator sim;
    sim.withController([](Controller& c) { c.setWord(0x1234, 0xBEEF); });
    Port port(sim.path());
    ASSERT_GE(port.fd(), 0);
    EXPECT_EQ(port.exchange(kWordRead), replies({0x01, 0x12, 0x34, 0xBE, 0xEF}));
    EXPECT_EQ(port.exchange(Bytes(3, 0x00)), replies({0xAA, 0xAA, 0xAA}));
    Bytes expected = kWordRead;
    expected.insert(expected.end(), 3, 0x00);
    EXPECT_EQ(sim.log(), expected);
    sim.clearLog();
    EXPECT_TRUE(sim.log().empty());

    // Writes from the line reach the model.
    port.exchange({0x0C, 0x00, 0x08, 0x11, 0x12, 0x34, 0x00, 0x07, 0x09, 0xFA});
    uint16_t w = 0;
    sim.withController([&](Controller& c) { w = c.word(0x1234); });
    EXPECT_EQ(w, 7);
}

TEST(PtySimulator, IndexedFaultsFireOnceAtTheirByte) {
    PtySimulator sim;
    sim.withController([](Controller& c) { c.setWord(0x1234, 0xBEEF); });
    Port port(sim.path());
    const std::vector<Reply> clean = replies({0x01, 0x12, 0x34, 0xBE, 0xEF});
    port.exchange(0x55); // indexes count from when a fault is set, not from the start

    sim.dropReply(2);
    std::vector<Reply> expected = clean;
    expected[2] = std::nullopt;
    EXPECT_EQ(port.exchange(kWordRead, 50ms), expected);
    EXPECT_EQ(port.exchange(kWordRead), clean) << "fires only once";

    sim.wrongEcho(1);
    expected = clean;
    expected[1] = 0x12 ^ 0xFF;
    EXPECT_EQ(port.exchange(kWordRead), expected);
    EXPECT_EQ(port.exchange(kWordRead), clean);

    // A late reply is taken for the reply to the next byte; the rest of the
    // frame stays one behind.
    sim.delayReply(1, 60ms);
    EXPECT_EQ(port.exchange(kWordRead, 40ms),
              (std::vector<Reply>{0x01, std::nullopt, 0x12, 0x34, 0xBE}));
    EXPECT_EQ(port.next(100ms), Reply(0xEF)) << "the leftover reply";
    EXPECT_EQ(port.exchange(kWordRead), clean);

    sim.clearFaults();
    sim.badAcknowledge(1); // a command byte: nothing to spoil, and it is used up
    sim.badAcknowledge(4);
    EXPECT_EQ(port.exchange(Bytes{0x00, 0x55, 0x00, 0x00, 0x00, 0x00, 0x00}),
              replies({0xAA, 0x55, 0xAA, 0xAA, 0x00, 0xAA, 0xAA}));

    sim.dropReply(0);
    sim.clearFaults();
    EXPECT_EQ(port.exchange(kWordRead), clean);
}

TEST(PtySimulator, SilenceStillFeedsTheModel) {
    PtySimulator sim;
    Port port(sim.path());
    sim.setSilent(true);
    EXPECT_EQ(port.exchange({0x0C, 0x00, 0x08, 0x11, 0x00, 0x10, 0x00, 0x2A, 0x09, 0xFA}, 20ms),
              std::vector<Reply>(10));
    EXPECT_EQ(sim.log().size(), 10u);
    sim.clearFaults();
    EXPECT_EQ(port.exchange({0x01, 0x00, 0x10, 0x00, 0x00}),
              replies({0x01, 0x00, 0x10, 0x00, 0x2A}));
}

TEST(PtySimulator, HangUpIsSeenByTheOtherSide) {
    PtySimulator sim;
    Port port(sim.path());
    EXPECT_EQ(port.exchange(0x00), Reply(0xAA));
    sim.hangUp();
    pollfd p{port.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_TRUE(p.revents & POLLHUP);
    uint8_t b;
    errno = 0;
    EXPECT_LE(::read(port.fd(), &b, 1), 0);
    EXPECT_EQ(port.exchange(0x00, 20ms), std::nullopt);
}

TEST(PtySimulator, SurvivesCloseAndReopenWithoutBusyWaiting) {
    PtySimulator sim;
    {
        Port first(sim.path());
        ASSERT_EQ(::ioctl(first.fd(), TIOCEXCL), 0); // as the library holds it
        EXPECT_EQ(first.exchange(0x00), Reply(0xAA));
    }
    // Nobody holds the slave now: the server must sleep, not spin on a hang-up.
    double cpu = cpuSeconds();
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(cpuSeconds() - cpu, 0.03);

    Port again(sim.path());
    ASSERT_GE(again.fd(), 0);
    // Exclusive use ended with the last close, or a non-root reopen would fail.
    int exclusive = -1;
    ASSERT_EQ(::ioctl(again.fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    EXPECT_EQ(again.exchange(Bytes{0x19, 0x03}), replies({0x19, 0x00}));
}

TEST(PtySimulator, LineTimeFollowsTheBaudRate) {
    PtySimulator sim;
    Port port(sim.path());
    // Seconds a round trip, the best of three runs: a busy machine only ever
    // adds time, and a reply may never come before its line time.
    auto roundTrip = [&](int baud, int n) {
        sim.setLineBaud(baud);
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(port.exchange(0x00), Reply(0xAA));
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                n;
            if (baud > 0) {
                EXPECT_GE(took, 22.0 / baud) << baud;
            }
            best = std::min(best, took);
        }
        return best;
    };
    const double bare = roundTrip(0, 200); // what the pty itself costs
    const double slow = roundTrip(9600, 40);
    const double fast = roundTrip(115200, 400);
    // The pty costs the same at either rate, so the difference is line time:
    // 2.10 ms. A wake-up after a longer wait comes later, hence the margin.
    const double expected = 22.0 / 9600 - 22.0 / 115200;
    EXPECT_GT(slow - fast, 0.8 * expected) << "slow " << slow << " fast " << fast;
    EXPECT_LT(slow - fast, 1.5 * expected) << "slow " << slow << " fast " << fast;
    EXPECT_LT(fast, 2 * (22.0 / 115200 + bare) + 1e-3) << "bare " << bare << " fast " << fast;
}

TEST(PtySimulator, AdapterLatencyHoldsRepliesInBatches) {
    PtySimulator sim;
    Port port(sim.path());
    sim.setLatency(40ms);
    ASSERT_TRUE(port.burst({0x41, 0x42, 0x43}));
    EXPECT_EQ(port.collect(25ms), Bytes{}) << "held for the latency";
    EXPECT_EQ(port.collect(500ms), (Bytes{0x41, 0x42, 0x43}));

    // A full batch goes at once; what follows waits for the next one.
    sim.setLineBaud(115200);
    sim.setLatency(300ms);
    ASSERT_TRUE(port.burst(Bytes(70, 0x44)));
    EXPECT_EQ(port.collect(150ms).size(), PtySimulator::kAdapterBatch);
    EXPECT_EQ(port.collect(1000ms).size(), 70 - PtySimulator::kAdapterBatch);

    sim.setLatency(0ms);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(port.exchange(0x45), Reply(0x45));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 100ms);
}

TEST(PtySimulator, ReceiveBufferDropsWhatABurstOverflows) {
    PtySimulator sim;
    sim.withController([](Controller& c) { c.setWord(0x1234, 0xBEEF); });
    Port port(sim.path());
    sim.setLineBaud(115200);
    sim.setRxBuffer(0);
    // Back to back, each byte arrives as the reply to the one before goes
    // out: every second one is lost.
    const Bytes burst{0x41, 0x42, 0x43, 0x44, 0x45, 0x46};
    ASSERT_TRUE(port.burst(burst));
    EXPECT_EQ(port.collect(100ms), (Bytes{0x41, 0x43, 0x45}));
    EXPECT_EQ(sim.log(), burst) << "logged all the same";
    // Byte by byte it keeps up, and the lost bytes never reached the model.
    EXPECT_EQ(port.exchange(kWordRead), replies({0x01, 0x12, 0x34, 0xBE, 0xEF}));

    sim.setRxBuffer(1);
    ASSERT_TRUE(port.burst(burst));
    EXPECT_EQ(port.collect(100ms), burst);
}

} // namespace
