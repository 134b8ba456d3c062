// The engine with Qt, through libkestro.so against the simulator: results on
// the receiver's thread in the order asked, ticks skipped while the previous
// one runs, receivers that go away mid-batch, closing with work pending, and
// a client that floods the engine.

#include "comm/kestro.h"
#include "line/lineengine.h"
#include "sim/ptysim.h"
#include "tests/comm/simready.h"
#include "tests/waitfor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using line::Admission;
using line::LineEngine;
using line::Transaction;

namespace {

using Bytes = std::vector<uint8_t>;

// Lets pending deliveries in, if there are any.
void settle() {
    // The predicate never holds, so this always turns the event loop for the full 100 ms and
    // ignores the result.
    waitFor([] { return false; }, 100);
}

// The bytes the simulator logs for one word read: 0x01, the address high byte first, then two
// zeros; for 0x0105 that is 01 01 05 00 00.
Bytes readFrame(uint16_t a) {
    return {0x01, static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a), 0x00, 0x00};
}
// A word write carries the address and the value high byte first inside fixed bytes;
// writeWord(0x0400, 3) gives ... 04 00 00 03 ...
Bytes writeFrame(uint16_t a, uint16_t v) {
    return {0x0C,
            0x00,
            0x08,
            0x11,
            static_cast<uint8_t>(a >> 8),
            static_cast<uint8_t>(a),
            static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v),
            0x09,
            0xFA};
}
// Frames are joined in the given order, so one comparison checks the whole wire log, order
// included.
Bytes joined(const std::vector<Bytes>& frames) {
    Bytes all;
    for (const Bytes& f : frames)
        all.insert(all.end(), f.begin(), f.end());
    return all;
}

// A failed read returns -1, which the fixture's words (500 and up) can never be.
Transaction<int32_t> readWord(uint16_t a) {
    return [a](int32_t h) {
        int32_t v = -1;
        return kestro_int_read(h, a, &v) == KESTRO_OK ? v : -1;
    };
}
// The result is kestro's status code, so a successful write delivers KESTRO_OK.
Transaction<int32_t> writeWord(uint16_t a, uint16_t v) {
    return [a, v](int32_t h) { return kestro_int_write(h, a, v); };
}

// A transaction that says it has begun, then waits for the gate before its
// read, so that a test can act while it runs.
struct Gate {
    // Each promise can be set only once, so a Gate guards a single transaction and awaitBegun may
    // be called once.
    std::promise<void> begun, open;
    // A shared future lets the engine's thread wait on it while the test or an opener thread sets
    // the promise.
    std::shared_future<void> opened = open.get_future().share();
    Transaction<int32_t> then(Transaction<int32_t> t) {
        return [this, t](int32_t h) {
            // Set on the engine's thread before blocking, so after awaitBegun the test knows this
            // transaction holds the line.
            begun.set_value();
            opened.wait();
            return t(h);
        };
    }
    void awaitBegun() { begun.get_future().wait(); }
    // Opens the gate from another thread after a while (for calls that block).
    std::thread openLater(std::chrono::milliseconds after) {
        // The thread captures this, so it must be joined before the Gate goes out of scope.
        return std::thread([this, after] {
            std::this_thread::sleep_for(after);
            open.set_value();
        });
    }
};

// Words 0x0100 to 0x0107 hold 500 to 507, so any read has a known value, such as 505 at 0x0105.
class Engine : public testing::Test {
  protected:
    ctrlsim::PtySimulator sim;
    std::unique_ptr<LineEngine> engine;

    void SetUp() override {
        ASSERT_TRUE(waitUntilServing(sim));
        sim.withController([](ctrlsim::Controller& c) {
            for (uint16_t i = 0; i < 8; ++i)
                c.setWord(0x0100 + i, 500 + i);
        });
        // The last argument is the bound of waiting requests per client that the flooding test
        // relies on.
        engine = std::make_unique<LineEngine>(QByteArray::fromStdString(sim.path()), 115200, 4);
        ASSERT_GE(engine->openResult(), 1);
    }
};

