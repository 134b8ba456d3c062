// The engine's queue and thread without Qt: the order jobs run in, skipped
// ticks, bounded clients, cancelling and closing; and, through libkestro.so
// against the simulator, that transactions reach the wire whole and in order.

#include "comm/kestro.h"
#include "line/jobqueue.h"
#include "line/linerunner.h"
#include "sim/ptysim.h"
#include "tests/comm/simready.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using line::Admission;
using line::ClientId;
using line::Job;
using line::JobQueue;
using line::kMonitor;

namespace {

// A job that appends its name to ran when it runs.
Job named(std::string& ran, char name, ClientId client = kMonitor, line::Key key = 0,
          bool tick = false) {
    Job job;
    job.client = client;
    job.key = key;
    job.tick = tick;
    job.run = [&ran, name](int32_t) { ran += name; };
    return job;
}

// Takes and runs every waiting job of the monitor and clients 1 and 2.
void drain(JobQueue& queue) {
    while (queue.waiting(kMonitor) > 0 || queue.waiting(1) > 0 || queue.waiting(2) > 0) {
        std::optional<Job> job = queue.take();
        job->run(0);
        queue.finished(*job);
    }
}

struct OrderCase {
    const char* name;
    std::vector<std::pair<ClientId, char>> asked; // in this order
    std::string ran;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class TakeOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(TakeOrder, MonitorInOrderAndClientsAtMostEveryOtherTurn) {
    JobQueue queue(16);
    std::string ran;
    for (const auto& [client, name] : GetParam().asked)
        ASSERT_EQ(queue.push(named(ran, name, client)), Admission::Queued);
    drain(queue);
    EXPECT_EQ(ran, GetParam().ran);
}

INSTANTIATE_TEST_SUITE_P(
    Line, TakeOrder,
    testing::Values(OrderCase{"MonitorAlone", {{0, 'a'}, {0, 'b'}, {0, 'c'}}, "abc"},
                    OrderCase{"ClientAlone", {{1, 'x'}, {1, 'y'}}, "xy"},
                    OrderCase{"ClientBetweenMonitorJobs", {{0, 'a'}, {1, 'x'}, {0, 'b'}}, "axb"},
                    OrderCase{"ClientAskedLaterWaits", {{0, 'a'}, {0, 'b'}, {1, 'x'}}, "abx"},
                    OrderCase{"FloodingClientAlternates",
                              {{1, 'x'}, {1, 'y'}, {1, 'z'}, {0, 'a'}, {0, 'b'}},
                              "xaybz"},
                    OrderCase{
                        "TwoClientsByArrival", {{1, 'x'}, {2, 'p'}, {1, 'y'}, {0, 'a'}}, "xapy"}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(JobQueue, TickIsSkippedAndCountedWhileItsKeysPreviousTickWaitsOrRuns) {
    JobQueue queue;
    std::string ran;
    const line::Key a = 1, b = 2;
    EXPECT_EQ(queue.push(named(ran, 'a', kMonitor, a, true)), Admission::Queued);
    EXPECT_EQ(queue.push(named(ran, 'A', kMonitor, a, true)), Admission::Skipped);
    EXPECT_EQ(queue.push(named(ran, 'b', kMonitor, b, true)), Admission::Queued);
    // Work of the key that is no tick is never skipped.
    EXPECT_EQ(queue.push(named(ran, 's', kMonitor, a, false)), Admission::Queued);
    EXPECT_EQ(queue.skippedTicks(a), 1u);
    EXPECT_EQ(queue.skippedTicks(b), 0u);

    std::optional<Job> running = queue.take(); // a's tick, running
    EXPECT_EQ(queue.push(named(ran, 'A', kMonitor, a, true)), Admission::Skipped);
    running->run(0);
    queue.finished(*running);
    EXPECT_EQ(queue.push(named(ran, 'c', kMonitor, a, true)), Admission::Queued);
    EXPECT_EQ(queue.skippedTicks(a), 2u);

    // A cancelled tick no longer holds the next one back.
    EXPECT_EQ(queue.cancel(a), 2u); // 's' and 'c'
    EXPECT_EQ(queue.push(named(ran, 'd', kMonitor, a, true)), Admission::Queued);
    drain(queue);
    EXPECT_EQ(ran, "abd");
    queue.forget(a);
    EXPECT_EQ(queue.skippedTicks(a), 0u);
}

// Idle is what a caller waits for before it looks at the wire: a job taken
// but not finished still counts, as does a client's waiting job.
TEST(JobQueue, IdleOnlyWhenNothingWaitsOrRuns) {
    JobQueue queue;
    std::string ran;
    EXPECT_TRUE(queue.idle());
    queue.push(named(ran, 'a'));
    queue.push(named(ran, 'c', 7));
    EXPECT_FALSE(queue.idle());
    std::optional<Job> a = queue.take();
    std::optional<Job> c = queue.take();
    EXPECT_FALSE(queue.idle()) << "two jobs still running";
    queue.finished(*a);
    EXPECT_FALSE(queue.idle()) << "one job still running";
    queue.finished(*c);
    EXPECT_TRUE(queue.idle());
}

TEST(JobQueue, ClientOverItsBoundIsRefusedAtOnceAndOthersGoOn) {
    JobQueue queue(2);
    std::string ran;
    EXPECT_EQ(queue.push(named(ran, 'x', 1)), Admission::Queued);
    EXPECT_EQ(queue.push(named(ran, 'y', 1)), Admission::Queued);
    EXPECT_EQ(queue.push(named(ran, 'z', 1)), Admission::Refused);
    EXPECT_EQ(queue.push(named(ran, 'p', 2)), Admission::Queued);
    for (char c : std::string("abcdef"))
        EXPECT_EQ(queue.push(named(ran, c, kMonitor)), Admission::Queued);
    EXPECT_EQ(queue.waiting(1), 2u);

    std::optional<Job> first = queue.take();
    first->run(0);
    queue.finished(*first);
    EXPECT_EQ(queue.push(named(ran, 'w', 1)), Admission::Queued);
    EXPECT_EQ(queue.push(named(ran, 'v', 1)), Admission::Refused);
    drain(queue);
    EXPECT_EQ(ran, "xaybpcdefw");
}

TEST(JobQueue, CancelDropsOnlyItsKeyAndCloseDropsEverything) {
    JobQueue queue;
    std::string ran;
    auto sentinel = std::make_shared<int>(0);
    Job kept = named(ran, 'k', kMonitor, 2);
    Job dropped = named(ran, 'd', 1, 1);
    dropped.run = [&ran, sentinel](int32_t) { ran += 'd'; };
    queue.push(std::move(dropped));
    queue.push(std::move(kept));
    queue.push(named(ran, 'e', kMonitor, 1));
    EXPECT_EQ(sentinel.use_count(), 2);
    EXPECT_EQ(queue.cancel(1), 2u);
    EXPECT_EQ(sentinel.use_count(), 1); // the dropped job is gone, captures and all
    EXPECT_EQ(queue.waiting(1), 0u);

    auto closing = std::make_shared<int>(0);
    Job late;
    late.run = [closing](int32_t) {};
    queue.push(std::move(late));
    queue.close();
    EXPECT_EQ(closing.use_count(), 1);
    EXPECT_FALSE(queue.take().has_value());
    EXPECT_EQ(queue.push(named(ran, 'n')), Admission::Closed);
    EXPECT_EQ(ran, "");
}

// Waits until count reaches n jobs, at most 10 s. Closing drops what waits,
// so a test that wants everything run must see it done first.
bool awaitCount(const std::atomic<int>& count, int n) {
    for (int i = 0; i < 10000 && count.load() < n; ++i)
        std::this_thread::sleep_for(1ms);
    return count.load() == n;
}

// Fake port functions that note what happened, on which thread.
struct PortLog {
    std::mutex mutex;
    std::vector<std::string> events;
    std::thread::id thread;
    int32_t nextHandle = 1;
    void note(const std::string& e) {
        std::lock_guard lock(mutex);
        events.push_back(e);
        thread = std::this_thread::get_id();
    }
    line::Port port() {
        return {[this] {
                    note("open");
                    return nextHandle++;
                },
                [this](int32_t h) { note("close " + std::to_string(h)); }};
    }
};

TEST(LineRunner, ConcurrentAskersGetOneJobAtATimeEachInTheirOrder) {
    PortLog log;
    constexpr int kAskers = 4, kJobs = 300;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::pair<int, int>> ran; // written on the runner's thread only
    std::atomic<std::thread::id> runnerThread{};
    std::atomic<int> completed{0};
    {
        line::LineRunner runner(log.port(), kJobs);
        EXPECT_EQ(runner.openResult(), 1);
        std::vector<std::thread> askers;
        for (int a = 0; a < kAskers; ++a) {
            askers.emplace_back([&, a] {
                for (int i = 0; i < kJobs; ++i) {
                    Job job;
                    job.client = a % 2 == 0 ? kMonitor : a; // two of them are clients
                    job.run = [&, a, i](int32_t handle) {
                        if (running.fetch_add(1) != 0 || handle != 1)
                            overlapped = true;
                        runnerThread = std::this_thread::get_id();
                        ran.emplace_back(a, i);
                        running.fetch_sub(1);
                        ++completed;
                    };
                    EXPECT_EQ(runner.submit(std::move(job)), Admission::Queued);
                }
            });
        }
        for (std::thread& t : askers)
            t.join();
        EXPECT_TRUE(awaitCount(completed, kAskers * kJobs));
    }
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kAskers * kJobs));
    std::vector<int> next(kAskers, 0);
    for (const auto& [a, i] : ran)
        ASSERT_EQ(i, next[a]++) << "asker " << a;
    EXPECT_NE(runnerThread.load(), std::this_thread::get_id());
    EXPECT_EQ(log.events, (std::vector<std::string>{"open", "close 1"}));
    EXPECT_EQ(log.thread, runnerThread.load());
}

enum class Ending { Close, Destroy };

void PrintTo(Ending e, std::ostream* os) {
    *os << (e == Ending::Close ? "close" : "destroy");
}

class RunnerEnding : public testing::TestWithParam<Ending> {};

// The running job finishes; the waiting ones never run and let go of what
// they hold; the port is closed on the runner's thread after the last job.
TEST_P(RunnerEnding, FinishesTheRunningJobAndDropsTheRest) {
    PortLog log;
    auto runner = std::make_unique<line::LineRunner>(log.port());
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    Job first;
    first.run = [&](int32_t) {
        log.note("first begins");
        started.set_value();
        released.wait();
        std::this_thread::sleep_for(20ms); // still busy when close() is waiting
        log.note("first ends");
    };
    runner->submit(std::move(first));
    auto held = std::make_shared<int>(0);
    for (int i = 0; i < 3; ++i) {
        Job later;
        later.run = [&log, held](int32_t) { log.note("later"); };
        runner->submit(std::move(later));
    }
    started.get_future().wait();
    std::thread releaser([&] {
        std::this_thread::sleep_for(30ms);
        release.set_value();
    });
    if (GetParam() == Ending::Close) {
        runner->close();
        EXPECT_EQ(runner->submit(Job{}), Admission::Closed);
        runner->close(); // twice is harmless
    }
    runner.reset();
    releaser.join();
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"open", "first begins", "first ends", "close 1"}));
    EXPECT_EQ(held.use_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Line, RunnerEnding, testing::Values(Ending::Close, Ending::Destroy),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return info.param == Ending::Close ? "Close" : "Destroy";
                         });

