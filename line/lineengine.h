#pragma once

// The line engine: one per open port. It owns the port and the library's
// handle on a thread of its own, and everything else asks it for
// transactions.
//
// Threads:
// - The engine's thread opens the port (kestro_init), runs every transaction
//   with the handle, one at a time in the order asked (see JobQueue for how
//   local clients take turns), and closes the port. No other thread calls the
//   library.
// - A requester asks from the thread its receiver lives on (the UI thread for
//   a window). The results come back to that thread as a queued call, through
//   a small courier object that checks the receiver is still there, so nothing
//   is delivered to a destroyed receiver. The receiver's thread needs a
//   running event loop. A receiver's destruction cancels its waiting work.
// - close(), or the destructor, drops the waiting work (its callbacks never
//   fire), lets the running transaction finish its bytes, closes the port on
//   the engine's thread and joins it. The result of that last transaction is
//   still delivered, if its receiver lives.
//
// A transaction returns its outcome and must not throw: it runs on the
// engine's thread, where nothing could report the error.

#include "line/linerunner.h"

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace line {

template <class R> using Transaction = std::function<R(int32_t handle)>;

class LineEngine : public QObject {
    Q_OBJECT
  public:
    // Opens port at baud with kestro_init on the engine's thread.
    LineEngine(const QByteArray& port, int32_t baud, std::size_t clientBound = 16,
               QObject* parent = nullptr);
    // Any way of opening and closing a port (a test's, say).
    explicit LineEngine(Port port, std::size_t clientBound = 16, QObject* parent = nullptr);
    ~LineEngine() override;

    // The handle kestro_init returned, or its error; waits for the open.
    int32_t openResult() const { return runner_->openResult(); }

    // One transaction of the monitor; done(result) on the receiver's thread.
    template <class R>
    Admission run(QObject* receiver, Transaction<R> t, std::function<void(R)> done) {
        return submit<R>(receiver, kMonitor, false, false, std::move(t), std::move(done));
    }

    // Transactions run back to back, their results delivered together.
    template <class R>
    Admission batch(QObject* receiver, std::vector<Transaction<R>> b,
                    std::function<void(std::vector<R>)> done) {
        return submit<std::vector<R>>(receiver, kMonitor, false, false, sequence(std::move(b)),
                                      std::move(done));
    }

    // A timer tick's batch: Skipped, and counted, while the receiver's
    // previous tick batch waits or runs.
    template <class R>
    Admission tick(QObject* receiver, std::vector<Transaction<R>> b,
                   std::function<void(std::vector<R>)> done) {
        return submit<std::vector<R>>(receiver, kMonitor, true, false, sequence(std::move(b)),
                                      std::move(done));
    }

    // A local client's transaction: Refused at once, and not queued, while
    // the client already has its bound of transactions waiting.
    template <class R>
    Admission client(ClientId id, QObject* receiver, Transaction<R> t,
                     std::function<void(R)> done) {
        return submit<R>(receiver, id, false, false, std::move(t), std::move(done));
    }

    // Closes the port and opens it again (a replugged adapter), in its turn;
    // done gets kestro_init's result.
    Admission reopen(QObject* receiver, std::function<void(int32_t)> done);

    // Drops the receiver's waiting work; a running transaction finishes and
    // its result is still delivered.
    void cancel(QObject* receiver);
    std::uint64_t skippedTicks(const QObject* receiver) const;
    std::size_t waiting(ClientId client) const { return runner_->waiting(client); }
    // Nothing waits and nothing runs; results may still be on their way.
    bool idle() const { return runner_->idle(); }

    // See the threads above. More calls do nothing.
    void close();

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    LineRunner* runner_;

    template <class R> static Transaction<std::vector<R>> sequence(std::vector<Transaction<R>> b) {
        return [b = std::move(b)](int32_t handle) {
            std::vector<R> results;
            results.reserve(b.size());
            for (const Transaction<R>& t : b)
                results.push_back(t(handle));
            return results;
        };
    }

    // The work runs on the engine's thread and returns what to call on the
    // receiver's thread.
    using Work = std::function<std::function<void()>(int32_t handle)>;
    Admission submitWork(QObject* receiver, ClientId client, bool tick, bool reopen, Work work);

    template <class R>
    Admission submit(QObject* receiver, ClientId client, bool tick, bool reopen, Transaction<R> t,
                     std::function<void(R)> done) {
        // done moves on with the result, so what it holds is let go of on the
        // receiver's thread.
        Work work = [t = std::move(t), done = std::move(done)](int32_t handle) mutable {
            auto result = std::make_shared<R>(t(handle));
            return std::function<void()>(
                [done = std::move(done), result] { done(std::move(*result)); });
        };
        return submitWork(receiver, client, tick, reopen, std::move(work));
    }
};

} // namespace line