TEST_F(Engine, ResultsComeInTheOrderAskedOnTheReceiversThread) {
    QObject receiver;
    QThread worker;
    worker.start();
    auto* remote = new QObject;
    remote->moveToThread(&worker);

    std::vector<std::vector<int32_t>> results;
    std::vector<QThread*> threads;
    std::atomic<QThread*> remoteThread{nullptr};
    std::atomic<bool> remoteDone{false};
    std::thread::id transactionThread;
    // Called only on the receiver's thread, so these plain vectors need no lock; the loop below
    // checks that thread.
    auto note = [&](std::vector<int32_t> r) {
        results.push_back(std::move(r));
        threads.push_back(QThread::currentThread());
    };
    // Records which thread runs the transaction, to show it is not the test's thread.
    Transaction<int32_t> first = [&](int32_t h) {
        transactionThread = std::this_thread::get_id();
        return readWord(0x0100)(h);
    };
    EXPECT_EQ(engine->batch<int32_t>(&receiver, {first, readWord(0x0101)}, note),
              Admission::Queued);
    // The single result is wrapped in a vector, so batches and single runs sit in one list.
    EXPECT_EQ(engine->run<int32_t>(&receiver, writeWord(0x0200, 7), [&](int32_t r) { note({r}); }),
              Admission::Queued);
    // Reads 0x0200 after the queued write, so it sees 7 only if the engine keeps the asked order
    // across receivers.
    EXPECT_EQ(engine->run<int32_t>(remote, readWord(0x0200),
                                   [&](int32_t r) {
                                       remoteThread = QThread::currentThread();
                                       remoteDone = r == 7;
                                   }),
              Admission::Queued);
    EXPECT_EQ(engine->batch<int32_t>(&receiver, {readWord(0x0102), readWord(0x0103)}, note),
              Admission::Queued);

    ASSERT_TRUE(waitFor([&] { return results.size() == 3 && remoteThread.load() != nullptr; }));
    EXPECT_EQ(results, (std::vector<std::vector<int32_t>>{{500, 501}, {KESTRO_OK}, {502, 503}}));
    for (QThread* t : threads)
        EXPECT_EQ(t, QThread::currentThread());
    EXPECT_EQ(remoteThread.load(), &worker);
    EXPECT_TRUE(remoteDone);
    EXPECT_NE(transactionThread, std::this_thread::get_id());

    // Six frames in exactly the asked order, across both receivers.
    const Bytes wire = joined({readFrame(0x0100), readFrame(0x0101), writeFrame(0x0200, 7),
                               readFrame(0x0200), readFrame(0x0102), readFrame(0x0103)});
    EXPECT_EQ(logOnceReceived(sim, wire.size()), wire);

    // The remote object is deleted on its own thread before the worker stops.
    QMetaObject::invokeMethod(remote, &QObject::deleteLater);
    worker.quit();
    worker.wait();
}

TEST_F(Engine, TickIsSkippedAndCountedWhileTheWindowsPreviousBatchRuns) {
    QObject window, other;
    Gate gate;
    int delivered = 0, otherDelivered = 0;
    auto count = [&](const std::vector<int32_t>&) { ++delivered; };
    // This tick blocks in the gate; while it runs, two more ticks of the same window are Skipped
    // and counted, while another window's tick and a plain run still queue.
    EXPECT_EQ(engine->tick<int32_t>(&window, {gate.then(readWord(0x0100))}, count),
              Admission::Queued);
    gate.awaitBegun();
    EXPECT_EQ(engine->tick<int32_t>(&window, {readWord(0x0101)}, count), Admission::Skipped);
    EXPECT_EQ(engine->tick<int32_t>(&window, {readWord(0x0101)}, count), Admission::Skipped);
    // Another window ticks on its own; plain requests are never skipped.
    EXPECT_EQ(engine->tick<int32_t>(&other, {readWord(0x0102)},
                                    [&](const std::vector<int32_t>&) { ++otherDelivered; }),
              Admission::Queued);
    EXPECT_EQ(engine->run<int32_t>(&window, readWord(0x0103), [&](int32_t) { ++delivered; }),
              Admission::Queued);
    EXPECT_EQ(engine->skippedTicks(&window), 2u);
    EXPECT_EQ(engine->skippedTicks(&other), 0u);

    gate.open.set_value();
    ASSERT_TRUE(waitFor([&] { return delivered == 2 && otherDelivered == 1; }));
    // Once the blocked batch has delivered, ticks of the window are admitted again, and the
    // skipped count keeps its 2.
    EXPECT_EQ(engine->tick<int32_t>(&window, {readWord(0x0104)}, count), Admission::Queued);
    ASSERT_TRUE(waitFor([&] { return delivered == 3; }));
    EXPECT_EQ(engine->skippedTicks(&window), 2u);
    // The skipped ticks' read of 0x0101 never reaches the wire.
    const Bytes wire =
        joined({readFrame(0x0100), readFrame(0x0102), readFrame(0x0103), readFrame(0x0104)});
    EXPECT_EQ(logOnceReceived(sim, wire.size()), wire);
}

TEST_F(Engine, ReceiverDestroyedMidBatchGetsNothingAndItsWaitingWorkIsDropped) {
    auto* window = new QObject;
    QObject other;
    Gate gate;
    bool windowDelivered = false, otherDelivered = false;
    engine->batch<int32_t>(window, {gate.then(readWord(0x0100)), readWord(0x0101)},
                           [&](const std::vector<int32_t>&) { windowDelivered = true; });
    engine->run<int32_t>(window, writeWord(0x0300, 1), [&](int32_t) { windowDelivered = true; });
    gate.awaitBegun();
    // The window dies while its batch is held in the gate: the batch finishes on the wire, yet
    // neither callback fires, and its queued write is dropped.
    delete window;
    engine->run<int32_t>(&other, readWord(0x0102), [&](int32_t) { otherDelivered = true; });
    gate.open.set_value();

    ASSERT_TRUE(waitFor([&] { return otherDelivered; }));
    settle();
    EXPECT_FALSE(windowDelivered);
    // The running batch went out whole; the dropped write never did.
    const Bytes wire = joined({readFrame(0x0100), readFrame(0x0101), readFrame(0x0102)});
    // Asking one byte beyond the expected frames lets any extra byte, such as the dropped write's
    // frame, spoil the equality.
    EXPECT_EQ(logOnceReceived(sim, wire.size() + 1), wire);
}

