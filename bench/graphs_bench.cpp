// The graphic window's costs. First, the CPU and wall time of one plot (all
// 16 curves of 200 points converted and the four charts replotted and
// painted, offscreen) against the 10 ms recording tick; then the same plot
// of a measuring window (engineering mode) with 8 references, against the
// plain plot (the same extents again, and changing ones), and the figures of
// 16 curves between the cursors, their spectra, a step's fit and the
// spectrum of a long trend span. Second, the
// recording's read-out (1800 bytes) against its wire time, with the
// simulator emulating 115200 baud.
//
//   graphs_bench [plots]

#include "bench/benchclock.h"
#include "comm/kestro.h"
#include "common/scripteddialogs.h"
#include "common/textfile.h"
#include "graphs/chart.h"
#include "graphs/graphfile.h"
#include "graphs/graphrecording.h"
#include "graphs/measure.h"
#include "graphs/plotconversion.h"
#include "graphs/fourier.h"
#include "graphs/stepfit.h"
#include "graphs/tgrafikform.h"
#include "sim/ptysim.h"
#include "tests/testshell.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using bench::median;
using bench::threadCpuUs;
using bench::wallUs;

constexpr double kTickUs = 10000;
constexpr double kTargetShare = 0.25;
// 1802 echoed bytes (ready query and read-out) of 11 bits each way at 115200 baud.
constexpr double kReadOutWireUs = 1802 * 2 * 11 / 115200.0 * 1e6;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int plots = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    TestShell shell;
    Tgrafikform w(shell, nullptr);
    TestShell engineering;
    engineering.engineeringMode = true;
    Tgrafikform m(engineering, nullptr);
    for (Tgrafikform* f : {&w, &m}) {
        f->setObjectName("grafik1");
        f->resize(1000, 800);
        f->show();
        TZuord& z = f->settings().zuord;
        z.koordenable.fill(true);
        for (int q = 0; q < 16; ++q)
            z.varitemindex[q] = q % 4;
        f->settings().vartyp = {0, 1, 2, 3};
        f->settings().timeBase = 5;
        for (int row = 0; row < 4; ++row)
            for (int i = 0; i < SampleBuffer::kLength; ++i)
                f->samples().rows[row][i] = (i * 331 + row * 7919) % 65536;
    }
    // Eight references of another recording in the measuring window.
    QTemporaryDir dir;
    const QString reference = dir.filePath("ref.gda");
    {
        SampleBuffer other;
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < SampleBuffer::kPlotted; ++i)
                other.rows[row][i] = (i * 577 + row * 101) % 65536;
        TextFile::writeLines(reference, GraphFile::dataLines(reference, 0, m.settings(), other));
        ScriptedDialogs answers;
        for (int k = 0; k < 8; ++k) {
            answers.answerOpenFile(reference);
            m.addReferenceClick();
        }
    }
    app.processEvents();

    // vary: every plot gets a new first sample, so that the value ranges
    // change and the charts are drawn whole, references and all, as after a
    // recording of other extents. Otherwise the same samples again, as after
    // a recording of the same extents: only the curves are drawn again.
    const auto timePlots = [&](Tgrafikform& f, std::vector<double>& cpu, std::vector<double>& wall,
                               bool vary = false) {
        for (int i = 0; i < plots; ++i) {
            if (vary)
                for (int row = 0; row < 4; ++row)
                    f.samples().rows[row][0] = (i % 2) * 65535.0;
            const double c0 = threadCpuUs();
            const double w0 = wallUs();
            f.plotgraphic();
            app.processEvents(); // the charts' paints
            cpu.push_back(threadCpuUs() - c0);
            wall.push_back(wallUs() - w0);
        }
    };
    std::vector<double> cpu, wall, measuredCpu, measuredWall;
    std::vector<double> wholeCpu, wholeWall, wholeMeasuredCpu, wholeMeasuredWall;
    // Interleaved, so that both see the same machine.
    for (int round = 0; round < 2; ++round) {
        timePlots(w, cpu, wall);
        timePlots(m, measuredCpu, measuredWall);
        timePlots(w, wholeCpu, wholeWall, true);
        timePlots(m, wholeMeasuredCpu, wholeMeasuredWall, true);
    }
    // The conversion alone, without the charts.
    std::vector<double> convertCpu;
    for (int i = 0; i < plots; ++i) {
        GraphSettings settings = w.settings();
        const double c0 = threadCpuUs();
        const auto result = PlotConversion::plotgraphic(settings, w.samples());
        convertCpu.push_back(threadCpuUs() - c0);
        if (!result[0].curves[0].active)
            std::abort();
    }
    const double plotCpu = median(cpu);
    const double plotWall = median(wall);
    std::printf("graphs_bench: plotgraphic of 16 curves x 200 points + replot, %d plots, medians\n",
                plots);
    std::printf("  cpu %8.0f us  wall %8.0f us  (conversion alone: cpu %.0f us)\n", plotCpu,
                plotWall, median(convertCpu));
    std::printf("  wall / 10 ms tick: %.1f%%  (target < %.0f%%) %s\n", plotWall / kTickUs * 100,
                kTargetShare * 100, plotWall < kTickUs * kTargetShare ? "met" : "NOT met");
    const double measuredWallUs = median(measuredWall);
    std::printf("measuring window: the same plot with 8 references (%d dashed curves), "
                "cursors and figures\n",
                m.chart(1)->referenceCount() + m.chart(2)->referenceCount() +
                    m.chart(3)->referenceCount() + m.chart(4)->referenceCount());
    std::printf("  cpu %8.0f us  wall %8.0f us  ratio to the plain plot: %.2f\n",
                median(measuredCpu), measuredWallUs, measuredWallUs / plotWall);
    std::printf("  wall / 10 ms tick: %.1f%%  (target < %.0f%%) %s\n",
                measuredWallUs / kTickUs * 100, kTargetShare * 100,
                measuredWallUs < kTickUs * kTargetShare ? "met" : "NOT met");
    const double wholeWallUs = median(wholeWall);
    const double wholeMeasuredWallUs = median(wholeMeasuredWall);
    std::printf("recordings of changing extents, every chart drawn whole: plain cpu %.0f us "
                "wall %.0f us; with the references cpu %.0f us wall %.0f us (ratio %.2f, "
                "%.1f%% of the tick)\n",
                median(wholeCpu), wholeWallUs, median(wholeMeasuredCpu), wholeMeasuredWallUs,
                wholeMeasuredWallUs / wholeWallUs, wholeMeasuredWallUs / kTickUs * 100);

    // All figures of 16 curves of 200 samples between the first and last sample.
    std::vector<std::vector<double>> ys(16, std::vector<double>(SampleBuffer::kPlotted));
    std::vector<double> ts(SampleBuffer::kPlotted);
    for (int i = 0; i < SampleBuffer::kPlotted; ++i) {
        ts[i] = 5.0 * i;
        for (int q = 0; q < 16; ++q)
            ys[q][i] = (i > 40 ? 1000 : 0) + (i * 331 + q * 7919) % 97;
    }
    std::vector<double> figuresCpu;
    double sink = 0;
    for (int i = 0; i < plots; ++i) {
        const double c0 = threadCpuUs();
        for (int q = 0; q < 16; ++q)
            sink +=
                Measure::compute(ts, ys[q], 0, SampleBuffer::kPlotted - 1)[Measure::Mean].value_or(
                    0);
        figuresCpu.push_back(threadCpuUs() - c0);
    }
    const double fig = median(figuresCpu);
    std::printf("figures of 16 curves x 200 samples: cpu %.1f us (target < 1000 us) %s%s\n", fig,
                fig < 1000 ? "met" : "NOT met", sink == 0.5 ? " " : "");

    // The analyses of the measuring layer against the same tick, and against
    // the figures of the same curves as a baseline of this run: the spectra
    // of the 16 curves, a fit of one step, and the spectrum of a trend span
    // of a million samples.
    std::vector<double> spectraCpu, fitCpu;
    for (int i = 0; i < plots; ++i) {
        double c0 = threadCpuUs();
        for (int q = 0; q < 16; ++q)
            sink += Spectrum::compute(ys[q], 0.005).amplitude.size();
        spectraCpu.push_back(threadCpuUs() - c0);
        std::vector<double> step(SampleBuffer::kPlotted);
        for (int k = 0; k < SampleBuffer::kPlotted; ++k) {
            const double t = ts[k] - 50 - i % 7;
            step[k] = (t > 0 ? 1000 * (1 - std::exp(-t / 120)) : 0) + (k * 331 + i) % 21 - 10;
        }
        c0 = threadCpuUs();
        const auto fitted = StepFit::fit(ts, step, 0, SampleBuffer::kPlotted - 1);
        fitCpu.push_back(threadCpuUs() - c0);
        sink += fitted ? fitted->better().K : 0;
    }
    std::vector<double> trend(1'000'000);
    for (size_t k = 0; k < trend.size(); ++k)
        trend[k] = std::sin(0.0123 * static_cast<double>(k)) + (k * 7919 % 101) * 0.001;
    std::vector<double> trendCpu;
    for (int i = 0; i < 5; ++i) {
        const double c0 = threadCpuUs();
        sink += Spectrum::compute(trend, 0.001).peak.value_or(Spectrum::Peak{}).frequency;
        trendCpu.push_back(threadCpuUs() - c0);
    }
    const double spectra = median(spectraCpu), fitUs = median(fitCpu), trendUs = median(trendCpu);
    std::printf("spectra of 16 curves x 200 samples: cpu %.0f us, %.1f%% of the tick (target "
                "well under 100%%) %s; ratio to their figures %.1f\n",
                spectra, spectra / kTickUs * 100,
                spectra < kTickUs * kTargetShare ? "met" : "NOT met", spectra / fig);
    std::printf("fit of one step of 200 samples: cpu %.0f us, %.1f%% of the tick %s; ratio to "
                "the figures of 16 curves %.1f\n",
                fitUs, fitUs / kTickUs * 100, fitUs < kTickUs * kTargetShare ? "met" : "NOT met",
                fitUs / fig);
    std::printf("spectrum of 1000000 trend samples: cpu %.0f us (target < 200000 us) %s%s\n",
                trendUs, trendUs < 200000 ? "met" : "NOT met", sink == 0.5 ? " " : "");

    // The read-out at emulated line speed.
    ctrlsim::PtySimulator sim;
    sim.setLogging(false);
    sim.setLineBaud(115200);
    const int32_t handle = kestro_init(sim.path().c_str(), 115200);
    if (handle <= 0) {
        std::fprintf(stderr, "kestro_init failed: %d\n", handle);
        return 1;
    }
    for (int i = 0; i < 5 && kestro_synchronisation(handle) != KESTRO_OK; ++i) {
    }
    // Through the window's recording run: the tick that finds the samples
    // ready does the ready query (2 bytes) and the read-out (1800 bytes).
    GraphSettings settings;
    settings.channelAddress = {0x100, 0x102, 0x104, 0};
    SampleBuffer samples;
    std::vector<double> readWall, readCpu;
    int failed = 0;
    // A tick that failed met a stall of this shared machine; it is counted
    // and the round run again.
    for (int round = 0; static_cast<int>(readWall.size()) < 5 && round < 15; ++round) {
        GraphRecording recording;
        recording.start(handle, settings);
        QThread::msleep(300); // 200 samples at time base 1 take 200 ms
        const double c0 = threadCpuUs();
        const double w0 = wallUs();
        const GraphRecording::Tick tick = recording.tick(handle, samples);
        if (tick != GraphRecording::Tick::Plot) {
            ++failed;
            continue;
        }
        readCpu.push_back(threadCpuUs() - c0);
        readWall.push_back(wallUs() - w0);
    }
    kestro_close(handle);
    if (readWall.empty()) {
        std::fprintf(stderr, "no read-out succeeded\n");
        return 1;
    }
    const double rw = median(readWall);
    std::printf("recording tick with the read-out, 1802 bytes at emulated 115200 baud, %zu ticks "
                "(%d left out), medians\n",
                readWall.size(), failed);
    std::printf("  wall %8.0f us  cpu %8.0f us  wire time %8.0f us\n", rw, median(readCpu),
                kReadOutWireUs);
    std::printf("  wall / wire time: %.2f\n", rw / kReadOutWireUs);
    return 0;
}
