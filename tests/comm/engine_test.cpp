// TSio against the simulator: exchange, checks, time-outs, the serial backend.

#include "comm/linuxserial.h"
#include "comm/lockfile.h"
#include "comm/posixserialline.h"
#include "comm/tsio.h"
#include "sim/ptysim.h"
#include "simready.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using kestro::PosixSerialLine;
using kestro::TSio;

namespace {

using Bytes = std::vector<uint8_t>;

// A simulator whose thread is already serving.
struct Sim : ctrlsim::PtySimulator {
    // Each test builds its own Sim, so every test gets a fresh simulator and log. A simulator that
    // never starts serving only records a failure here, and the test then fails at its own checks.
    Sim() { EXPECT_TRUE(waitUntilServing(*this)); }
};

// The baud goes into dcb before OpenPort. The object is returned even when the open fails, so
// callers look at portHandle, which the open tests expect to be -1 then.
std::unique_ptr<TSio> sioOn(const std::string& path, uint32_t baud = 115200) {
    auto sio = std::make_unique<TSio>(std::make_unique<PosixSerialLine>());
    sio->dcb.BaudRate = baud;
    sio->OpenPort(path.c_str());
    return sio;
}

// Opened on the simulator and past its first exchange, which on a busy
// machine is the one most likely to be scheduled late. Leaves the log empty.
std::unique_ptr<TSio> openedSio(ctrlsim::PtySimulator& sim, uint32_t baud = 115200) {
    auto sio = sioOn(sim.path(), baud);
    // A lone 0x00 checked with mask value 2 expects the acknowledge the simulator gives to a 0x00
    // outside a command. Up to five tries, stopping at the first one without error. The portHandle
    // test skips the loop when the open failed.
    for (int i = 0; i < 5 && sio->portHandle > 0; ++i) {
        sio->sendBuffer[0] = 0x00;
        sio->checkMask[0] = 2;
        sio->requestLength = 1;
        sio->Transact();
        if (!sio->error)
            break;
    }
    // The warm-up bytes would otherwise lead every log a test compares.
    sim.clearLog();
    return sio;
}

// A mask shorter than the bytes pads with 0 (unchecked), so an empty mask sends the whole request
// unchecked. Mask entries past bytes.size() are left as they are; the tests rely on Transact
// clearing them.
void load(TSio& sio, const Bytes& bytes, const Bytes& mask) {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        sio.sendBuffer[k] = bytes[k];
        sio.checkMask[k] = k < mask.size() ? mask[k] : 0;
    }
    sio.requestLength = static_cast<uint32_t>(bytes.size());
}

// Only the first requestLength bytes belong to the last request; the rest of replyBuffer may hold
// older replies.
Bytes reply(const TSio& sio) {
    return Bytes(sio.replyBuffer, sio.replyBuffer + sio.requestLength);
}