TEST(LineRunner, ReopenClosesThePortAndOpensItAgainInItsTurn) {
    PortLog log;
    std::vector<int32_t> handles;
    {
        line::LineRunner runner(log.port());
        for (bool reopen : {false, true, false}) {
            Job job;
            job.reopen = reopen;
            job.run = [&handles](int32_t h) { handles.push_back(h); };
            runner.submit(std::move(job));
        }
        std::promise<void> done;
        Job marker;
        marker.run = [&done](int32_t) { done.set_value(); };
        runner.submit(std::move(marker));
        done.get_future().wait();
    }
    EXPECT_EQ(handles, (std::vector<int32_t>{1, 2, 2}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"open", "close 1", "open", "close 2"}));
}

// Frames of the reads and writes the tests send.
std::vector<uint8_t> readFrame(uint16_t address) {
    return {0x01, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0x00, 0x00};
}

// Two askers, the monitor reading and a client writing, over libkestro.so:
// the simulator receives whole frames, one transaction after the other, in
// the order the runner ran them, and the monitor's in the order it asked.
TEST(LineRunner, TransactionsReachTheWireWholeAndInOrder) {
    ctrlsim::PtySimulator sim;
    ASSERT_TRUE(waitUntilServing(sim));
    constexpr int kReads = 12, kWrites = 12;
    sim.withController([](ctrlsim::Controller& c) {
        for (int i = 0; i < kReads; ++i)
            c.setWord(static_cast<uint16_t>(0x0100 + i), static_cast<uint16_t>(1000 + i));
    });
    const std::string path = sim.path();
    std::vector<std::vector<uint8_t>> frames; // in the order they ran
    std::vector<int32_t> readValues;
    std::atomic<int> failures{0};
    std::atomic<int> completed{0};
    std::vector<uint8_t> expected;
    {
        line::LineRunner runner(
            {[&] { return kestro_init(path.c_str(), 115200); }, [](int32_t h) { kestro_close(h); }},
            kWrites);
        ASSERT_GE(runner.openResult(), 1);
        std::thread writer([&] {
            for (int i = 0; i < kWrites; ++i) {
                Job job;
                job.client = 1;
                job.run = [&, i](int32_t h) {
                    const uint16_t address = static_cast<uint16_t>(0x0200 + i);
                    if (kestro_int_write(h, address, i) != KESTRO_OK)
                        ++failures;
                    frames.push_back({0x0C, 0x00, 0x08, 0x11, static_cast<uint8_t>(address >> 8),
                                      static_cast<uint8_t>(address), 0x00, static_cast<uint8_t>(i),
                                      0x09, 0xFA});
                    ++completed;
                };
                EXPECT_EQ(runner.submit(std::move(job)), Admission::Queued);
            }
        });
        for (int i = 0; i < kReads; ++i) {
            Job job;
            job.run = [&, i](int32_t h) {
                const uint16_t address = static_cast<uint16_t>(0x0100 + i);
                int32_t value = 0;
                if (kestro_int_read(h, address, &value) != KESTRO_OK)
                    ++failures;
                readValues.push_back(value);
                frames.push_back(readFrame(address));
                ++completed;
            };
            runner.submit(std::move(job));
        }
        writer.join();
        EXPECT_TRUE(awaitCount(completed, kReads + kWrites));
    }
    EXPECT_EQ(failures, 0);
    for (const auto& f : frames)
        expected.insert(expected.end(), f.begin(), f.end());
    EXPECT_EQ(logOnceReceived(sim, expected.size()), expected);
    ASSERT_EQ(readValues.size(), static_cast<std::size_t>(kReads));
    for (int i = 0; i < kReads; ++i)
        EXPECT_EQ(readValues[i], 1000 + i);
    sim.withController([](ctrlsim::Controller& c) {
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(c.word(static_cast<uint16_t>(0x0200 + i)), i);
    });
    // Closed on the way out: the port opens again.
    const int32_t again = kestro_init(path.c_str(), 115200);
    EXPECT_GE(again, 1);
    kestro_close(again);
}

} // namespace
