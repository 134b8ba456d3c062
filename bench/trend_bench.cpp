// The trend windows' costs, against baselines taken in the same run:
// - the redraw of 16 curves of 1 million samples each (decimated to the
//   plot's width and drawn in 4 charts, offscreen) against the redraw of 16
//   curves of 2,000 samples: target at most 2x;
// - appending one tick's samples of 16 variables against the wire time of
//   its 16 reads at 115200 baud: target under 5%;
// - memory per stored sample: target at most 16 bytes;
// - reading back a CSV log of 2 million rows of 4 variables, against reading
//   its bytes alone (for information: the window reads logs in the
//   background), and filling the window's history from it.
//
//   trend_bench [redraws]

#include "bench/benchclock.h"
#include "graphs/chart.h"
#include "trend/trendlog.h"
#include "trend/trendstore.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
    return 0;
}
