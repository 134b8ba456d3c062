// How late the UI thread handles an event while the monitor polls. A probe
// thread posts an event to the UI thread every 2 ms; the delay of each one
// from posting to handling is what a key press or a repaint would wait.
// The monitor runs as the program does, on its own timers, against the
// simulator over a pty with line-time emulation:
//
//   (a) 10 display windows of 100 rows at 115200 baud;
//   (b) the same through a USB adapter of 2 ms latency, step size 1;
//   (c) a recording read-out at 9600 baud.
//
// Printed per case: the 50th and 99th percentile and the maximum of the
// delay, and the UI thread's own CPU time per tick (its thread CPU clock
// around the tick). The target is absolute, p99 < 16 ms; the figures are
// printed whether it is met or not, and the exit code does not depend on it.
//
//   ui_latency_bench [ticks]   (poll ticks in (a) and (b), read-outs in (c); default 2)

#include "app/connectionmonitor.h"
#include "app/programforms.h"
#include "app/tmainform.h"
#include "app/windowregistry.h"
#include "bench/benchclock.h"
#include "common/scripteddialogs.h"
#include "common/stringgrid.h"
#include "common/textfile.h"
#include "graphs/tgrafikform.h"
#include "sim/ptysim.h"
#include "values/tanzeigeform.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using bench::threadCpuUs;
using bench::wallUs;

