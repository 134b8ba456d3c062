#pragma once

// The thread of the line engine, in plain C++: it opens the port, runs the
// queue's jobs one after another with the port's handle, and closes the port.
// Only this thread ever calls the port functions or runs a job, so the
// library behind them stays single-threaded.

#include "line/jobqueue.h"

#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace line {

// How the thread opens and closes its port. open returns the handle, or a
// result below 1 when the port could not be opened; close gets a handle
// that open returned.
struct Port {
    std::function<int32_t()> open;
    std::function<void(int32_t handle)> close;
};

class LineRunner {
  public:
    // Starts the thread, which opens the port first.
    explicit LineRunner(Port port, std::size_t clientBound = 16);
    // close()
    ~LineRunner();
    LineRunner(const LineRunner&) = delete;
    LineRunner& operator=(const LineRunner&) = delete;

    // The result of the first open; waits for it.
    int32_t openResult() const;

    // Any thread.
    Admission submit(Job job) { return queue_.push(std::move(job)); }
    std::size_t cancel(Key key) { return queue_.cancel(key); }
    void forget(Key key) { queue_.forget(key); }
    std::uint64_t skippedTicks(Key key) const { return queue_.skippedTicks(key); }
    std::size_t waiting(ClientId client) const { return queue_.waiting(client); }
    bool idle() const { return queue_.idle(); }

    // Drops the waiting jobs, lets a running one finish, closes the port on
    // the thread and joins it. Any thread but the runner's own; more calls
    // do nothing.
    void close();

    bool onRunnerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    JobQueue queue_;
    Port port_;
    std::promise<int32_t> opened_;
    std::shared_future<int32_t> openResult_;
    std::mutex closing_;
    std::thread thread_;

    void loop();
};

} // namespace line