enum class Ending { Close, Destroy };

// Lets gtest print the parameter as a word.
void PrintTo(Ending e, std::ostream* os) {
    *os << (e == Ending::Close ? "close" : "destroy");
}

class EngineEnding : public Engine, public testing::WithParamInterface<Ending> {};

// The running transaction finishes its bytes and its result still arrives;
// the waiting ones never run and their callbacks never fire; the port is
// closed, so it opens again.
TEST_P(EngineEnding, FinishesTheRunningTransactionAndDropsTheRest) {
    QObject window;
    Gate gate;
    int32_t first = 0;
    int later = 0;
    // One read held in the gate, then three writes queued behind it that should never run.
    engine->run<int32_t>(&window, gate.then(readWord(0x0105)), [&](int32_t r) { first = r; });
    for (uint16_t i = 0; i < 3; ++i)
        engine->run<int32_t>(&window, writeWord(0x0300 + i, 1), [&](int32_t) { ++later; });
    gate.awaitBegun();
    // Opens the gate after 30 ms from another thread, since close or destruction waits for the
    // running transaction.
    std::thread opener = gate.openLater(30ms);
    if (GetParam() == Ending::Close) {
        engine->close();
        EXPECT_EQ(engine->run<int32_t>(&window, readWord(0x0100), [&](int32_t) { ++later; }),
                  Admission::Closed);
    }
    engine.reset();
    opener.join();

    EXPECT_TRUE(waitFor([&] { return first != 0; }));
    settle();
    // The held read of 0x0105 still delivers 505 after the engine is gone.
    EXPECT_EQ(first, 505);
    EXPECT_EQ(later, 0);
    // Six bytes asked, one five-byte frame expected: only the held read was sent.
    EXPECT_EQ(logOnceReceived(sim, 6), readFrame(0x0105));
    // A fresh open of the same device succeeds only because the engine closed it.
    const int32_t again = kestro_init(sim.path().c_str(), 115200);
    EXPECT_GE(again, 1);
    kestro_close(again);
}

INSTANTIATE_TEST_SUITE_P(Line, EngineEnding, testing::Values(Ending::Close, Ending::Destroy),
                         [](const testing::TestParamInfo<Ending>& info) {
                             // The test names end in Close or Destroy.
                             return info.param == Ending::Close ? "Close" : "Destroy";
                         });

// The engine was made with a bound of 4 per client.
TEST_F(Engine, FloodingClientIsRefusedAndTheWindowsBatchStillRuns) {
    QObject window, connection;
    Gate gate;
    // The window's gated read holds the line while client 7 floods.
    engine->run<int32_t>(&window, gate.then(readWord(0x0100)), [](int32_t) {});
    gate.awaitBegun();
    std::vector<Admission> admitted;
    int clientDone = 0;
    for (uint16_t i = 0; i < 20; ++i)
        admitted.push_back(engine->client<int32_t>(7, &connection, writeWord(0x0400 + i, i),
                                                   [&](int32_t r) { clientDone += r == 0; }));
    std::vector<int32_t> values;
    EXPECT_EQ(engine->tick<int32_t>(&window, {readWord(0x0101), readWord(0x0102)},
                                    [&](std::vector<int32_t> v) { values = std::move(v); }),
              Admission::Queued);
    // Only four of client 7's twenty requests are waiting; the rest were refused when asked.
    EXPECT_EQ(engine->waiting(7), 4u);
    // Another client has a bound of its own.
    EXPECT_EQ(engine->client<int32_t>(8, &connection, readWord(0x0103), [](int32_t) {}),
              Admission::Queued);
    gate.open.set_value();

    std::vector<Admission> expected(4, Admission::Queued);
    // Four Queued followed by sixteen Refused.
    expected.resize(20, Admission::Refused);
    EXPECT_EQ(admitted, expected);
    ASSERT_TRUE(waitFor([&] { return clientDone == 4 && values.size() == 2; }));
    EXPECT_EQ(values, (std::vector<int32_t>{501, 502}));
    // The window's batch waited for one of the client's writes, not for all.
    const Bytes wire = joined({readFrame(0x0100), writeFrame(0x0400, 0), readFrame(0x0101),
                               readFrame(0x0102), writeFrame(0x0401, 1), writeFrame(0x0402, 2),
                               writeFrame(0x0403, 3), readFrame(0x0103)});
    // Client 8's read comes last, after client 7's four writes.
    EXPECT_EQ(logOnceReceived(sim, wire.size() + 1), wire);
}

} // namespace
