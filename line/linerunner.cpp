/*
 * Runs the engine's thread. thread_ is declared last, so loop starts only once the queue, the port
 * and the open future exist. The open's result is published through the promise before any job
 * runs.
 */
#include "line/linerunner.h"

#include <utility>

namespace line {

LineRunner::LineRunner(Port port, std::size_t clientBound)
    : queue_(clientBound), port_(std::move(port)), openResult_(opened_.get_future().share()),
      thread_([this] { loop(); }) {}

LineRunner::~LineRunner() {
    close();
}

int32_t LineRunner::openResult() const {
    return openResult_.get();
}

void LineRunner::close() {
    // closing_ keeps two closers from joining at once; a later call finds the thread no longer
    // joinable.
    std::lock_guard lock(closing_);
    queue_.close();
    if (thread_.joinable())
        thread_.join();
}

void LineRunner::loop() {
    int32_t handle = port_.open();
    opened_.set_value(handle);
    while (std::optional<Job> job = queue_.take()) {
        if (job->reopen) {
            // A handle below 1 was never opened, so it is not closed; the reopen tries the open
            // again.
            if (handle >= 1)
                port_.close(handle);
            handle = port_.open();
        }
        job->run(handle);
        queue_.finished(*job);
    }
    if (handle >= 1)
        port_.close(handle);
}

} // namespace line
