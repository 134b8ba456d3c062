#include "graphrecording.h"

#include "comm/kestro.h"

#include <array>

void GraphRecording::start(int32_t handle, GraphSettings& settings) {
    caption_ = QStringLiteral("Grafic started");
    if (settings.timeBase == 0)
        settings.timeBase = 1;
    kestro_trigger(handle, settings.channelAddress[3], static_cast<uint16_t>(settings.timeBase),
                   settings.triggerLevel, settings.triggerFlags);
    kestro_graphik_start(handle, settings.channelAddress[0], settings.channelAddress[1],
                         settings.channelAddress[2]);
    running_ = true;
    state_ = 0;
}

GraphRecording::Tick GraphRecording::tick(int32_t handle, SampleBuffer& samples) {
    if (!running_)
        return Tick::Idle;
    if (state_ == 0) {
        uint8_t ready = 0;
        if (kestro_graphik_bereit(handle, &ready) == KESTRO_OK && ready == kReady)
            state_ = 1;
    }
    if (state_ != 1 && state_ != 2)
        return Tick::Waiting;

    caption_ = QStringLiteral("Grafics data transfer");
    std::array<std::array<uint16_t, SampleBuffer::kPlotted>, 3> received{};
    const int32_t result =
        kestro_graphik_read(handle, received[0].data(), received[1].data(), received[2].data());
    ++state_;
    if (result == KESTRO_OK) {
        running_ = false;
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < SampleBuffer::kPlotted; ++i)
                samples.rows[row][i] = received[row][i];
        caption_ = QStringLiteral("Start");
        return Tick::Plot;
    }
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
