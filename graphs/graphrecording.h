#pragma once

#include "graphsettings.h"
#include "samplebuffer.h"

#include <QString>
#include <array>
#include <cstdint>

// A recording run of a graphic window over the library's recording commands:
// trigger and start, then one ready query per tick until the controller
// reports 0xFD, then up to two reads on consecutive ticks. The window's
// 10 ms timer runs exactly while running() is true.
class GraphRecording {
  public:
    enum class Tick {
        Idle,     // not running
        Waiting,  // still waiting for the ready byte
        Retrying, // a read failed; one more on the next tick
        Plot,     // channel rows 0..2 hold the new samples: plot them
        GaveUp,   // the second read failed; the rows are unchanged
    };

    static constexpr uint8_t kReady = 0xFD;

    // "&Start" needs an opened port; the chart menu's "Start" does not check.
    static bool portUsable(bool portOpen, int32_t handle) {
        return portOpen && handle >= 1 && handle <= 65535;
    }

    // Sends the trigger settings and the channel addresses (results are not
    // looked at) and starts waiting. A time base of 0 becomes 1.
    void start(int32_t handle, GraphSettings& settings) {
        begin(settings);
        send(handle, settings);
    }
    Tick tick(int32_t handle, SampleBuffer& samples) {
        return apply(exchange(handle, state_), samples);
    }

    // The same in two halves, for a line on a thread of its own: what the
    // window decides, and what goes over the line.
    void begin(GraphSettings& settings);
    static void send(int32_t handle, const GraphSettings& settings);

    // What one tick asked of the controller in the given state.
    struct Exchange {
        bool ready = false; // the ready byte came
        bool readOut = false;
        int32_t result = 0; // of the read-out
        std::array<std::array<uint16_t, SampleBuffer::kPlotted>, 3> received{};
    };
    static Exchange exchange(int32_t handle, int32_t state);
    Tick apply(const Exchange& e, SampleBuffer& samples);
    // Stops waiting for the ready byte; the samples stay as they are. False
    // when nothing was waiting (idle, or the samples are being read).
    bool cancel();

    bool running() const { return running_; }
    // Started, and the controller has not yet reported the samples ready.
    bool waiting() const { return running_ && state_ == 0; }
    int32_t state() const { return state_; }
    // Caption of the menu-bar item "&Start".
    const QString& caption() const { return caption_; }

  private:
    bool running_ = false;
    int32_t state_ = 0;
    QString caption_ = QStringLiteral("&Start");
};
