// The port table through libkestro.so. Each test runs in a process of its
// own, so each starts with eight empty slots.

#include "comm/kestro.h"
#include "sim/ptysim.h"
#include "simready.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kMissing[] = "/dev/kestro-no-such-port";

// A simulator whose thread is already serving.
struct Sim : ctrlsim::PtySimulator {
    Sim() { EXPECT_TRUE(waitUntilServing(*this)); }
};

bool answers(int32_t handle) {
    return kestro_synchronisation(handle) == KESTRO_OK;
}

TEST(KestroPortTable, NinthInitFindsNoSlot) {
    std::vector<std::unique_ptr<Sim>> sims;
    for (int i = 0; i < 9; ++i)
        sims.push_back(std::make_unique<Sim>());
    std::set<int32_t> handles;
    for (int i = 0; i < 8; ++i) {
        const int32_t h = kestro_init(sims[i]->path().c_str(), 115200);
        ASSERT_GT(h, 0) << i;
        handles.insert(h);
    }
    EXPECT_EQ(handles.size(), 8u);
    EXPECT_EQ(kestro_init(sims[8]->path().c_str(), 115200), KESTRO_NO_SLOT);
    EXPECT_EQ(kestro_init_rsus(sims[8]->path().c_str()), KESTRO_NO_SLOT);
    // A closed port's slot takes the next port; then all eight are open again.
    EXPECT_EQ(kestro_close(*handles.begin()), KESTRO_OK);
    const int32_t ninth = kestro_init(sims[8]->path().c_str(), 115200);
    ASSERT_GT(ninth, 0);
    sims[8]->clearLog();
    EXPECT_TRUE(answers(ninth));
    EXPECT_EQ(sims[8]->log().size(), 10u);
    EXPECT_EQ(kestro_init_rsus(sims[0]->path().c_str()), KESTRO_NO_SLOT);
}

TEST(KestroPortTable, FailedOpensUseUpEmptySlotsFirst) {
    Sim sim, spare;
    const int32_t h = kestro_init(sim.path().c_str(), 115200);
    ASSERT_GT(h, 0);
    // Held by slot 1: exclusive, even within the library.
    EXPECT_EQ(kestro_init(sim.path().c_str(), 115200), KESTRO_OPEN_FAILED);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(kestro_init(kMissing, 115200), KESTRO_OPEN_FAILED);
    // Every slot is used; slot 2 holds the first closed port object.
    const int32_t second = kestro_init(spare.path().c_str(), 115200);
    ASSERT_GT(second, 0);
    EXPECT_TRUE(answers(h));
    EXPECT_TRUE(answers(second));
    // The six failed objects stay reusable, also after a failure of their own.
    EXPECT_EQ(kestro_init(kMissing, 115200), KESTRO_OPEN_FAILED);
    Sim third;
    EXPECT_GT(kestro_init(third.path().c_str(), 115200), 0);
}

// With every slot used, init takes the first slot in order whose port is
// closed: kestro_open, which works on slot 1, then finds the new port there.
TEST(KestroPortTable, InitWithEverySlotUsedTakesTheFirstClosedSlot) {
    std::vector<std::unique_ptr<Sim>> sims;
    for (int i = 0; i < 11; ++i)
        sims.push_back(std::make_unique<Sim>());
    std::vector<int32_t> handles;
    for (int i = 0; i < 8; ++i) {
        handles.push_back(kestro_init(sims[i]->path().c_str(), 115200));
        ASSERT_GT(handles.back(), 0) << i;
    }
    ASSERT_EQ(kestro_close(handles[2]), KESTRO_OK);
    ASSERT_EQ(kestro_close(handles[0]), KESTRO_OK);

    const int32_t inFirst = kestro_init(sims[8]->path().c_str(), 115200);
    ASSERT_GT(inFirst, 0);
    EXPECT_EQ(kestro_open(sims[10]->path().c_str(), 115200), inFirst);
    const int32_t inThird = kestro_init_rsus(sims[9]->path().c_str());
    ASSERT_GT(inThird, 0);
    sims[9]->clearLog();
    EXPECT_EQ(kestro_rsus_start(), KESTRO_OK) << "a reused slot serves as the rsus port too";
    EXPECT_EQ(sims[9]->log().size(), 2u);
    EXPECT_EQ(kestro_init(sims[10]->path().c_str(), 115200), KESTRO_NO_SLOT);
    for (int32_t h : {inFirst, inThird, handles[1], handles[7]})
        EXPECT_TRUE(answers(h)) << h;
}

