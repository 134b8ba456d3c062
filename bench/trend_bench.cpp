// The trend windows' costs, against baselines taken in the same run:
// - the redraw of 16 curves of 1 million samples each (decimated to the
//   plot's width and drawn in 4 charts, offscreen) against the redraw of 16
//   curves of 2,000 samples: target at most 2x;
// - appending one tick's samples of 16 variables against the wire time of
//   its 16 reads at 115200 baud: target under 5%;
// - memory per stored sample: target at most 16 bytes;
// - reading back a CSV log of 2 million rows of 4 variables, against reading
//   its bytes alone (for information: the window reads logs in the
//   background), and filling the window's history from it;
// - "fastest": the sample rate a trend window reaches on a line engine over
//   a pty at emulated 115200 baud, with 1, 4 and 16 variables, against the
//   wire limit of its reads, computed from the bytes on the wire: at step 1
//   each byte goes out and its echo comes back before the next, 2 x 11 bits
//   a byte; target at least 90 %. Then the same with block transfer (step
//   100), where the echoes overlap the requests: its limit, 11 bits a byte,
//   is reported. A pty has a round trip of its own on every byte, which no
//   software on either end can take off: the same reads over the same pty
//   with no line time measure it, and the wire time plus that round trip is
//   reported beside the wire limit as what a pty allows.
//
//   trend_bench [redraws]

#include "bench/benchclock.h"
#include "comm/kestro.h"
#include "common/scripteddialogs.h"
#include "graphs/chart.h"
#include "line/lineengine.h"
#include "sim/controller.h"
#include "sim/ptysim.h"
#include "tests/engineshell.h"
#include "tests/testshell.h"
#include "trend/trendlog.h"
#include "trend/trendstore.h"
#include "trend/ttrendform.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using bench::median;
using bench::threadCpuUs;
using bench::wallUs;

constexpr int kVariables = 16;
// A word read: 5 bytes out and 5 echoed back, 11 bits each, at 115200 baud.
constexpr double kReadWireUs = 5 * 2 * 11 / 115200.0 * 1e6;

// The same picture whatever the length: each variable runs through k + 1
// periods over the whole history, with a little noise on every sample, so
// that the two redraws differ in the history's length alone.
TrendStore filled(size_t rows) {
    TrendStore s(kVariables, rows * kVariables + TrendStore::kChunkRows * kVariables);
    std::vector<double> v(kVariables);
    const double step = 2 * M_PI / static_cast<double>(rows);
    for (size_t i = 0; i < rows; ++i) {
        for (int k = 0; k < kVariables; ++k)
            v[k] = std::sin(i * step * (k + 1)) * 1000 + (i * 7919 + k) % 97;
        s.append(i * 0.1, v);
    }
    return s;
}

// Decimates every curve over the whole history and draws the charts.
double redraw(const TrendStore& s, const std::vector<Chart*>& charts, QApplication& app) {
    const double w0 = wallUs();
    for (int k = 0; k < 4; ++k) {
        Chart* chart = charts[k];
        const int columns = std::max(50, chart->plotRect().width());
        for (int c = 0; c < 4; ++c) {
            QVector<double> x, y;
            s.decimate(k * 4 + c, s.firstTime(), s.lastTime(), columns, x, y);
            chart->setCurveData(c, x, y);
            chart->setCurveActive(c, true);
        }
        double lo = 0, hi = 1;
        chart->valueExtent(lo, hi);
        chart->setValueRange(lo, hi);
        chart->replot();
    }
    app.processEvents();
    return wallUs() - w0;
}

void logReadBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    const size_t rows = 2'000'000;
    {
        TrendLog::Writer w(path, {"n_ist", "n_soll", "i_ist_u", "temp"});
        const QDateTime t0 = QDateTime::currentDateTime();
        for (size_t i = 0; i < rows; ++i)
            w.append(i * 0.01, t0.addMSecs(static_cast<qint64>(i) * 10),
                     {QString::number(1500 + i % 7), QString::number((i * 31) % 3000 - 1500.0),
                      QString::number(std::sin(i * 1e-3), 'g', 7), QString::number(i % 65536)});
    }
    double w0 = wallUs();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const qsizetype size = file.readAll().size();
    const double bytesUs = wallUs() - w0;
    w0 = wallUs();
    const TrendLog::Log log = TrendLog::read(path);
    const double readUs = wallUs() - w0;
    w0 = wallUs();
    const int n = static_cast<int>(log.names.size());
    TrendStore history(n);
    for (size_t r = 0; r < log.seconds.size(); ++r)
        history.append(log.seconds[r], log.values[r]);
    const double fillUs = wallUs() - w0;
    std::printf("log read back: %zu rows, %.1f MB: %.0f ms (its bytes alone %.0f ms, ratio %.1f); "
                "filling the history %.0f ms\n",
                log.seconds.size(), size / 1e6, readUs / 1e3, bytesUs / 1e3, readUs / bytesUs,
                fillUs / 1e3);
}

// The same reads by the library alone, back to back on the UI thread: what
// the emulated line gives, its scheduling latencies included.
double bareRate(int variables, int baud) {
    ctrlsim::PtySimulator sim;
    sim.setLineBaud(baud);
    const int32_t handle = kestro_init(sim.path().c_str(), 115200);
    kestro_synchronisation(handle);
    int samples = 0;
    const double t0 = wallUs();
    while (wallUs() - t0 < 2e6) {
        for (int i = 0; i < variables; ++i) {
            int32_t raw = 0;
            kestro_int_read(handle, uint16_t(0x1000 + 2 * i), &raw);
        }
        ++samples;
    }
    const double rate = samples / ((wallUs() - t0) / 1e6);
    kestro_close(handle);
    return rate;
}

// The floor under all of it: a byte written to a bare pty and echoed at once
// by a thread on the other side, with neither the library nor the simulator.
// Median round trip in microseconds.
double ptyEchoUs() {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return 0;
    termios tio;
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    std::thread echo([master] {
        uint8_t b[64];
        for (;;) {
            const ssize_t n = ::read(master, b, sizeof b);
            if (n <= 0 || b[n - 1] == 0xFF)
                return;
            [[maybe_unused]] ssize_t w = ::write(master, b, static_cast<size_t>(n));
        }
    });
    std::vector<double> us;
    for (int i = 0; i < 3000; ++i) {
        uint8_t c = uint8_t(i % 255), r = 0;
        const double t0 = wallUs();
        [[maybe_unused]] ssize_t w = ::write(slave, &c, 1);
        pollfd p{slave, POLLIN, 0};
        while (::poll(&p, 1, 1000) == 1 && ::read(slave, &r, 1) != 1) {
        }
        us.push_back(wallUs() - t0);
    }
    const uint8_t end = 0xFF;
    [[maybe_unused]] ssize_t w = ::write(slave, &end, 1);
    echo.join();
    ::close(slave);
    ::close(master);
    return median(us);
}

