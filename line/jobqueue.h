#pragma once

// The queue of the line engine, in plain C++ so that it can be tested (and run
// under ThreadSanitizer) without Qt.
//
// Jobs run one at a time, never interleaved. The monitor's own jobs run in the
// order asked. A client's jobs run in the order that client asked them, and
// take their turn by arrival among the monitor's, but while the monitor has
// work waiting, clients get at most every other turn: a client cannot starve
// the windows, and "fastest" sampling by the monitor cannot starve a client.
// Each client may have only a bounded number of jobs waiting; more are
// refused at once.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace line {

// Who a job is for (a window, say); jobs of a key can be cancelled together.
// 0 is no key.
using Key = std::uintptr_t;
// 0 is the monitor itself; a local client has an id of its own.
using ClientId = int;
constexpr ClientId kMonitor = 0;

enum class Admission {
    Queued,
    Skipped, // a tick whose key's previous tick has not finished
    Refused, // the client has its bound of jobs waiting
    Closed   // the engine is closed
};

struct Job {
    Key key = 0;
    ClientId client = kMonitor;
    // A tick is skipped while the previous tick of its key waits or runs.
    bool tick = false;
    // Closes the port and opens it again before run is called.
    bool reopen = false;
    // Runs on the engine's thread with the port's handle.
    std::function<void(int32_t handle)> run;
};

class JobQueue {
  public:
    explicit JobQueue(std::size_t clientBound = 16);
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Any thread.
    Admission push(Job job);
    // Blocks until a job is due, or returns nothing once the queue is closed.
    std::optional<Job> take();
    // After a taken job has run: its key may tick again.
    void finished(const Job& job);

    // Drops the waiting jobs of a key; a running one finishes. Returns how
    // many were dropped.
    std::size_t cancel(Key key);
    // Cancels and forgets the key's count of skipped ticks (its owner is gone).
    void forget(Key key);
    // Drops every waiting job; take() returns nothing from now on.
    void close();
    bool closed() const;

    std::uint64_t skippedTicks(Key key) const;
    std::size_t waiting(ClientId client) const;
    // Nothing waits and nothing runs.
    bool idle() const;
    std::size_t clientBound() const { return clientBound_; }

  private:
    struct Entry {
        std::uint64_t seq;
        Job job;
    };
    const std::size_t clientBound_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Entry> monitor_;
    std::deque<Entry> clients_;
    std::map<ClientId, std::size_t> clientWaiting_;
    std::set<Key> ticking_;
    std::map<Key, std::uint64_t> skipped_;
    std::uint64_t nextSeq_ = 0;
    bool lastWasClient_ = false;
    bool closed_ = false;
    int running_ = 0;

    // Removes the key's entries into dropped; the caller holds the lock.
    void removeKey(Key key, std::deque<Entry>& from, std::deque<Job>& dropped);
};

} // namespace line
