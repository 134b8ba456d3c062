// CPU cost of one poll tick of the value windows: 10 shown display windows of
// 100 addressed rows each, against the simulator answering without line
// delay. The library's share is measured in the same run by a bare loop of
// the same word reads; what is left over is the windows' own time
// (conversion, padding, cell update, repaint), set against the wire time of
// one word read at 115200 baud.
//
//   values_bench [ticks]
//
// Last, one window's tick through a USB adapter with step size 1 and 5.

#include "bench/benchclock.h"
#include "comm/kestro.h"
#include "common/stringgrid.h"
#include "sim/ptysim.h"
#include "tests/testshell.h"
#include "values/representationicons.h"
#include "values/tanzeigeform.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::median;
using bench::threadCpuUs;
using bench::wallUs;

constexpr int kWindows = 10;
constexpr int kRows = 100;
// 5 echoed bytes of 11 bits each way at 115200 baud.
constexpr double kWordReadWireUs = 5 * 2 * 11 / 115200.0 * 1e6;
constexpr double kTargetShare = 0.05;

// Counts the paints of the grids, to show that each tick repaints.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

uint16_t addressOf(int window, int row) {
    return uint16_t(0x1000 + (window * kRows + row) * 2);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::max(3, std::atoi(argv[1])) : 10;

    unsetenv("KESTRO_STEP"); // each part sets the step size it measures
    ctrlsim::PtySimulator sim;
    sim.setLineBaud(0);
    TestShell shell;
    shell.start = shell.project = "/tmp/";
    shell.icons = representationIcons();
    shell.handle = kestro_init(sim.path().c_str(), 115200);
    if (shell.handle <= 0) {
        std::fprintf(stderr, "kestro_init failed: %d\n", shell.handle);
        return 1;
    }

    // The six word representations in turn.
    const char* const types[] = {"D", "#", "$", "F", "N", "U"};
    QWidget owner;
    PaintCounter counter;
    std::vector<std::unique_ptr<Tanzeigeform>> windows;
    for (int w = 0; w < kWindows; ++w) {
        auto win = std::make_unique<Tanzeigeform>(shell, &owner);
        win->setObjectName(QString("anzeige%1").arg(w + 1));
        win->setWindowFolder("/nonexistent/");
        StringGrid* g = win->grid();
        g->setRowCount(kRows + 1);
        for (int r = 1; r <= kRows; ++r) {
            g->setCell(0, r, QString::number(addressOf(w, r), 16).toUpper().rightJustified(5, '0'));
            g->setCell(3, r, types[r % 6]);
            g->setCell(4, r, "2,5");
        }
        win->resize(470, 900);
        win->show();
        g->viewport()->installEventFilter(&counter);
        windows.push_back(std::move(win));
    }
    QApplication::processEvents();

    // New values before every tick, so every cell changes and is repainted.
    auto changeValues = [&](int tick) {
        sim.withController([&](ctrlsim::Controller& c) {
            for (int w = 0; w < kWindows; ++w)
                for (int r = 1; r <= kRows; ++r)
                    c.setWord(addressOf(w, r), uint16_t(tick * 7919 + r * 131 + w));
        });
    };

    std::vector<double> tickCpu, tickWall, bareCpu, bareWall, paintCpu;
    int paintsPerTick = 0;
    for (int t = 0; t < ticks; ++t) {
        changeValues(t);
        counter.paints = 0;
        double c0 = threadCpuUs(), w0 = wallUs();
        for (auto& win : windows)
            win->ReadValues();
        const double c1 = threadCpuUs();
        QApplication::processEvents(); // the repaint
        paintCpu.push_back(threadCpuUs() - c1);
        tickCpu.push_back(threadCpuUs() - c0);
        tickWall.push_back(wallUs() - w0);
        paintsPerTick = counter.paints;

        changeValues(t + 1000);
        c0 = threadCpuUs(), w0 = wallUs();
        int32_t raw = 0;
        for (int w = 0; w < kWindows; ++w)
            for (int r = 1; r <= kRows; ++r)
                kestro_int_read(shell.handle, addressOf(w, r), &raw);
        bareCpu.push_back(threadCpuUs() - c0);
        bareWall.push_back(wallUs() - w0);
    }
    kestro_close(shell.handle);

    // One window's tick through a USB adapter of 1 ms latency at 115200
    // baud, with the step size KESTRO_STEP gives the reopened port.
    sim.setLineBaud(115200);
    sim.setLatency(std::chrono::milliseconds(1));
    auto adapterTick = [&](int step) {
        setenv("KESTRO_STEP", std::to_string(step).c_str(), 1);
        shell.handle = kestro_open(sim.path().c_str(), 115200);
        unsetenv("KESTRO_STEP");
        if (shell.handle <= 0) {
            std::fprintf(stderr, "kestro_open failed: %d\n", shell.handle);
            std::exit(1);
        }
        std::vector<double> wall;
        for (int t = 0; t < ticks; ++t) {
            changeValues(t);
            const double w0 = wallUs();
            windows.front()->ReadValues();
            QApplication::processEvents();
            wall.push_back(wallUs() - w0);
        }
        kestro_close(shell.handle);
        return median(wall) / 1000;
    };
    const double tick1 = adapterTick(1);
    const double tick5 = adapterTick(5);
    sim.setLatency(std::chrono::milliseconds(0));
    sim.setLineBaud(0);

    const int rows = kWindows * kRows;
    const double tc = median(tickCpu), tw = median(tickWall);
    const double bc = median(bareCpu), bw = median(bareWall);
    const double ownCpuPerRow = std::max(0.0, tc - bc) / rows;
    const double ownWallPerRow = std::max(0.0, tw - bw) / rows;

    std::printf("values_bench: %d windows x %d addressed rows, %d ticks, medians\n", kWindows,
                kRows, ticks);
    std::printf("  tick (ReadValues of all windows + repaint): cpu %9.0f us  wall %9.0f us\n", tc,
                tw);
    std::printf("  bare kestro_int_read loop, same rows:       cpu %9.0f us  wall %9.0f us\n", bc,
                bw);
    std::printf("  of the tick, the repaint alone:             cpu %9.0f us\n", median(paintCpu));
    std::printf("  grid paints per tick: %d (one per window)\n", paintsPerTick);
    std::printf("  windows' own time per row: cpu %.2f us  wall %.2f us\n", ownCpuPerRow,
                ownWallPerRow);
    std::printf("  wire time of one word read at 115200 baud: %.0f us\n", kWordReadWireUs);
    const double share = ownCpuPerRow / kWordReadWireUs;
    std::printf("  own cpu per row / wire time: %.2f%%  (target < %.0f%%) %s\n", share * 100,
                kTargetShare * 100, share < kTargetShare ? "ok" : "MISSED");
    constexpr double kStepTarget = 4;
    std::printf("one window of %d rows, 115200 baud through an adapter of 1 ms latency\n", kRows);
    std::printf("  tick, step 1: %7.1f ms\n", tick1);
    std::printf("  tick, step 5: %7.1f ms\n", tick5);
    std::printf("  step 1 / step 5: %.2f  (target >= %.0f) %s\n", tick1 / tick5, kStepTarget,
                tick1 / tick5 >= kStepTarget ? "ok" : "MISSED");
    return 0;
}