void fastest(int variables, int step) {
    qputenv("KESTRO_STEP", QByteArray::number(step));
    const double bare = bareRate(variables, 115200);
    const double noLineTime = bareRate(variables, 0);
    ctrlsim::PtySimulator sim;
    sim.setLineBaud(115200);
    QTemporaryDir dir;
    line::LineEngine engine(QByteArray::fromStdString(sim.path()), 115200);
    if (engine.openResult() <= 0) {
        std::fprintf(stderr, "the simulator's port did not open\n");
        std::exit(1);
    }
    EngineShell shell(engine, dir.path() + "/");
    ScriptedDialogs dialogs;
    QWidget owner;
    Ttrendform w(shell, &owner);
    w.setWindowFolder(shell.project);
    w.show();
    for (int i = 0; i < variables; ++i)
        w.addVariable(QStringLiteral("0x%1").arg(0x1000 + 2 * i, 0, 16), "D");
    w.resolve();
    w.fastestButton()->setChecked(true);
    QTest::qWait(300);
    const std::size_t rows0 = w.store().rows();
    const std::size_t bytes0 = sim.log().size();
    const double t0 = wallUs();
    QTest::qWait(2000);
    const std::size_t rows1 = w.store().rows();
    const std::size_t bytes1 = sim.log().size();
    const double seconds = (wallUs() - t0) / 1e6;
    w.fastestButton()->setChecked(false);
    QTest::qWait(100);

    const double rate = double(rows1 - rows0) / seconds;
    const double bytesPerSample =
        double(bytes1 - bytes0) / double(std::max<std::size_t>(1, rows1 - rows0));
    const double bitsPerByte = step == 1 ? 2 * 11 : 11;
    const double limit = 115200 / (bytesPerSample * bitsPerByte);
    std::printf("  %2d variables, step %3d: %7.1f Hz; the library alone %7.1f Hz: %3.0f%%; wire "
                "limit %7.1f Hz (%.0f bytes a sample%s): %3.0f%%",
                variables, step, rate, bare, rate / bare * 100, limit, bytesPerSample,
                step == 1 ? "" : ", echoes overlapping", rate / limit * 100);
    if (step == 1)
        std::printf(" (target >= 90%%) %s", rate >= 0.9 * limit ? "met" : "NOT met");
    std::printf("\n");
    // What the pty allows: the wire time of a sample plus the time the same
    // reads take over the same pty with no line time.
    const double ptyLimit = 1 / (1 / limit + 1 / noLineTime);
    std::printf("     with no line time a sample takes %.0f us (%.1f us a byte: the pty's round "
                "trip and both ends' calls); wire time plus that: %7.1f Hz: %3.0f%%\n",
                1e6 / noLineTime, 1e6 / noLineTime / bytesPerSample, ptyLimit,
                rate / ptyLimit * 100);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The default 50 us of timer slack on every wake-up of the emulated
    // line would count against the window.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    QApplication app(argc, argv);
    const int redraws = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    std::vector<Chart*> charts;
    for (int k = 0; k < 4; ++k) {
        charts.push_back(new Chart(&window));
        layout->addWidget(charts.back());
    }
    window.resize(900, 800);
    window.show();
    app.processEvents();

    const TrendStore small = filled(2000);
    const TrendStore large = filled(1000000);
    std::vector<double> smallUs, largeUs;
    for (int i = 0; i < redraws; ++i) {
        smallUs.push_back(redraw(small, charts, app));
        largeUs.push_back(redraw(large, charts, app));
    }
    const double s = median(smallUs), l = median(largeUs);
    std::printf("trend_bench: redraw of 16 curves in 4 charts, %d redraws, medians\n", redraws);
    std::printf("  2,000 samples each: %8.0f us   1,000,000 samples each: %8.0f us\n", s, l);
    std::printf("  ratio: %.2f  (target <= 2) %s\n", l / s, l / s <= 2 ? "met" : "NOT met");

    // One tick: 16 values appended.
    TrendStore ticks(kVariables);
    std::vector<double> v(kVariables, 1.0);
    const int n = 200000;
    const double c0 = threadCpuUs();
    for (int i = 0; i < n; ++i) {
        v[i % kVariables] = i;
        ticks.append(i * 0.1, v);
    }
    const double perTick = (threadCpuUs() - c0) / n;
    const double wire = kVariables * kReadWireUs;
    std::printf("append of one tick of 16 values: %.3f us; wire time of its reads %.0f us: "
                "%.4f%% (target < 5%%) %s\n",
                perTick, wire, perTick / wire * 100, perTick / wire < 0.05 ? "met" : "NOT met");
    const double bytes = large.bytesPerSample();
    std::printf("memory per stored sample: %.2f bytes (target <= 16) %s\n", bytes,
                bytes <= 16 ? "met" : "NOT met");
    logReadBack();

    std::printf("fastest: a trend window's samples back to back on the line, 115200 baud\n");
    std::printf("  a bare pty's echo round trip, no library, no simulator: %.1f us (median); "
                "a byte's exchange on the wire: %.1f us\n",
                ptyEchoUs(), 2 * 11 / 115200.0 * 1e6);
    for (int variables : {1, 4, 16})
        fastest(variables, 1);
    fastest(1, 100);
    return 0;
}
