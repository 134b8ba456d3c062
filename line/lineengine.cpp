#include "line/lineengine.h"

#include "comm/kestro.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <mutex>
#include <set>

namespace line {

namespace {

// Lives on the receiver's thread and carries one result there. The engine
// posts to the courier, never to the receiver, so a receiver destroyed
// meanwhile is noticed on its own thread, where that is safe to ask.
class Courier : public QObject {
  public:
    explicit Courier(QObject* receiver) : receiver_(receiver) {}
    QPointer<QObject> receiver_;
};

// Owned by the job. Dropped before it ran, the job lets its courier go.
class CourierTicket {
  public:
    explicit CourierTicket(Courier* courier) : courier_(courier) {}
    ~CourierTicket() {
        if (courier_ != nullptr)
            courier_->deleteLater();
    }
    CourierTicket(const CourierTicket&) = delete;
    CourierTicket& operator=(const CourierTicket&) = delete;

    void deliver(std::function<void()> f) {
        Courier* c = std::exchange(courier_, nullptr);
        QMetaObject::invokeMethod(
            c,
            [c, f = std::move(f)] {
                if (c->receiver_)
                    f();
                c->deleteLater();
            },
            Qt::QueuedConnection);
    }

  private:
    Courier* courier_;
};

Port kestroPort(const QByteArray& port, int32_t baud) {
    return {[port, baud] { return kestro_init(port.constData(), baud); },
            [](int32_t handle) { kestro_close(handle); }};
}

} // namespace

struct LineEngine::Shared {
    Shared(Port port, std::size_t clientBound) : runner(std::move(port), clientBound) {}
    LineRunner runner;
    std::mutex mutex;
    std::set<const QObject*> watched; // receivers whose destruction cancels their work
};

LineEngine::LineEngine(const QByteArray& port, int32_t baud, std::size_t clientBound,
                       QObject* parent)
    : LineEngine(kestroPort(port, baud), clientBound, parent) {}

LineEngine::LineEngine(Port port, std::size_t clientBound, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>(std::move(port), clientBound)),
      runner_(&shared_->runner) {}

LineEngine::~LineEngine() {
    close();
}

void LineEngine::close() {
    runner_->close();
}

void LineEngine::cancel(QObject* receiver) {
    runner_->cancel(reinterpret_cast<Key>(receiver));
}

std::uint64_t LineEngine::skippedTicks(const QObject* receiver) const {
    return runner_->skippedTicks(reinterpret_cast<Key>(receiver));
}

Admission LineEngine::reopen(QObject* receiver, std::function<void(int32_t)> done) {
    Transaction<int32_t> t = [](int32_t handle) { return handle; };
    return submit<int32_t>(receiver, kMonitor, false, true, std::move(t), std::move(done));
}

Admission LineEngine::submitWork(QObject* receiver, ClientId client, bool tick, bool reopen,
                                 Work work) {
    Q_ASSERT(receiver != nullptr);
    Q_ASSERT(!runner_->onRunnerThread());
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->watched.insert(receiver).second) {
            // The engine may be gone first; the connection then finds nothing to do.
            std::weak_ptr<Shared> weak = shared_;
            connect(receiver, &QObject::destroyed, [weak, receiver] {
                if (std::shared_ptr<Shared> shared = weak.lock()) {
                    shared->runner.forget(reinterpret_cast<Key>(receiver));
                    std::lock_guard lock(shared->mutex);
                    shared->watched.erase(receiver);
                }
            });
        }
    }
    auto* courier = new Courier(receiver);
    if (courier->thread() != receiver->thread())
        courier->moveToThread(receiver->thread());
    auto ticket = std::make_shared<CourierTicket>(courier);
    Job job;
    job.key = reinterpret_cast<Key>(receiver);
    job.client = client;
    job.tick = tick;
    job.reopen = reopen;
    job.run = [ticket, work = std::move(work)](int32_t handle) { ticket->deliver(work(handle)); };
    return runner_->submit(std::move(job));
}

} // namespace line
