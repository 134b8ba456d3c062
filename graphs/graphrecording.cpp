/*
 * Runs one recording as a small state machine: begin and send start it, exchange talks to the
 * controller for a state it is given, and apply folds the outcome into the run's state, samples
 * and caption. State 0 waits for the ready byte; states 1 and 2 read out.
 */
#include "graphrecording.h"

#include "comm/kestro.h"

void GraphRecording::begin(GraphSettings& settings) {
    caption_ = QStringLiteral("Grafic started");
    if (settings.timeBase == 0)
        settings.timeBase = 1;
    running_ = true;
    state_ = 0;
}

void GraphRecording::send(int32_t handle, const GraphSettings& settings) {
    kestro_trigger(handle, settings.channelAddress[3], static_cast<uint16_t>(settings.timeBase),
                   settings.triggerLevel, settings.triggerFlags);
    kestro_graphik_start(handle, settings.channelAddress[0], settings.channelAddress[1],
                         settings.channelAddress[2]);
}

GraphRecording::Exchange GraphRecording::exchange(int32_t handle, int32_t state) {
    Exchange e;
    if (state == 0) {
        uint8_t ready = 0;
        // A failed query counts as not ready. Once the byte is ready, the read-out follows in the
        // same call.
        e.ready = kestro_graphik_bereit(handle, &ready) == KESTRO_OK && ready == kReady;
        if (e.ready)
            state = 1;
    }
    if (state == 1 || state == 2) {
        e.readOut = true;
        e.result = kestro_graphik_read(handle, e.received[0].data(), e.received[1].data(),
                                       e.received[2].data());
    }
    return e;
}

GraphRecording::Tick GraphRecording::apply(const Exchange& e, SampleBuffer& samples) {
    // Cancelled while the tick was on the line.
    if (!running_)
        return Tick::Idle;
    // exchange advanced only its own copy of the state, so the ready it saw is taken over here.
    if (state_ == 0 && e.ready)
        state_ = 1;
    if (!e.readOut || (state_ != 1 && state_ != 2))
        return Tick::Waiting;

    caption_ = QStringLiteral("Grafics data transfer");
    ++state_;
    if (e.result == KESTRO_OK) {
        running_ = false;
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < SampleBuffer::kPlotted; ++i)
                samples.rows[row][i] = e.received[row][i];
        caption_ = QStringLiteral("Start");
        return Tick::Plot;
    }
    // state_ was raised above, so a first failed read leaves 2 and retries, and a second leaves 3
    // and gives up.
    if (state_ > 2) {
        running_ = false;
        // Nothing is being transferred any more; the item offers a new start.
        caption_ = QStringLiteral("Start");
        return Tick::GaveUp;
    }
    return Tick::Retrying;
}

bool GraphRecording::cancel() {
    if (!waiting())
        return false;
    running_ = false;
    caption_ = QStringLiteral("Start");
    return true;
}