constexpr int kWindows = 10;
constexpr int kRows = 100;
constexpr long kProbeNs = 2'000'000;
constexpr double kTargetP99Ms = 16;

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// A probe: carries the wall time at which it was posted, and whether it
// was posted while the case was being measured.
class ProbeEvent : public QEvent {
  public:
    static QEvent::Type type() {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    ProbeEvent(double postedUs, bool counted)
        : QEvent(type()), posted(postedUs), counted(counted) {}
    const double posted;
    const bool counted;
};

// Lives on the UI thread and notes how late each probe is handled. A probe
// posted during a long tick is handled after it, so the count goes by when
// it was posted.
class ProbeReceiver : public QObject {
  public:
    std::atomic<bool> measuring{false};
    std::vector<double> delaysMs;
    // Called at every probe: where the end of a tick on the line is noticed.
    std::function<void()> onProbe;
    bool event(QEvent* e) override {
        if (e->type() != ProbeEvent::type())
            return QObject::event(e);
        auto* probe = static_cast<ProbeEvent*>(e);
        if (probe->counted)
            delaysMs.push_back((wallUs() - probe->posted) / 1000);
        if (onProbe)
            onProbe();
        return true;
    }
    // Stops counting and ends the event loop once the probes already posted
    // have been handled.
    void finish() {
        measuring = false;
        QMetaObject::invokeMethod(
            this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
};

// Posts a probe every 2 ms on a schedule of its own, from its own thread.
class Prober {
  public:
    explicit Prober(ProbeReceiver& receiver)
        : thread_([this, &receiver] {
              timespec next{};
              clock_gettime(CLOCK_MONOTONIC, &next);
              while (!stop_) {
                  next.tv_nsec += kProbeNs;
                  if (next.tv_nsec >= 1'000'000'000) {
                      next.tv_nsec -= 1'000'000'000;
                      ++next.tv_sec;
                  }
                  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
                  QCoreApplication::postEvent(&receiver,
                                              new ProbeEvent(wallUs(), receiver.measuring));
              }
          }) {}
    ~Prober() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Wraps each timer event of a timer in the UI thread's CPU and wall clocks.
class TickMeter : public QObject {
  public:
    struct Tick {
        double cpuUs;
        double wallUs;
    };
    std::function<void()> before; // just before the tick, unmeasured
    std::function<void(const Tick&)> after;

    bool eventFilter(QObject* timer, QEvent* e) override {
        if (e->type() != QEvent::Timer)
            return false;
        if (before)
            before();
        const double c0 = threadCpuUs(), w0 = wallUs();
        timer->event(e);
        const Tick t{threadCpuUs() - c0, wallUs() - w0};
        if (after)
            after(t);
        return true;
    }
};

// A running program with a project of its own, on com1 = the simulator.
class Program {
  public:
    Program(int baudIndex, const QStringList& complist) {
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        QDir::setCurrent(start_.path());
        qputenv("KESTRO_COM1", QByteArray::fromStdString(sim.path()));
        sim.setLogging(false);
        std::vector<uint16_t> table;
        QStringList varlist;
        for (int w = 0; w < kWindows; ++w) {
            table.push_back(base(w));
            varlist << QStringLiteral("v%1=2,5").arg(w + 1);
        }
        sim.withController([&](ctrlsim::Controller& c) {
            c.setReg(8, 0x2A51);
            c.setReg(7, 0x0000);
            c.setAddressTable(table);
        });
        const QString folder = project_.path() + QStringLiteral("/");
        TextFile::writeLines(
            folder + "zorl_mon.prj",
            {"comx=0", QStringLiteral("baudrate=%1").arg(baudIndex), "comxerror=0"});
        TextFile::writeLines(folder + "complist.txt", complist);
        TextFile::writeLines(folder + "varlist.txt", varlist);
        forms = std::make_unique<ProgramForms>(false);
        main().show();
        dialogs_.answerOpenFile(folder + "zorl_mon.prj");
        main().openproject1Click();
    }
    ~Program() {
        forms.reset();
        // Window and event leftovers of this program go before the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the port and runs the event loop under the probes until the
    // receiver finishes, then closes the port again.
    void probeWhileConnected(ProbeReceiver& receiver, std::vector<double>& delaysMs) {
        Prober prober(receiver);
        main().Button1Click();
        QCoreApplication::exec();
        delaysMs = receiver.delaysMs;
        main().Button2Click();
    }

    static uint16_t base(int window) { return uint16_t(0x1000 + window * 0x200); }
    Tmainform& main() const { return forms->mainform(); }
    template <class T> T* window(const QString& name) const {
        WorkingWindow* w = main().registry().find(name);
        return w ? static_cast<T*>(w->widget()) : nullptr;
    }

    ctrlsim::PtySimulator sim;

  private:
    QTemporaryDir config_;
    QTemporaryDir start_;
    QTemporaryDir project_;
    ScriptedDialogs dialogs_;

  public:
    std::unique_ptr<ProgramForms> forms;
};

QStringList windowEntry(const QString& name, const QString& title, int i) {
    return {QStringLiteral("#%1;%2").arg(name, title),
            QStringLiteral("left=%1").arg(20 + 30 * i),
            QStringLiteral("top=%1").arg(20 + 20 * i),
            "height=400",
            "width=470",
            "visible=true"};
}

struct Figures {
    int ticks = 0;
    std::vector<double> delaysMs;
    std::vector<double> tickCpuUs;
    std::vector<double> tickWallUs;
};

// (a) and (b): ten display windows of 100 addressed rows, polled by the
// monitor's own timers; values change before every tick so cells repaint.
Figures displayWindows(int ticks, int lineBaud, std::chrono::milliseconds latency) {
    QStringList complist;
    for (int w = 1; w <= kWindows; ++w)
        complist << windowEntry(QStringLiteral("anzeige%1").arg(w),
                                QStringLiteral("display window%1").arg(w), w);
    complist << QStringLiteral("anzform=%1").arg(kWindows + 1) << "eingabeform=1"
             << "grafikform=1";
    Program program(5, complist);
    program.sim.setLineBaud(lineBaud);
    program.sim.setLatency(latency);

    const char* const types[] = {"D", "#", "$", "F", "N", "U"};
    for (int w = 0; w < kWindows; ++w) {
        auto* win = program.window<Tanzeigeform>(QStringLiteral("anzeige%1").arg(w + 1));
        if (!win) {
            std::fprintf(stderr, "display window %d missing\n", w + 1);
            std::exit(1);
        }
        StringGrid* g = win->grid();
        const ColumnRoles roles = win->roles();
        g->setRowCount(kRows + 1);
        for (int r = 1; r <= kRows; ++r) {
            g->setCell(roles.variable, r, QStringLiteral("v%1[%2]").arg(w + 1).arg(2 * (r - 1)));
            g->setCell(roles.type, r, QString::fromLatin1(types[r % 6]));
        }
    }

    Figures f;
    ProbeReceiver receiver;
    TickMeter meter;
    ConnectionMonitor& monitor = program.main().monitor();
    int round = 0;
    // A tick runs from its timer event to its results shown; the UI thread's
    // CPU time in between is all it spent on the tick, repaints included.
    bool onTick = false;
    double c0 = 0, w0 = 0;
    meter.before = [&] {
        if (f.ticks >= ticks || monitor.phaseOnLine())
            return; // this one will be skipped
        ++round;
        program.sim.withController([&](ctrlsim::Controller& c) {
            for (int w = 0; w < kWindows; ++w)
                for (int r = 0; r < kRows; ++r)
                    c.setWord(uint16_t(Program::base(w) + 2 * r),
                              uint16_t(round * 7919 + r * 131 + w));
        });
        receiver.measuring = true;
    };
    meter.after = [&](const TickMeter::Tick& t) {
        if (onTick || f.ticks >= ticks || !monitor.phaseOnLine())
            return;
        onTick = true;
        c0 = threadCpuUs() - t.cpuUs;
        w0 = wallUs() - t.wallUs;
    };
    receiver.onProbe = [&] {
        if (!onTick || monitor.phaseOnLine())
            return;
        onTick = false;
        f.tickCpuUs.push_back(threadCpuUs() - c0);
        f.tickWallUs.push_back(wallUs() - w0);
        if (++f.ticks >= ticks)
            receiver.finish();
    };
    monitor.timer2()->installEventFilter(&meter);
    program.probeWhileConnected(receiver, f.delaysMs);
    return f;
}

// (c): one graphic window records again and again at 9600 baud while the
// monitor polls; each read-out is 1800 request bytes.
Figures readOut(int readOuts) {
    QStringList complist = windowEntry("grafik1", "graphic window1", 1);
    complist << "anzform=1"
             << "eingabeform=1"
             << "grafikform=2";
    Program program(0, complist);
    program.sim.setLineBaud(9600);
    auto* graphic = program.window<Tgrafikform>("grafik1");
    if (!graphic) {
        std::fprintf(stderr, "graphic window missing\n");
        std::exit(1);
    }
    // Automatic trigger: sampling starts at once and takes 200 ms.
    GraphSettings& s = graphic->settings();
    s.zuord.varname = {"v1", "v2", "v3", "v1"};
    s.triggerFlags = 0;
    s.timeBase = 1;

    Figures f;
    ProbeReceiver receiver;
    bool started = false;
    // A read-out runs from "Start" to its samples plotted.
    bool inReadOut = false;
    double c0 = 0, w0 = 0;
    const auto start = [&] {
        receiver.measuring = true;
        QTimer::singleShot(0, graphic, [&] {
            c0 = threadCpuUs();
            w0 = wallUs();
            graphic->startclick();
            inReadOut = true;
        });
    };
    TickMeter poll;
    poll.after = [&](const TickMeter::Tick&) {
        if (!started) {
            started = true;
            start();
        }
    };
    receiver.onProbe = [&] {
        if (!inReadOut || graphic->recording().running() || f.ticks >= readOuts)
            return;
        inReadOut = false;
        f.tickCpuUs.push_back(threadCpuUs() - c0);
        f.tickWallUs.push_back(wallUs() - w0);
        if (++f.ticks >= readOuts) {
            receiver.finish();
            return;
        }
        start();
    };
    program.main().monitor().timer2()->installEventFilter(&poll);
    program.probeWhileConnected(receiver, f.delaysMs);
    return f;
}

void report(const char* what, const Figures& f) {
    const double p99 = percentile(f.delaysMs, 0.99);
    std::printf("%-48s %5d %7zu %8.1f %8.1f %8.1f %9.0f %9.1f  %s\n", what, f.ticks,
                f.delaysMs.size(), percentile(f.delaysMs, 0.5), p99,
                f.delaysMs.empty() ? 0.0 : *std::max_element(f.delaysMs.begin(), f.delaysMs.end()),
                percentile(f.tickWallUs, 0.5) / 1000, percentile(f.tickCpuUs, 0.5) / 1000,
                p99 < kTargetP99Ms ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The adapter case measures the library's own step size.
    unsetenv("KESTRO_STEP");
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;

    std::printf("ui_latency_bench: a probe posted to the UI thread every 2 ms, its delay until "
                "handled (target p99 < %.0f ms)\n",
                kTargetP99Ms);
    std::printf("%-48s %5s %7s %8s %8s %8s %9s %9s  %s\n", "case", "ticks", "probes", "p50 ms",
                "p99 ms", "max ms", "tick ms", "cpu ms", "target");
    report("(a) 10 x 100 rows, 115200 baud",
           displayWindows(ticks, 115200, std::chrono::milliseconds(0)));
    report("(b) 10 x 100 rows, 115200 baud, adapter 2 ms",
           displayWindows(ticks, 115200, std::chrono::milliseconds(2)));
    report("(c) recording read-out, 9600 baud", readOut(ticks));
    std::printf("tick ms: median wall time of a tick, from its timer to its results shown (in "
                "(c) from Start to the plot); cpu ms: the UI thread's CPU time in it\n");
    return 0;
}
