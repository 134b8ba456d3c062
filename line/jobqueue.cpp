/*
 * Implements JobQueue under one mutex. push admits a job into monitor_ or clients_, stamped with a
 * rising sequence number. take picks the next job by that number, alternating with clients.
 * finished ends a tick. clientWaiting_ and ticking_ are kept in step with the deques by push,
 * take, removeKey and close.
 */
#include "line/jobqueue.h"

#include <utility>

namespace line {

JobQueue::JobQueue(std::size_t clientBound) : clientBound_(clientBound) {}

Admission JobQueue::push(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return Admission::Closed;
        // ticking_ holds the keys whose tick waits or runs; finished, removeKey or a refusal below
        // removes the key again.
        if (job.tick && job.key != 0) {
            if (ticking_.count(job.key) != 0) {
                ++skipped_[job.key];
                return Admission::Skipped;
            }
            ticking_.insert(job.key);
        }
        if (job.client == kMonitor) {
            monitor_.push_back({nextSeq_++, std::move(job)});
        } else {
            std::size_t& waiting = clientWaiting_[job.client];
            if (waiting >= clientBound_) {
                // A refused tick gives its key back, so the key's next tick is not skipped.
                if (job.tick && job.key != 0)
                    ticking_.erase(job.key);
                return Admission::Refused;
            }
            ++waiting;
            clients_.push_back({nextSeq_++, std::move(job)});
        }
    }
    // Notified after the lock is released, so the woken taker does not block on it at once.
    wake_.notify_one();
    return Admission::Queued;
}

std::optional<Job> JobQueue::take() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return closed_ || !monitor_.empty() || !clients_.empty(); });
    if (closed_)
        return std::nullopt;
    // A client goes when the monitor is empty, or when it arrived first and the last turn was the
    // monitor's. For example, with monitor front seq 5 and client front seq 3, the client runs
    // after a monitor job, but the monitor runs after a client job.
    bool client = monitor_.empty();
    if (!client && !clients_.empty())
        client = !lastWasClient_ && clients_.front().seq < monitor_.front().seq;
    std::deque<Entry>& from = client ? clients_ : monitor_;
    Job job = std::move(from.front().job);
    from.pop_front();
    lastWasClient_ = client;
    // running_ stays raised until finished(), so idle() is false while the job runs.
    ++running_;
    if (client) {
        auto it = clientWaiting_.find(job.client);
        // The entry is erased at zero, so waiting() reports 0 through its absence.
        if (--it->second == 0)
            clientWaiting_.erase(it);
    }
    return job;
}

void JobQueue::finished(const Job& job) {
    std::lock_guard lock(mutex_);
    --running_;
    if (job.tick && job.key != 0)
        ticking_.erase(job.key);
}

bool JobQueue::idle() const {
    std::lock_guard lock(mutex_);
    return running_ == 0 && monitor_.empty() && clients_.empty();
}

void JobQueue::removeKey(Key key, std::deque<Entry>& from, std::deque<Job>& dropped) {
    for (auto it = from.begin(); it != from.end();) {
        if (it->job.key != key) {
            ++it;
            continue;
        }
        if (it->job.tick)
            ticking_.erase(key);
        if (it->job.client != kMonitor) {
            auto w = clientWaiting_.find(it->job.client);
            if (--w->second == 0)
                clientWaiting_.erase(w);
        }
        dropped.push_back(std::move(it->job));
        it = from.erase(it);
    }
}

std::size_t JobQueue::cancel(Key key) {
    std::deque<Job> dropped; // destroyed outside the lock: their captures may do anything
    {
        std::lock_guard lock(mutex_);
        removeKey(key, monitor_, dropped);
        removeKey(key, clients_, dropped);
    }
    return dropped.size();
}

void JobQueue::forget(Key key) {
    // forget runs only after cancel has released the lock, then takes it again to drop the count.
    cancel(key);
    std::lock_guard lock(mutex_);
    skipped_.erase(key);
}

void JobQueue::close() {
    std::deque<Entry> monitor;
    std::deque<Entry> clients;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // The swapped-out entries are destroyed here after the lock is released, as in cancel.
        monitor.swap(monitor_);
        clients.swap(clients_);
        clientWaiting_.clear();
    }
    // Wakes every blocked take(), each of which now returns nothing.
    wake_.notify_all();
}

bool JobQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::uint64_t JobQueue::skippedTicks(Key key) const {
    std::lock_guard lock(mutex_);
    auto it = skipped_.find(key);
    return it == skipped_.end() ? 0 : it->second;
}

std::size_t JobQueue::waiting(ClientId client) const {
    std::lock_guard lock(mutex_);
    if (client == kMonitor)
        return monitor_.size();
    auto it = clientWaiting_.find(client);
    return it == clientWaiting_.end() ? 0 : it->second;
}

} // namespace line