// What a monitor does at every "Close sio" and "Open sio": it never runs out.
TEST(KestroPortTable, CloseAndInitAgainWorksWithoutEnd) {
    Sim sim;
    for (int cycle = 0; cycle < 12; ++cycle) {
        const int32_t h = kestro_init(sim.path().c_str(), 9600);
        ASSERT_GT(h, 0) << "cycle " << cycle;
        EXPECT_TRUE(answers(h)) << "cycle " << cycle;
        ASSERT_EQ(kestro_close(h), KESTRO_OK);
    }
}

TEST(KestroPortTable, CloseTwiceAndTheOldHandle) {
    Sim sim;
    const int32_t h = kestro_init(sim.path().c_str(), 115200);
    ASSERT_GT(h, 0);
    EXPECT_EQ(kestro_close(h), KESTRO_OK);
    EXPECT_EQ(kestro_close(h), KESTRO_CLOSE_FAILED);
    sim.clearLog();
    int32_t value = 77;
    EXPECT_EQ(kestro_int_read(h, 0x10, &value), KESTRO_NO_PORT);
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(sim.log().empty());
}

TEST(KestroPortTable, HandleMinusOneReachesAClosedPortObject) {
    Sim sim;
    EXPECT_EQ(kestro_synchronisation(-1), KESTRO_NO_PORT);
    const int32_t h = kestro_init(sim.path().c_str(), 115200);
    ASSERT_GT(h, 0);
    ASSERT_EQ(kestro_close(h), KESTRO_OK);
    sim.clearLog();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(kestro_synchronisation(-1), KESTRO_TRANSACTION);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(20));
    EXPECT_TRUE(sim.log().empty());
    // The failed object can be closed again by that same -1.
    EXPECT_EQ(kestro_close(-1), KESTRO_OK);
}

