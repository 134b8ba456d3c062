// The engine served on a local socket, against the simulator: the socket's
// place and rights, requests of two clients taking turns with the monitor's
// ticks, and clients that flood, send rubbish, go away or are not ours.

#include "comm/kestro.h"
#include "line/lineserver.h"
#include "line/localsocket.h"
#include "sim/ptysim.h"
#include "tests/comm/simready.h"
#include "tests/waitfor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A raw client of the socket; its replies are read while the event loop turns.
class Client {
  public:
    explicit Client(const QString& path) : fd_(line::connectSocket(path)) {}
    ~Client() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    void send(const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.constData() + done,
                                     static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            done += n;
        }
    }
    // The next reply line, or an empty object when none comes in time (or
    // the server hung up: then ended() holds).
    QJsonObject reply(int ms = 5000) {
        QByteArray line;
        const bool got = waitFor(
            [&] {
                pump();
                const qsizetype end = buffer_.indexOf('\n');
                if (end < 0)
                    return ended_;
                line = buffer_.left(end);
                buffer_.remove(0, end + 1);
                return true;
            },
            ms);
        return got ? QJsonDocument::fromJson(line).object() : QJsonObject();
    }
    QJsonObject ask(const QByteArray& request) {
        send(request + '\n');
        return reply();
    }
    bool ended() {
        pump();
        return ended_;
    }

  private:
    int fd_;
    QByteArray buffer_;
    bool ended_ = false;

    void pump() {
        char chunk[65536];
        while (true) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0)
                ended_ = true;
            if (n <= 0)
                return;
            buffer_.append(chunk, n);
        }
    }
};

// Counts transactions that run at the same moment: never more than one.
std::atomic<int> running{0};
std::atomic<bool> overlapped{false};
template <class F> auto alone(F f) {
    if (running.fetch_add(1) != 0)
        overlapped = true;
    auto result = f();
    running.fetch_sub(1);
    return result;
}

// A small handler: read and write words, each one transaction.
line::RequestHandler wordHandler(line::ClientLine& line) {
    return [&line](const QJsonObject& request) -> line::RequestResult {
        const auto address = static_cast<uint16_t>(request["addr"].toInt());
        int32_t value = 0;
        int32_t result = KESTRO_OK;
        const bool ran = line.run([&](int32_t h) {
            result = alone([&] {
                if (request["op"] == "write")
                    return kestro_int_write(h, address, request["value"].toInt());
                return kestro_int_read(h, address, &value);
            });
        });
        if (!ran || result != KESTRO_OK)
            return line::RequestError{1, QStringLiteral("no reply")};
        return QJsonObject{{"value", value}};
    };
}

class Server : public testing::Test {
  protected:
    QTemporaryDir runtime;
    ctrlsim::PtySimulator sim;
    std::unique_ptr<line::LineEngine> engine;
    std::unique_ptr<line::LineServer> server;
    QObject window; // the monitor's own ticks come for it
    int ticks = 0;
    QTimer ticker;

    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        ASSERT_TRUE(waitUntilServing(sim));
        sim.withController([](ctrlsim::Controller& c) {
            for (uint16_t i = 0; i < 4; ++i)
                c.setWord(0x0100 + i, 500 + i);
        });
        engine = std::make_unique<line::LineEngine>(QByteArray::fromStdString(sim.path()), 115200);
        ASSERT_GE(engine->openResult(), 1);
    }

    void serve() {
        server = std::make_unique<line::LineServer>(*engine, QString::fromStdString(sim.path()),
                                                    wordHandler);
        ASSERT_TRUE(server->listening()) << server->errorText().toStdString();
    }

    // A display window's poll: a tick of two reads every 20 ms.
    void startTicks() {
        QObject::connect(&ticker, &QTimer::timeout, &window, [this] {
            std::vector<line::Transaction<int32_t>> reads;
            for (uint16_t a : {0x0100, 0x0101})
                reads.push_back([a](int32_t h) {
                    return alone([&] {
                        int32_t v = -1;
                        kestro_int_read(h, a, &v);
                        return v;
                    });
                });
            engine->tick<int32_t>(&window, reads, [this](std::vector<int32_t> v) {
                if (v == std::vector<int32_t>{500, 501})
                    ++ticks;
            });
        });
        ticker.start(20);
    }

    std::string path() const { return server->path().toStdString(); }
};

