// The requests of zorl serve on a monitor's socket, in this process: an
// engine on the simulator with a window's ticks, served with the tool's own
// request handling. A long request takes turns with the ticks.

#include "cli/requests.h"
#include "comm/kestro.h"
#include "line/localsocket.h"
#include "sim/layout.h"
#include "sim/ptysim.h"
#include "tests/comm/simready.h"
#include "tests/waitfor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Sets XDG_RUNTIME_DIR to a fresh temporary directory before the server is made, so each run
// starts from an empty runtime directory; the recording's output file goes into the same
// directory.
TEST(SocketRequests, ARecordingLetsTheMonitorsTicksRunBetweenItsSteps) {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    ctrlsim::PtySimulator sim;
    ASSERT_TRUE(waitUntilServing(sim));
    // Loads the demo layout into the simulated controller before the engine opens the device, so
    // the recorded channel names have something behind them.
    sim.withController(
        [](ctrlsim::Controller& c) { ctrlsim::Layout::load(DEMO_DIR "/ctrlsim.layout").apply(c); });
    const QString device = QString::fromStdString(sim.path());
    line::LineEngine engine(device.toLocal8Bit(), 115200);
    // An open result below 1 counts as failure here, the same test the serve fixture makes.
    ASSERT_GE(engine.openResult(), 1);
    Cli::Globals globals;
    globals.port = device;
    Cli::useProject(globals, DEMO_DIR "/project");
    // The server gets the same request handling that the tool builds from its globals, so the
    // record request below runs the tool's own code.
    line::LineServer server(engine, device, Cli::socketRequests(globals));
    ASSERT_TRUE(server.listening()) << server.errorText().toStdString();

    // A display window's tick of one read every 20 ms.
    QObject window;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &window, [&] {
        // Each transaction is a callable on the device handle; any failed read yields -1, which
        // can never equal the value the tick counts.
        std::vector<line::Transaction<int32_t>> reads{[](int32_t h) {
            int32_t v = 0;
            return kestro_int_read(h, 0x0400, &v) == KESTRO_OK ? v : -1;
        }};
        // The window object is passed as the tick's owner; a tick is counted only when the single
        // read returns 16384, so failed or wrong reads are not counted.
        engine.tick<int32_t>(&window, reads, [&](std::vector<int32_t> v) {
            if (v.front() == 16384)
                ++ticks;
        });
    });
    ticker.start(20);

    const int fd = line::connectSocket(server.path());
    ASSERT_GE(fd, 0);
    const QString out = runtime.filePath("step.gda");
    // One compact JSON object ending in a newline makes a request; the channels and trigger name
    // variables from the demo project.
    const QByteArray request = QJsonDocument(QJsonObject{{"id", 1},
                                                         {"op", "record"},
                                                         {"channels", "n_soll,n_ist"},
                                                         {"trigger", "n_soll"},
                                                         {"timebase", 4},
                                                         {"out", out}})
                                   .toJson(QJsonDocument::Compact) +
                               '\n';
    // The whole request must go out in one send, since the reply is awaited only once.
    ASSERT_EQ(::send(fd, request.constData(), static_cast<size_t>(request.size()), 0),
              request.size());
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    // Non-blocking receives are appended until the reply ends in a newline, which marks a complete
    // reply; the wait gives up after 20000.
    ASSERT_TRUE(waitFor(
        [&] {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                reply.append(buffer, n);
            return reply.endsWith('\n');
        },
        20000));
    const qint64 took = clock.elapsed();
    ::close(fd);
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    EXPECT_EQ(o["ok"], true) << reply.toStdString();
    EXPECT_EQ(o["samples"], 200);
    // The ticks went on while the recording waited for its samples.
    EXPECT_GE(ticks, (took - 200) / 20 / 2) << "ticks " << ticks << " in " << took << " ms";
    // The recording must take at least 400 ms for the tick count above to mean anything.
    EXPECT_GE(took, 400);
}

} // namespace