TEST(KestroPortTable, OpenWorksOnSlotOne) {
    Sim a, b, c;
    EXPECT_EQ(kestro_open(a.path().c_str(), 115200), KESTRO_NO_PORT);

    const int32_t h1 = kestro_init(a.path().c_str(), 115200);
    ASSERT_GT(h1, 0);
    ASSERT_EQ(kestro_close(h1), KESTRO_OK);
    const int32_t h2 = kestro_init(b.path().c_str(), 115200);
    ASSERT_GT(h2, 0);

    const int32_t h3 = kestro_open(c.path().c_str(), 9600);
    ASSERT_GT(h3, 0);
    EXPECT_NE(h3, h2);
    a.clearLog();
    b.clearLog();
    c.clearLog();
    EXPECT_TRUE(answers(h3));
    EXPECT_TRUE(answers(h2));
    EXPECT_EQ(c.log().size(), 10u);
    EXPECT_EQ(b.log().size(), 10u);
    EXPECT_TRUE(a.log().empty());

    // On an open slot 1 it returns the handle unchanged and opens nothing.
    EXPECT_EQ(kestro_open(a.path().c_str(), 19200), h3);
    EXPECT_EQ(kestro_open(kMissing, 19200), h3);
    // The new baud rate takes effect with the next transaction. The handle is
    // the descriptor, so the line's settings can be read back.
    kestro_synchronisation(h3);
    termios t{};
    ASSERT_EQ(tcgetattr(h3, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    const int32_t h4 = kestro_init(a.path().c_str(), 115200);
    EXPECT_GT(h4, 0);
}

TEST(KestroPortTable, OpenOfAMissingPortFails) {
    Sim sim;
    const int32_t h = kestro_init(sim.path().c_str(), 115200);
    ASSERT_GT(h, 0);
    ASSERT_EQ(kestro_close(h), KESTRO_OK);
    EXPECT_EQ(kestro_open(kMissing, 115200), KESTRO_OPEN_FAILED);
    const int32_t reopened = kestro_open(sim.path().c_str(), 115200);
    EXPECT_GT(reopened, 0);
    EXPECT_EQ(kestro_open(kMissing, 115200), reopened);
}

TEST(KestroPortTable, InitOnMissingOrNonTtyPortFails) {
    EXPECT_EQ(kestro_init(kMissing, 115200), KESTRO_OPEN_FAILED);
    EXPECT_EQ(kestro_init("/dev/null", 115200), KESTRO_OPEN_FAILED);
    EXPECT_EQ(kestro_init(nullptr, 115200), KESTRO_OPEN_FAILED);
}

// Another process holds the port: the open fails as before, but the reason
// and the holder can be asked for. The holder is named by the lock file in
// /run/lock, which the holder's library wrote.
TEST(KestroPortTable, OpenFailureTellsABusyPortFromAMissingOneAndNamesTheHolder) {
    Sim sim;
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    if (child == 0) {
        const char opened = kestro_init(sim.path().c_str(), 115200) > 0 ? '1' : '0';
        (void)!write(ready[1], &opened, 1);
        char end;
        (void)!read(done[0], &end, 1);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    char opened = 0;
    ASSERT_EQ(read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, '1');

    int32_t error = -1, holder = -1;
    EXPECT_EQ(kestro_init(sim.path().c_str(), 115200), KESTRO_OPEN_FAILED);
    EXPECT_EQ(kestro_open_failure(&error, &holder), KESTRO_OK);
    EXPECT_EQ(error, EBUSY);
    EXPECT_EQ(holder, child);

    EXPECT_EQ(kestro_init(kMissing, 115200), KESTRO_OPEN_FAILED);
    kestro_open_failure(&error, &holder);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(holder, 0);

    (void)!write(done[1], "x", 1);
    waitpid(child, nullptr, 0);
    // Gone with its process: the port opens, and a second port of this
    // library finds this process the holder.
    const int32_t h = kestro_init(sim.path().c_str(), 115200);
    ASSERT_GT(h, 0);
    kestro_open_failure(&error, &holder);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(holder, 0);
    EXPECT_EQ(kestro_init(sim.path().c_str(), 115200), KESTRO_OPEN_FAILED);
    kestro_open_failure(&error, &holder);
    EXPECT_EQ(error, EBUSY);
    EXPECT_EQ(holder, getpid());
    EXPECT_EQ(kestro_close(h), KESTRO_OK);
}

TEST(KestroPortTable, ComNameFollowsTheEnvironment) {
    Sim sim;
    setenv("KESTRO_COM3", sim.path().c_str(), 1);
    const int32_t h = kestro_init("CoM3", 115200);
    ASSERT_GT(h, 0);
    EXPECT_TRUE(answers(h));
    EXPECT_EQ(sim.log(), std::vector<uint8_t>(10, 0x00));
}

TEST(KestroPortTable, RsusCommandsUseTheRsusPort) {
    Sim sim, other;
    EXPECT_EQ(kestro_rsus_start(), KESTRO_NO_PORT);
    EXPECT_EQ(kestro_rsus_stop(), KESTRO_NO_PORT);
    ASSERT_GT(kestro_init(other.path().c_str(), 115200), 0);
    EXPECT_EQ(kestro_rsus_start(), KESTRO_NO_PORT);

    const int32_t h = kestro_init_rsus(sim.path().c_str());
    ASSERT_GT(h, 0);
    // A failed init_rsus keeps the earlier rsus port.
    EXPECT_EQ(kestro_init_rsus(kMissing), KESTRO_OPEN_FAILED);
    sim.clearLog();
    EXPECT_EQ(kestro_rsus_start(), KESTRO_OK);
    EXPECT_EQ(kestro_rsus_stop(), KESTRO_OK);
    EXPECT_EQ(sim.log(), (std::vector<uint8_t>{0x17, 0x03, 0x17, 0x03}));
    EXPECT_TRUE(other.log().empty());

    sim.wrongEcho(0);
    EXPECT_EQ(kestro_rsus_start(), KESTRO_TRANSACTION);
    sim.wrongEcho(1);
    EXPECT_EQ(kestro_rsus_stop(), KESTRO_OK);

    ASSERT_EQ(kestro_close(h), KESTRO_OK);
    EXPECT_EQ(kestro_rsus_start(), KESTRO_NO_PORT);
}

TEST(KestroPortTable, HangupReadTellsAGoneDeviceFromASilentOne) {
    Sim sim;
    const int32_t h = kestro_init(sim.path().c_str(), 115200);
    ASSERT_GT(h, 0);
    uint8_t gone = 7;
    sim.clearLog();
    EXPECT_EQ(kestro_hangup_read(h, &gone), KESTRO_OK);
    EXPECT_EQ(gone, 0);
    EXPECT_TRUE(sim.log().empty()) << "the query sends nothing";

    sim.setSilent(true);
    EXPECT_FALSE(answers(h));
    gone = 7;
    EXPECT_EQ(kestro_hangup_read(h, &gone), KESTRO_OK);
    EXPECT_EQ(gone, 0) << "silent, but there";

    sim.hangUp();
    EXPECT_FALSE(answers(h));
    EXPECT_EQ(kestro_hangup_read(h, &gone), KESTRO_OK);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(kestro_hangup_read(h, nullptr), KESTRO_OK);

    gone = 7;
    EXPECT_EQ(kestro_hangup_read(h + 1000, &gone), KESTRO_NO_PORT);
    EXPECT_EQ(gone, 7);
    ASSERT_EQ(kestro_close(h), KESTRO_OK);
    // A closed slot keeps -1 as its handle and no port behind it.
    for (const int32_t handle : {h, -1, 0}) {
        EXPECT_EQ(kestro_hangup_read(handle, &gone), KESTRO_NO_PORT) << handle;
        EXPECT_EQ(gone, 7) << handle;
    }
}

TEST(KestroPortTable, VersionWithoutAnyPort) {
    EXPECT_STREQ(kestro_version(), "Version: 1.10");
}

} // namespace