TEST_F(Server, SocketIsPrivateAndNamedAfterThePort) {
    serve();
    // com1 stands for the device that KESTRO_COM1 names, so both meet here.
    qputenv("KESTRO_COM1", QByteArray::fromStdString(sim.path()));
    EXPECT_EQ(line::socketPath("com1"), server->path());
    QString expected = QString::fromStdString(sim.path());
    expected.replace(u'/', u'_');
    EXPECT_EQ(server->path(), runtime.path() + "/zorl/" + expected + ".sock");
    struct stat st {};
    ASSERT_EQ(::stat(qPrintable(runtime.path() + "/zorl"), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A live socket is never taken over; the first server goes on serving.
    line::LineServer second(*engine, QString::fromStdString(sim.path()), wordHandler);
    EXPECT_FALSE(second.listening());
    EXPECT_NE(second.errorText().indexOf("another program serves this port"), -1);
    Client c(server->path());
    EXPECT_EQ(c.ask(R"({"id":1,"op":"read","addr":256})")["value"], 500);

    // Gone with the server.
    const std::string socket = path();
    server.reset();
    EXPECT_NE(::stat(socket.c_str(), &st), 0);
}

TEST_F(Server, StaleSocketIsReplacedAndAFolderOpenToOthersRefused) {
    // A socket left behind by a monitor that ended: nobody listens there.
    const QString folder = runtime.path() + "/zorl";
    ASSERT_EQ(::mkdir(qPrintable(folder), 0700), 0);
    {
        line::LineServer first(*engine, QString::fromStdString(sim.path()), wordHandler);
        ASSERT_TRUE(first.listening());
        // Keep the file of the socket, as a monitor that crashed leaves it.
        ASSERT_EQ(::link(qPrintable(first.path()), qPrintable(folder + "/kept")), 0);
    }
    const QString stale = line::socketPath(QString::fromStdString(sim.path()));
    ASSERT_EQ(::rename(qPrintable(folder + "/kept"), qPrintable(stale)), 0);
    serve();
    Client c(server->path());
    EXPECT_EQ(c.ask(R"({"id":1,"op":"read","addr":257})")["value"], 501);
    server.reset();

    ASSERT_EQ(::chmod(qPrintable(folder), 0755), 0);
    line::LineServer open(*engine, QString::fromStdString(sim.path()), wordHandler);
    EXPECT_FALSE(open.listening());
    EXPECT_EQ(open.errorText(), folder + ": others have rights on the folder");
    EXPECT_EQ(line::connectSocket(stale), -1);
}

TEST_F(Server, TwoClientsTakeTurnsWithTheMonitorsTicks) {
    serve();
    startTicks();
    Client a(server->path()), b(server->path());
    ASSERT_TRUE(a.connected() && b.connected());
    // Both send all their requests at once; each gets its replies in order.
    QByteArray burstA, burstB;
    for (int i = 0; i < 10; ++i) {
        burstA += QStringLiteral(R"({"id":%1,"op":"write","addr":1024,"value":%1})"
                                 "\n")
                      .arg(i)
                      .toUtf8();
        burstB += QStringLiteral(R"({"id":%1,"op":"read","addr":258})"
                                 "\n")
                      .arg(i)
                      .toUtf8();
    }
    a.send(burstA);
    b.send(burstB);
    for (int i = 0; i < 10; ++i) {
        const QJsonObject ra = a.reply(), rb = b.reply();
        EXPECT_EQ(ra["id"], i);
        EXPECT_EQ(ra["ok"], true);
        EXPECT_EQ(rb["id"], i);
        EXPECT_EQ(rb["value"], 502);
    }
    EXPECT_EQ(a.ask(R"({"id":"x","op":"read","addr":1024})")["value"], 9);
    const int before = ticks;
    EXPECT_TRUE(waitFor([&] { return ticks > before + 3; }));
    EXPECT_FALSE(overlapped);
}

TEST_F(Server, FloodAndRubbishGetErrorRepliesWhileTheMonitorGoesOn) {
    sim.setLineBaud(115200);
    serve();
    startTicks();
    Client flood(server->path()), other(server->path());
    // Rubbish, and a line beyond 64 kB, each get a reply of their own.
    EXPECT_EQ(flood.ask("not json")["ok"], false);
    const QJsonObject tooLong = flood.ask(QByteArray(70 * 1024, 'x'));
    EXPECT_EQ(tooLong["error"], "zorl: a request line is at most 65536 bytes");
    EXPECT_EQ(flood.ask(QByteArray("\xff\xfe{\0}", 5))["ok"], false);

    // Thousands of requests at once: those beyond the bound are refused at
    // once, and the rest answered; the monitor ticks on, the other client is
    // served.
    QByteArray burst;
    for (int i = 0; i < 3000; ++i)
        burst += QStringLiteral(R"({"id":%1,"op":"read","addr":259})"
                                "\n")
                     .arg(i)
                     .toUtf8();
    std::thread sender([&] { flood.send(burst); });
    const int before = ticks;
    EXPECT_EQ(other.ask(R"({"id":7,"op":"read","addr":256})")["value"], 500);
    sender.join();
    int answered = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        const QJsonObject r = flood.reply();
        ASSERT_FALSE(r.isEmpty()) << i;
        // Answered is a reply from the handler, whatever the line did.
        if (r["error"].toString().startsWith("zorl: too many requests waiting"))
            ++refused;
        else
            ++answered;
    }
    EXPECT_EQ(answered + refused, 3000);
    EXPECT_GE(answered, 16);
    EXPECT_GT(refused, 0);
    EXPECT_GT(ticks, before);
    EXPECT_FALSE(overlapped);
}

TEST_F(Server, ClientsThatGoAwayLeaveTheServerWorking) {
    serve();
    {
        Client gone(server->path());
        QByteArray burst;
        for (int i = 0; i < 16; ++i)
            burst += R"({"op":"read","addr":256})"
                     "\n";
        gone.send(burst);
        ASSERT_TRUE(waitFor([&] { return server->clients() == 1; }));
    }
    EXPECT_TRUE(waitFor([&] { return server->clients() == 0; }));
    Client next(server->path());
    EXPECT_EQ(next.ask(R"({"op":"read","addr":256})")["value"], 500);

    // Ending the server with a client waiting neither hangs nor crashes.
    next.send(R"({"op":"read","addr":256})"
              "\n");
    server.reset();
    EXPECT_TRUE(waitFor([&] { return next.ended(); }));
}

TEST_F(Server, APeerOfAnotherUserIsDropped) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    serve();
    // Open the way in, so that only the peer check stands between.
    ASSERT_EQ(::chmod(qPrintable(runtime.path()), 0755), 0);
    ASSERT_EQ(::chmod(qPrintable(runtime.path() + "/zorl"), 0755), 0);
    ASSERT_EQ(::chmod(server->path().toLocal8Bit().constData(), 0666), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray p = server->path().toLocal8Bit();
        std::memcpy(address.sun_path, p.constData(), static_cast<size_t>(p.size()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        const char request[] = "{\"op\":\"read\",\"addr\":256}\n";
        if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) < 0)
            ::_exit(0);
        char reply[256];
        // Dropped: the end of the stream (or a reset), never a reply.
        ::_exit(::recv(fd, reply, sizeof reply, 0) > 0 ? 1 : 0);
    }
    int status = -1;
    ASSERT_TRUE(waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(server->clients(), 0);
}

} // namespace