// Scans the whole checkMask array, not just the positions of the last request, so a value left
// anywhere shows up.
bool maskIsZero(const TSio& sio) {
    for (uint8_t m : sio.checkMask) {
        if (m != 0)
            return false;
    }
    return true;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// CLOCK_THREAD_CPUTIME_ID counts only the calling thread, so the simulator's own thread does not
// add to it. A low figure against wall time shows that Transact blocks instead of polling.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// 0x41.. are no controller commands, so the simulator echoes them; 0x00
// outside a command is acknowledged with 0xAA.
struct CheckCase {
    const char* name;
    Bytes bytes;
    Bytes mask;
    // Passed to sim.wrongEcho, which changes the reply at that position; the reply test further
    // down shows 0x41 coming back as 0x41 ^ 0xFF.
    int wrongAt; // reply altered at this position, -1 for none
    // The simulator sends no replies at all.
    bool silent;
    // The error flag Transact is expected to leave.
    bool error;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class TSioCheck : public testing::TestWithParam<CheckCase> {};

// Mask value 1 compares the reply with the byte sent and 2 expects an acknowledge; other values
// such as 7 are skipped, and a 0 at position 0 turns off every check. With a silent line each
// reply slot reads 0, so an echo check of 0x00 passes while an acknowledge check fails.
TEST_P(TSioCheck, ErrorFlagFollowsMaskAndMaskIsResetAfterwards) {
    const CheckCase& c = GetParam();
    Sim sim;
    auto sio = openedSio(sim);
    ASSERT_GT(sio->portHandle, 0);
    sim.setSilent(c.silent);
    if (c.wrongAt >= 0)
        sim.wrongEcho(static_cast<std::size_t>(c.wrongAt));
    load(*sio, c.bytes, c.mask);

    sio->Transact();

    EXPECT_EQ(sio->error, c.error);
    // Every byte goes out, even after a wrong or missing reply.
    EXPECT_EQ(logOnceReceived(sim, c.bytes.size()), c.bytes);
    if (c.silent) {
        EXPECT_EQ(reply(*sio), Bytes(c.bytes.size(), 0));
    }
    EXPECT_TRUE(maskIsZero(*sio));
}

INSTANTIATE_TEST_SUITE_P(
    Masks, TSioCheck,
    testing::Values(
        CheckCase{"EchoesMatch", {0x41, 0x42, 0x43}, {1, 1, 1}, -1, false, false},
        CheckCase{"WrongEcho", {0x41, 0x42, 0x43}, {1, 1, 1}, 1, false, true},
        CheckCase{"WrongReplyUnchecked", {0x41, 0x42, 0x43}, {1, 0, 1}, 1, false, false},
        CheckCase{"OtherMaskValueSkipped", {0x41, 0x42, 0x43}, {1, 7, 1}, 1, false, false},
        CheckCase{"ZeroAtPositionZeroDisablesAll", {0x41, 0x42, 0x43}, {0, 1, 2}, 1, false, false},
        CheckCase{"Acknowledge", {0x00, 0x00}, {2, 2}, -1, false, false},
        CheckCase{"BadAcknowledge", {0x00, 0x00}, {2, 2}, 1, false, true},
        CheckCase{"AcknowledgeIsNoEcho", {0x41, 0x00}, {1, 1}, -1, false, true},
        CheckCase{"SilentEcho", {0x41, 0x42}, {1, 1}, -1, true, true},
        CheckCase{"SilentEchoOfZeroPasses", {0x00, 0x00}, {1, 1}, -1, true, false},
        CheckCase{"SilentAcknowledge", {0x00}, {2}, -1, true, true},
        CheckCase{"SilentUnchecked", {0x41, 0x42}, {0, 1}, -1, true, false}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// The wrong first reply sets the error, but reading goes on, so the later positions still hold
// their echoes: 0xBE, 0x42, 0x43.
TEST(TSio, ReplyHoldsEveryByteReadPastTheFirstWrongOne) {
    Sim sim;
    auto sio = openedSio(sim);
    sim.wrongEcho(0);
    load(*sio, {0x41, 0x42, 0x43}, {1, 1, 1});
    sio->Transact();
    EXPECT_TRUE(sio->error);
    EXPECT_EQ(reply(*sio), (Bytes{0x41 ^ 0xFF, 0x42, 0x43}));
}

// Ten acknowledge checks on a silent line. At an 11 ms window per byte this is nominally 110 ms;
// 105 leaves room for timer rounding. CPU below 5 % of wall time shows the waits block.
TEST(TSio, SilentLineWaitsOutEachByteWithoutSpinning) {
    Sim sim;
    auto sio = openedSio(sim);
    sim.setSilent(true);
    load(*sio, Bytes(10, 0x00), Bytes(10, 2));
    const double cpu0 = threadCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    sio->Transact();
    const double wall = msSince(t0);
    const double cpu = threadCpuMs() - cpu0;
    EXPECT_TRUE(sio->error);
    // 11 ms per byte.
    EXPECT_GE(wall, 105.0);
    EXPECT_LT(wall, 600.0);
    EXPECT_LT(cpu, 0.05 * wall) << "cpu " << cpu << " ms of " << wall << " ms";
}

// The clamp happens inside Transact and is written back to the fields. From the cases: the
// time-out is kept within 10..5000 ms and the step within 1..100, with 0 or negative values going
// to the lower bound. The clamped time-out also lands in timeouts.ReadTotalTimeoutConstant.
TEST(TSio, ReadTimeoutAndStepSizeAreClampedWhenUsed) {
    Sim sim;
    auto sio = openedSio(sim);
    struct Case {
        int32_t readTimeout;
        uint32_t step;
        int32_t clampedTimeout;
        uint32_t clampedStep;
    };
    for (const Case& c : {Case{0, 0, 10, 1}, Case{-5, 1000, 10, 100}, Case{10000, 3, 5000, 3},
                          Case{40, 1, 40, 1}}) {
        sio->readTimeout = c.readTimeout;
        sio->stepSize = c.step;
        load(*sio, {0x41, 0x42, 0x43, 0x44, 0x45}, {1, 1, 1, 1, 1});
        sio->Transact();
        EXPECT_FALSE(sio->error) << c.readTimeout << "/" << c.step;
        EXPECT_EQ(reply(*sio), (Bytes{0x41, 0x42, 0x43, 0x44, 0x45}));
        EXPECT_EQ(sio->readTimeout, c.clampedTimeout);
        EXPECT_EQ(sio->timeouts.ReadTotalTimeoutConstant, static_cast<uint32_t>(c.clampedTimeout));
        EXPECT_EQ(sio->stepSize, c.clampedStep);
    }
    // The read time-out is what a missing byte costs.
    sim.setSilent(true);
    sio->readTimeout = 60;
    load(*sio, {0x41}, {1});
    const auto t0 = std::chrono::steady_clock::now();
    sio->Transact();
    EXPECT_GE(msSince(t0), 60.0);
}

// Only plain decimal digits giving 1..100 are taken, leading zeros allowed ("007" gives 7). A
// sign, a space, a trailing character, 0, 101, an empty text or an overflowing number all give 1.
// Setting stepSize to 42 before each open shows that the open overwrites it every time.
TEST(TSio, StepSizeComesFromTheEnvironmentWhenThePortOpens) {
    Sim sim;
    auto sio = sioOn(sim.path());
    struct Case {
        const char* text; // nullptr: unset
        uint32_t step;
    };
    for (const Case& c :
         {Case{nullptr, 1}, Case{"", 1}, Case{"1", 1}, Case{"5", 5}, Case{"100", 100},
          Case{"007", 7}, Case{"0", 1}, Case{"101", 1}, Case{"-5", 1}, Case{"+5", 1}, Case{" 5", 1},
          Case{"5 ", 1}, Case{"2x", 1}, Case{"99999999999999999999", 1}}) {
        if (c.text == nullptr)
            unsetenv("KESTRO_STEP");
        else
            setenv("KESTRO_STEP", c.text, 1);
        sio->ClosePort();
        sio->stepSize = 42;
        sio->OpenPort(sim.path().c_str());
        ASSERT_GT(sio->portHandle, 0);
        EXPECT_EQ(sio->stepSize, c.step) << (c.text ? c.text : "unset");
    }
    // Read only by an open: a port already open keeps its step size.
    setenv("KESTRO_STEP", "9", 1);
    // The object is still open from the last case, whose text gave step 1, so this open reads no
    // variable.
    sio->OpenPort(sim.path().c_str());
    EXPECT_EQ(sio->stepSize, 1u);
    unsetenv("KESTRO_STEP");
}

// Byte by byte, a reply that never comes is a 0 in its place and fails only a
// checked position. In a block it means bytes were lost, so it always fails.
TEST(TSio, MissingReplyInABlockFailsTheTransaction) {
    // Position 3 carries mask 0. With step 1 the dropped reply is just a 0 in an unchecked slot.
    // With step 2 or 4 it sits in a block and fails the transaction, yet the reply still shows 0
    // there. The 30 ms pause lets stray bytes from the previous round arrive before the next one.
    Sim sim;
    auto sio = openedSio(sim);
    for (uint32_t step : {1u, 2u, 4u}) {
        std::this_thread::sleep_for(30ms);
        sio->stepSize = step;
        sim.dropReply(3);
        load(*sio, {0x41, 0x42, 0x43, 0x44}, {1, 1, 1, 0});
        sio->Transact();
        EXPECT_EQ(sio->error, step > 1) << step;
        EXPECT_EQ(reply(*sio), (Bytes{0x41, 0x42, 0x43, 0x00})) << step;
        EXPECT_TRUE(maskIsZero(*sio));
    }
}

TEST(TSio, BlockWaitsForItsRepliesAsTheTimeoutsSay) {
    Sim sim;
    auto sio = openedSio(sim);
    sio->stepSize = 50;
    sim.setSilent(true);
    load(*sio, Bytes(100, 0x41), Bytes(100, 1));
    const double cpu0 = threadCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    sio->Transact();
    const double wall = msSince(t0);
    const double cpu = threadCpuMs() - cpu0;
    EXPECT_TRUE(sio->error);
    // Two blocks of 10 + 1 * 50 ms, not 100 byte windows of 11 ms.
    EXPECT_GE(wall, 120.0);
    EXPECT_LT(wall, 600.0);
    EXPECT_LT(cpu, 0.05 * wall) << "cpu " << cpu << " ms of " << wall << " ms";
    EXPECT_EQ(logOnceReceived(sim, 100), Bytes(100, 0x41));

    // Against a controller that answers, a block is one exchange.
    sim.clearFaults();
    // Fault injection is cleared and the line paced at 115200, so replies come as a real
    // controller's would. The frame cycles through twenty different bytes, so a reply shifted by
    // one position could not match.
    sim.setLineBaud(115200);
    std::this_thread::sleep_for(30ms);
    Bytes frame;
    for (int k = 0; k < 100; ++k)
        frame.push_back(static_cast<uint8_t>(0x41 + k % 20));
    load(*sio, frame, Bytes(100, 1));
    sio->Transact();
    EXPECT_FALSE(sio->error);
    EXPECT_EQ(reply(*sio), frame);
}

TEST(TSio, LateReplyIsTakenForTheNextByteAndPurgedAfterwards) {
    Sim sim;
    auto sio = openedSio(sim);
    // 15 ms against an 11 ms window. A busy machine can stretch either side,
    // so the scenario gets three tries; an engine that waits longer per byte,
    // or realigns, never shows the shift.
    const Bytes shifted{0x41, 0x00, 0x42, 0x43};
    Bytes got;
    for (int attempt = 0; attempt < 3 && got != shifted; ++attempt) {
        std::this_thread::sleep_for(30ms);
        // Reply 1 is held 15 ms against the 11 ms byte window, so position 1 reads 0. The late
        // 0x42 is then taken for position 2 and 0x43 for position 3, giving {0x41, 0x00, 0x42,
        // 0x43}. The empty mask keeps the shift from raising an error.
        sim.delayReply(1, 15ms);
        load(*sio, {0x41, 0x42, 0x43, 0x44}, {});
        sio->Transact();
        EXPECT_FALSE(sio->error);
        got = reply(*sio);
    }
    EXPECT_EQ(got, shifted);

    // The reply to 0x44 is still queued; the next transaction discards it.
    std::this_thread::sleep_for(30ms);
    // A single checked 0x45 passes only if the queued 0x44 was discarded before it was sent.
    load(*sio, {0x45}, {1});
    sio->Transact();
    EXPECT_FALSE(sio->error);
    EXPECT_EQ(reply(*sio), Bytes{0x45});
}

// A closed port fails at once and sends nothing. Unlike a transaction that ran, this one leaves
// the mask in place: positions 0 and 1 keep 1 and 2.
TEST(TSio, ClosedPortFailsAtFirstPollAndKeepsItsMask) {
    Sim sim;
    auto sio = openedSio(sim);
    sio->ClosePort();
    EXPECT_EQ(sio->portHandle, -1);
    load(*sio, Bytes(10, 0x41), {1, 2});
    const auto t0 = std::chrono::steady_clock::now();
    sio->Transact();
    EXPECT_LT(msSince(t0), 50.0); // ten byte windows would be 110 ms
    EXPECT_TRUE(sio->error);
    EXPECT_NE(sio->lastError, 0);
    EXPECT_EQ(sio->checkMask[0], 1);
    EXPECT_EQ(sio->checkMask[1], 2);
    EXPECT_TRUE(sim.log().empty());
}

// A never-opened object holds portHandle 0. Transact must report EBADF instead of using descriptor
// 0, and ClosePort must set -1 without closing it. Comparing stdin's state before and after checks
// the second point.
TEST(TSio, NeverOpenedObjectLeavesDescriptorZeroAlone) {
    const bool stdinOpen = fcntl(0, F_GETFD) != -1;
    TSio sio(std::make_unique<PosixSerialLine>());
    EXPECT_EQ(sio.portHandle, 0);
    load(sio, {0x41}, {1});
    sio.Transact();
    EXPECT_TRUE(sio.error);
    EXPECT_EQ(sio.lastError, EBADF);
    sio.ClosePort();
    EXPECT_EQ(sio.portHandle, -1);
    EXPECT_EQ(fcntl(0, F_GETFD) != -1, stdinOpen);
}

TEST(TSio, HungUpDeviceFailsQuickly) {
    Sim sim;
    auto sio = openedSio(sim);
    load(*sio, {0x41}, {1});
    sio->Transact();
    ASSERT_FALSE(sio->error);

    sim.hangUp();
    // 1800 bytes, the size of a recording read-out, would take about 20 s at 11 ms each if every
    // byte were waited out; the hang-up must end it within 100 ms.
    Bytes frame(1800, 0x07);
    load(*sio, frame, Bytes(1800, 1));
    const auto t0 = std::chrono::steady_clock::now();
    sio->Transact();
    EXPECT_TRUE(sio->error);
    EXPECT_LT(msSince(t0), 100.0);
    EXPECT_NE(sio->lastError, 0);
}

TEST(TSio, OverlongRequestStopsAtTheBufferEnd) {
    Sim sim;
    auto sio = openedSio(sim);
    std::fill(std::begin(sio->sendBuffer), std::end(sio->sendBuffer), 0x41);
    // requestLength far past the buffer. The log must stop at kMaxRequest, and after a further 30
    // ms still be that long, so no extra bytes follow late.
    sio->requestLength = 100000;
    sio->Transact();
    EXPECT_EQ(logOnceReceived(sim, TSio::kMaxRequest).size(), TSio::kMaxRequest);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(sim.log().size(), TSio::kMaxRequest);
}

TEST(TSio, OpenPortOnOpenObjectChangesNothing) {
    Sim sim;
    Sim other;
    auto sio = openedSio(sim);
    const int32_t handle = sio->portHandle;
    ASSERT_GT(handle, 0);
    sio->sendBuffer[3] = 0x77;
    sio->readTimeout = 99;

    // On an open object OpenPort keeps the handle, buffers and time-out, and does not open or lock
    // the other device.
    sio->OpenPort(other.path().c_str());

    EXPECT_EQ(sio->portHandle, handle);
    EXPECT_EQ(sio->sendBuffer[3], 0x77);
    EXPECT_EQ(sio->readTimeout, 99);
    // The other device was not taken.
    auto second = openedSio(other);
    EXPECT_GT(second->portHandle, 0);
}

TEST(TSio, ReopenAfterClose) {
    Sim sim;
    auto sio = openedSio(sim);
    sio->ClosePort();
    sio->ClosePort();
    EXPECT_EQ(sio->portHandle, -1);
    sio->OpenPort(sim.path().c_str());
    ASSERT_GT(sio->portHandle, 0);
    load(*sio, {0x41}, {1});
    sio->Transact();
    EXPECT_FALSE(sio->error);
}

TEST(PosixSerialLine, OpenFailsForHeldMissingAndNonTtyPorts) {
    Sim sim;
    auto holder = openedSio(sim);
    ASSERT_GT(holder->portHandle, 0);
    char file[] = "/tmp/kestro_not_a_tty_XXXXXX";
    const int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);

    struct Case {
        std::string name;
        int error;
    };
    // A port held by this process gives EBUSY, a missing path ENOENT, and a regular file ENOTTY. A
    // bare name such as tty7 is reported as ENOENT.
    for (const Case& c : {Case{sim.path(), EBUSY}, Case{"/dev/kestro-no-such-port", ENOENT},
                          Case{file, ENOTTY}, Case{"tty7", ENOENT}}) {
        auto sio = sioOn(c.name);
        EXPECT_EQ(sio->portHandle, -1) << c.name;
        EXPECT_EQ(sio->lastError, c.error) << c.name;
    }
    // The temporary file from mkstemp only served as a non-terminal path and is removed here.
    unlink(file);

    // Released by close, the device opens again.
    holder->ClosePort();
    EXPECT_GT(openedSio(sim)->portHandle, 0);
}

// The lock file names the holder to whoever finds the port busy; the flock
// alone decides whether a port opens.
TEST(PosixSerialLine, LockFileNamesTheHolderWhileThePortIsOpen) {
    Sim sim;
    char folder[] = "/tmp/kestro_lock_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string lock = kestro::lockfile::pathFor(folder, sim.path());
    EXPECT_EQ(lock.rfind(std::string(folder) + "/LCK..pts_", 0), 0u) << lock;
    auto fileText = [&lock] {
        std::string text;
        if (FILE* f = std::fopen(lock.c_str(), "rb")) {
            char buffer[64];
            text.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
            std::fclose(f);
        }
        return text;
    };
    char mine[16];
    // The format the lock file must hold: this process's pid in ten right-aligned columns, then a
    // newline.
    std::snprintf(mine, sizeof mine, "%10d\n", static_cast<int>(getpid()));

    // A process that has ended leaves a stale file; the next open replaces it.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    {
        FILE* f = std::fopen(lock.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "%10d\n", static_cast<int>(gone));
        std::fclose(f);
    }
    PosixSerialLine first(folder), second(folder);
    int error = 0;
    const int32_t handle = first.open(sim.path().c_str(), error);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(fileText(), mine);

    // The second object finds the port locked by the first. It reports EBUSY and reads the
    // holder's pid from the lock file; a port with no lock file reports holder 0.
    EXPECT_EQ(second.open(sim.path().c_str(), error), -1);
    EXPECT_EQ(error, EBUSY);
    EXPECT_EQ(second.holder(sim.path().c_str()), getpid());
    EXPECT_EQ(second.holder("/dev/kestro-no-such-port"), 0);

    EXPECT_EQ(first.close(handle), 0);
    // fileText returns an empty string when the file cannot be opened, so this checks that the
    // file was removed.
    EXPECT_EQ(fileText(), "") << "close removes the file";
    EXPECT_EQ(second.holder(sim.path().c_str()), 0);

    // A lock folder that cannot be written: the port opens all the same.
    PosixSerialLine noFolder(std::string(folder) + "/missing");
    const int32_t again = noFolder.open(sim.path().c_str(), error);
    EXPECT_GT(again, 0);
    noFolder.close(again);
    // The folder can be removed because the earlier close took its only file away.
    rmdir(folder);
}

TEST(PosixSerialLine, PortNamesMapToDevices) {
    // KESTRO_COMn overrides the default device for comN. KESTRO_COM1 is unset so com1 keeps its
    // default.
    setenv("KESTRO_COM2", "/dev/pts/77", 1);
    unsetenv("KESTRO_COM1");
    struct Case {
        const char* name;
        const char* path;
    };
    // Names are matched without regard to case, and comN maps to /dev/ttyS(N-1), e.g. COM8 to
    // /dev/ttyS7. A path starting with / passes through unchanged. com0, a missing or extra
    // character, a sign, or any other name gives an empty path.
    for (const Case& c :
         {Case{"com1", "/dev/ttyS0"}, Case{"COM8", "/dev/ttyS7"}, Case{"Com12", "/dev/ttyS11"},
          Case{"cOm2", "/dev/pts/77"}, Case{"/tmp/port", "/tmp/port"}, Case{"com0", ""},
          Case{"com", ""}, Case{"com1x", ""}, Case{"com-1", ""}, Case{"ttyS0", ""}, Case{"", ""}}) {
        EXPECT_EQ(PosixSerialLine::devicePath(c.name), c.path) << c.name;
    }
    EXPECT_EQ(PosixSerialLine::devicePath(nullptr), "");
}

class LineSettings : public testing::TestWithParam<uint32_t> {};

// The settings are read back after a transaction at each baud. They must be raw eight data bits,
// two stop bits, no parity, no hardware or software flow control, no canonical mode, echo or
// signals, and no output processing. The speed read back must equal the requested baud.
TEST_P(LineSettings, TransactionAppliesRawEightBitsTwoStopBits) {
    Sim sim;
    auto sio = openedSio(sim, GetParam());
    load(*sio, {0x41}, {1});
    sio->Transact();
    ASSERT_FALSE(sio->error);

    termios t{};
    ASSERT_EQ(tcgetattr(sio->portHandle, &t), 0);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_TRUE(t.c_cflag & CREAD);
    EXPECT_FALSE(t.c_cflag & (PARENB | CRTSCTS));
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(kestro::linuxserial::baud(sio->portHandle), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Bauds, LineSettings,
                         testing::Values(9600u, 19200u, 38400u, 57600u, 76800u, 115200u));

} // namespace
