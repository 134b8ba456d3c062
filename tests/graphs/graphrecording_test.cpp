// The recording run against the in-process simulator through the real library.
#include "graphs/graphrecording.h"

#include "comm/kestro.h"
#include "sim/ptysim.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Tick = GraphRecording::Tick;

class GraphRecordingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        handle = kestro_init(sim.path().c_str(), 115200);
        ASSERT_GT(handle, 0);
        for (int i = 0; i < 5 && kestro_synchronisation(handle) != KESTRO_OK; ++i) {
        }
        sim.withController([](ctrlsim::Controller& c) {
            c.setWord(0x0100, 0xFFFF);
            c.setWord(0x0102, 0x8000);
            c.setWord(0x0104, 0x1234);
        });
        settings.channelAddress = {0x0100, 0x0102, 0x0104, 0x0106};
        samples.fillRamps();
        sim.clearLog();
    }
    void TearDown() override { kestro_close(handle); }

    // Waits until the simulator has the samples, without touching the run.
    void waitUntilRecorded() {
        for (int i = 0; i < 300; ++i) {
            uint8_t ready = 0;
            if (kestro_graphik_bereit(handle, &ready) == KESTRO_OK && ready == 0xFD)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the simulator never finished the recording";
    }

    // Ticks every 10 ms until the run ends; returns the last outcome. On a
    // loaded machine a 1800-byte read can miss a byte time twice in a row, so
    // a run that gives up is started again, at most twice.
    Tick runToEnd() {
        Tick t = Tick::Waiting;
        for (int attempt = 0; attempt < 3; ++attempt) {
            for (int i = 0; i < 500 && recording.running(); ++i) {
                t = recording.tick(handle, samples);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (t != Tick::GaveUp)
                break;
            recording.start(handle, settings);
        }
        return t;
    }

    void expectRecorded() {
        for (int i = 0; i < SampleBuffer::kPlotted; ++i) {
            ASSERT_EQ(samples.rows[0][i], 65535.0) << i;
            ASSERT_EQ(samples.rows[1][i], 32768.0) << i;
            ASSERT_EQ(samples.rows[2][i], 4660.0) << i;
        }
        // Beyond the 200 samples and channel row 3: the ramps stay.
        EXPECT_DOUBLE_EQ(samples.rows[0][200], 20.0);
        EXPECT_DOUBLE_EQ(samples.rows[3][10], 4.0);
    }

    void expectRamps() {
        EXPECT_DOUBLE_EQ(samples.rows[0][10], 1.0);
        EXPECT_DOUBLE_EQ(samples.rows[2][199], 0.3 * 199);
    }

    ctrlsim::PtySimulator sim;
    int32_t handle = 0;
    GraphSettings settings;
    SampleBuffer samples;
    GraphRecording recording;
};

TEST_F(GraphRecordingTest, StartSendsTheSettingsAndTheSamplesArrive) {
    settings.triggerLevel = -2;
    settings.triggerFlags = GraphSettings::kFallingEdge;
    EXPECT_EQ(recording.caption(), "&Start");
    recording.start(handle, settings);

    EXPECT_EQ(settings.timeBase, 1); // 0 becomes 1
    EXPECT_EQ(recording.caption(), "Grafic started");
    EXPECT_TRUE(recording.running());
    EXPECT_EQ(recording.state(), 0);
    const Bytes log = sim.log();
    ASSERT_GE(log.size(), 19u);
    EXPECT_EQ(Bytes(log.begin(), log.begin() + 10),
              (Bytes{0x0B, 0x00, 0x01, 0x00, 0x01, 0xFF, 0xFE, 0x02, 0x01, 0x06}));
    EXPECT_EQ(Bytes(log.begin() + 10, log.begin() + 19),
              (Bytes{0x03, 0x01, 0x00, 0x04, 0x01, 0x02, 0x05, 0x01, 0x04}));
    const auto trigger = [&] {
        ctrlsim::Controller::Trigger t;
        sim.withController([&](ctrlsim::Controller& c) { t = c.trigger(); });
        return t;
    }();
    EXPECT_EQ(trigger.timebase, 1);
    EXPECT_EQ(trigger.flags, 0x0100);
    EXPECT_EQ(trigger.variable, 0x0106);

    EXPECT_EQ(runToEnd(), Tick::Plot);
    EXPECT_FALSE(recording.running());
    EXPECT_EQ(recording.caption(), "Start");
    expectRecorded();
}

TEST_F(GraphRecordingTest, OneFailedReadIsRetriedOnTheNextTick) {
    // On a loaded machine the retry can miss a byte time as well; then the
    // run is started again.
    Tick second = Tick::Idle;
    for (int attempt = 0; attempt < 3 && second != Tick::Plot; ++attempt) {
        recording.start(handle, settings);
        waitUntilRecorded();
        sim.wrongEcho(2); // after the ready query: the first byte of the read
        EXPECT_EQ(recording.tick(handle, samples), Tick::Retrying);
        EXPECT_EQ(recording.state(), 2);
        EXPECT_TRUE(recording.running());
        EXPECT_EQ(recording.caption(), "Grafics data transfer");
        expectRamps();
        second = recording.tick(handle, samples);
    }
    EXPECT_EQ(second, Tick::Plot);
    EXPECT_EQ(recording.caption(), "Start");
    expectRecorded();
}

TEST_F(GraphRecordingTest, TwoFailedReadsGiveUpAndKeepTheRows) {
    recording.start(handle, settings);
    waitUntilRecorded();
    sim.wrongEcho(2);
    EXPECT_EQ(recording.tick(handle, samples), Tick::Retrying);
    sim.wrongEcho(0);
    EXPECT_EQ(recording.tick(handle, samples), Tick::GaveUp);
    EXPECT_FALSE(recording.running());
    EXPECT_EQ(recording.state(), 3);
    // The menu-bar item offers the next start again.
    EXPECT_EQ(recording.caption(), "Start");
    expectRamps();
    EXPECT_EQ(recording.tick(handle, samples), Tick::Idle);
}

TEST_F(GraphRecordingTest, NoPortKeepsWaitingAndARestartBeginsAgain) {
    EXPECT_FALSE(GraphRecording::portUsable(false, handle));
    EXPECT_FALSE(GraphRecording::portUsable(true, 0));
    EXPECT_FALSE(GraphRecording::portUsable(true, 65536));
    EXPECT_TRUE(GraphRecording::portUsable(true, 1));

    // The chart menu's start without a port: queries fail, the caption stays.
    recording.start(0, settings);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(recording.tick(0, samples), Tick::Waiting);
    EXPECT_EQ(recording.caption(), "Grafic started");
    EXPECT_TRUE(recording.running());
    // A wait can be cancelled; an idle run has nothing to cancel.
    EXPECT_TRUE(recording.waiting());
    EXPECT_TRUE(recording.cancel());
    EXPECT_FALSE(recording.running());
    EXPECT_EQ(recording.caption(), "Start");
    EXPECT_FALSE(recording.cancel());
    EXPECT_EQ(recording.tick(0, samples), Tick::Idle);
    expectRamps();

    settings.timeBase = 2;
    recording.start(handle, settings);
    EXPECT_EQ(settings.timeBase, 2);
    EXPECT_EQ(recording.state(), 0);
    EXPECT_EQ(runToEnd(), Tick::Plot);
    expectRecorded();
}

} // namespace
