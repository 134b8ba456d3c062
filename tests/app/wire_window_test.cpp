// The bytes the program puts on the wire for one scripted session, in the
// operator's configuration and in engineering mode, against a stored
// transcript. Anything that changes who sends, or when, must leave these
// bytes alone: the same actions and the same ticks give the same requests.
//
// Every tick is driven by calling its slot, and only while its timer runs,
// so the count of ticks never depends on the clock. The event loop never
// runs, so no timer fires by itself.
//
// To write the transcripts anew after a deliberate change of the requests:
//   ZORL_WIRE_GOLDEN_UPDATE=1 ctest --test-dir build -R WireSession
// then read the diff before committing it.

#include "appfixture.h"

#include "app/connectionmonitor.h"
#include "app/windowregistry.h"
#include "catalogs/tspezvarlistform.h"
#include "common/stringgrid.h"
#include "common/textfile.h"
#include "graphs/tgrafikform.h"
#include "trend/trendcontents.h"
#include "trend/ttrendform.h"
#include "values/tanzeigeform.h"
#include "values/teingabeform.h"

#include <QFile>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Every reply must come within the library's reply window, and a loaded
// machine schedules the simulator's thread late now and then. The test's
// threads take a real-time priority where they may (as root) and run as
// they are elsewhere; threads started later, the simulator's among them,
// inherit it. They spend nearly all their time waiting.
[[maybe_unused]] const int realtime = [] {
    sched_param p{};
    p.sched_priority = 1;
    return sched_setscheduler(0, SCHED_RR, &p);
}();

// Bytes per transcript line: a multiple of every request length (2, 3, 5, 10).
constexpr std::size_t kPerLine = 30;

// The simulator's log cut at each action, as text: a "#" line naming the
// action and its byte count, then the bytes in hex. A run of equal lines is
// written once with its count.
class WireTranscript {
  public:
    WireTranscript(ctrlsim::PtySimulator& sim, const QString& title) : sim_(sim) {
        lines_ << QStringLiteral("# ") + title;
    }

    void cut(const QString& action) {
        const std::vector<uint8_t> log = settledLog();
        const std::vector<uint8_t> bytes(log.begin() + std::ptrdiff_t(seen_), log.end());
        seen_ = log.size();
        lines_ << QStringLiteral("# %1: %2 bytes").arg(action).arg(bytes.size());
        QString previous;
        int repeats = 0;
        const auto flush = [&] {
            if (repeats > 1)
                lines_ << previous + QStringLiteral("  (x%1)").arg(repeats);
            else if (repeats == 1)
                lines_ << previous;
        };
        for (std::size_t at = 0; at < bytes.size(); at += kPerLine) {
            QStringList hex;
            for (std::size_t i = at; i < std::min(bytes.size(), at + kPerLine); ++i)
                hex << QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
            const QString line = hex.join(u' ');
            if (line == previous) {
                ++repeats;
                continue;
            }
            flush();
            previous = line;
            repeats = 1;
        }
        flush();
    }

    const QStringList& lines() const { return lines_; }

  private:
    // The request bytes of a transaction that failed for want of a reply
    // may reach the simulator a moment after the call gave up. Once
    // transactions run off the UI thread, this is where an action's own
    // transactions must be waited for.
    std::vector<uint8_t> settledLog() {
        std::vector<uint8_t> log = sim_.log();
        for (;;) {
            std::this_thread::sleep_for(20ms);
            std::vector<uint8_t> again = sim_.log();
            if (again.size() == log.size())
                return again;
            log = std::move(again);
        }
    }

    ctrlsim::PtySimulator& sim_;
    std::size_t seen_ = 0;
    QStringList lines_;
};

class WireSession : public AppFixture {
  public:
    explicit WireSession(bool engineering)
        : AppFixture(engineering),
          wire(*sim,
               QStringLiteral("Request bytes of the session in tests/app/wire_window_test.cpp, ") +
                   (engineering ? "engineering mode" : "the operator's configuration")) {}

    ConnectionMonitor& monitor() { return main().monitor(); }

    template <class T> T* window(const char* name) {
        WorkingWindow* w = main().registry().find(QString::fromLatin1(name));
        return w ? static_cast<T*>(w->widget()) : nullptr;
    }

    // The slot of a running timer, as its timeout would call it. A tick
    // whose timer is not running would not come; the transcript says so.
    void tick(QTimer* timer, const std::function<void()>& slot, const QString& action) {
        const bool due = timer->isActive();
        if (due) {
            slot();
            settle();
        }
        wire.cut(due ? action : action + QStringLiteral(" (not due)"));
    }
    void connectTick(const QString& action) {
        tick(
            monitor().timer1(), [this] { main().Timer1Timer(); }, action);
    }
    void pollTick(const QString& action) {
        tick(
            monitor().timer2(), [this] { main().Timer2Timer(); }, action);
    }
    void act(const std::function<void()>& f, const QString& action) {
        f();
        settle();
        wire.cut(action);
    }

    // A project with one window of every kind, all of them reading.
    void openTheProject() {
        setController(0x2A51, {0x0100, 0x0102, 0x0104, 0x0110});
        writeFile(projectFolder() + "varlist.txt", {"speed=1", "limit=2", "temp=3", "trig=4"});
        writeFile(projectFolder() + "regs.txt", {"#Ports=", "P1OUT=200"});
        TrendContents trend;
        trend.variables = {{"temp", "D", "", ""}, {"limit", "G", "", ""}, {"P1OUT", "$", "", ""}};
        TextFile::writeLines(projectFolder() + "trend1.txt", trend.lines());
        const QStringList place{"left=10", "top=10", "height=300", "width=400", "visible=true"};
        writeProject({"comx=0", "baudrate=5", "comxerror=0", "spezfuncname=regs.txt"},
                     QStringList{"#anzeige1;display window1"} + place +
                         QStringList{"#eingabe1;parameterisation window1"} + place +
                         QStringList{"#grafik1;graphic window1"} + place +
                         QStringList{"#trend1;trend window1"} + place +
                         QStringList{"anzform=2", "eingabeform=2", "grafikform=2", "trendform=2"});
        openProject();
        // The register list is read at its first showing.
        forms->spezvarlistform().show();

        auto* display = window<Tanzeigeform>("anzeige1");
        auto* parameter = window<Teingabeform>("eingabe1");
        auto* graphic = window<Tgrafikform>("grafik1");
        ASSERT_TRUE(display && parameter && graphic && window<Ttrendform>("trend1"));

        // Words, a float, a register, an indexed name and a row that never
        // resolves (and so is never read).
        const struct {
            const char* variable;
            const char* type;
        } displayRows[] = {{"speed", "D"}, {"temp", "$"},    {"limit", "G"},
                           {"P1OUT", "U"}, {"trig[2]", "#"}, {"nosuch", "D"}};
        StringGrid* dg = display->grid();
        const ColumnRoles d = display->roles();
        dg->setRowCount(int(std::size(displayRows)) + 1);
        for (int r = 1; r <= int(std::size(displayRows)); ++r) {
            dg->setCell(d.variable, r, QString::fromLatin1(displayRows[r - 1].variable));
            dg->setCell(d.type, r, QString::fromLatin1(displayRows[r - 1].type));
        }

        // A word and a float marked for sending, a row that is not.
        const struct {
            const char* variable;
            const char* type;
            const char* input;
            const char* mark;
        } parameterRows[] = {
            {"limit", "D", "42", "Y"}, {"speed", "G", "1,5", "Y"}, {"temp", "D", "7", "N"}};
        StringGrid* pg = parameter->grid();
        const ColumnRoles p = parameter->roles();
        pg->setRowCount(int(std::size(parameterRows)) + 1);
        for (int r = 1; r <= int(std::size(parameterRows)); ++r) {
            const auto& row = parameterRows[r - 1];
            pg->setCell(p.variable, r, QString::fromLatin1(row.variable));
            pg->setCell(p.type, r, QString::fromLatin1(row.type));
            pg->setCell(p.input, r, QString::fromLatin1(row.input));
            pg->setCell(p.yesNo, r, QString::fromLatin1(row.mark));
        }

        // Three channels and a trigger on the rising edge of trig past 100,
        // which nothing moves until the script does.
        GraphSettings& s = graphic->settings();
        s.zuord.varname = {"speed", "temp[2]", "P1OUT", "trig"};
        s.triggerFlags = GraphSettings::kManualMode;
        s.timeBase = 1;
        s.triggerLevel = 100;
    }

    void runSession() {
        // 100 request bytes go out before their replies are read, as
        // `--step 100` does. The bytes are those of one at a time; only
        // their pacing differs. One at a time, a loaded machine that misses
        // the 11 ms reply window once in a few thousand bytes would fail the
        // 1800-byte read-out now and then.
        qputenv("KESTRO_STEP", "100");
        openTheProject();
        auto* parameter = window<Teingabeform>("eingabe1");
        auto* graphic = window<Tgrafikform>("grafik1");

        act([this] { main().Button1Click(); }, "Open sio");
        connectTick("connect phase");
        for (int i = 1; i <= 3; ++i)
            pollTick(QStringLiteral("poll tick %1").arg(i));

        act([parameter] { parameter->sendenclick(); }, "Send in eingabe1");
        pollTick("poll tick after Send");
        act([this] { main().Button6Click(); }, "Off");
        pollTick("poll tick while off");
        act([this] { main().Button5Click(); }, "On");
        pollTick("poll tick while on");

        const auto recordingTick = [this, graphic](const QString& action) {
            tick(
                graphic->timer1(), [graphic] { graphic->Timer1event(); }, action);
        };
        act([graphic] { graphic->startclick(); }, "Start in grafik1");
        recordingTick("recording tick, not ready");
        pollTick("poll tick while recording");
        recordingTick("recording tick, still not ready");
        // The trigger fires; 200 samples at 1 ms take 200 ms of the
        // simulator's clock, which follows the real one.
        sim->withController([](ctrlsim::Controller& c) { c.setWord(0x0110, 500); });
        std::this_thread::sleep_for(500ms);
        recordingTick("recording tick, ready and read out");
        EXPECT_EQ(graphic->startItem()->text(), QStringLiteral("Start"));

        // The controller goes silent and comes back.
        sim->setSilent(true);
        pollTick("poll tick, controller silent");
        connectTick("connect phase, controller silent");
        sim->setSilent(false);
        // Once connected, a failed connect phase hands straight back to polling.
        pollTick("poll tick, controller back");

        act([this] { main().Button2Click(); }, "Close sio");
        act([this] { main().Button1Click(); }, "Open sio again");
        connectTick("connect phase after reopening");
        pollTick("poll tick after reopening");
        act([this] { main().Button2Click(); }, "Close sio again");
    }

    // Compares with the stored transcript, or stores this one when
    // ZORL_WIRE_GOLDEN_UPDATE=1.
    void checkAgainst(const char* fileName) {
        const QString path = QStringLiteral(ZORL_WIRE_GOLDEN_DIR "/") + QLatin1String(fileName);
        const QStringList actual = wire.lines();
        if (qEnvironmentVariable("ZORL_WIRE_GOLDEN_UPDATE") == QLatin1String("1")) {
            TextFile::writeLines(path, actual);
            return;
        }
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        const QStringList expected = TextFile::readLines(path);
        QString last;
        for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
            const QString e = expected.value(i, QStringLiteral("(end)"));
            const QString a = actual.value(i, QStringLiteral("(end)"));
            if (e.startsWith(u'#'))
                last = e;
            ASSERT_EQ(a, e) << "line " << i + 1 << " of " << fileName << ", under \""
                            << last.toStdString() << "\"";
        }
    }

    WireTranscript wire;
};

class WireSessionDefault : public ::testing::Test, public WireSession {
  protected:
    WireSessionDefault() : WireSession(false) {}
};

class WireSessionEngineering : public ::testing::Test, public WireSession {
  protected:
    WireSessionEngineering() : WireSession(true) {}
};

} // namespace

TEST_F(WireSessionDefault, SendsTheStoredBytes) {
    runSession();
    checkAgainst("wire_default.txt");
}

TEST_F(WireSessionEngineering, SendsTheStoredBytes) {
    runSession();
    checkAgainst("wire_engineering.txt");
}

// The window's side of the line: a tick that finds the previous one still on
// the line is skipped, a window destroyed meanwhile gets nothing, and a
// result that comes after "Close sio" changes nothing.
TEST_F(WireSessionEngineering, TicksOnTheLineAreSkippedAndLateResultsLetGo) {
    openTheProject();
    main().Button1Click();
    main().Timer1Timer();
    settle();
    ASSERT_EQ(panel(0), QStringLiteral("connect: yes"));
    auto* display = window<Tanzeigeform>("anzeige1");
    auto* parameter = window<Teingabeform>("eingabe1");
    const int valueCol = parameter->roles().value;

    const std::uint64_t skipped = monitor().skippedTicks();
    main().Timer2Timer();
    main().Timer2Timer();
    EXPECT_EQ(monitor().skippedTicks(), skipped + 1);
    delete display;
    settle();
    EXPECT_EQ(monitor().skippedTicks(), skipped + 1);
    EXPECT_FALSE(parameter->grid()->cellDimmed(valueCol, 1)) << "the other window was read";

    // Closed while a tick is on the line: the tick ends its bytes, and what
    // it read is not shown as current.
    main().Timer2Timer();
    main().Button2Click();
    settle();
    EXPECT_EQ(panel(0), QStringLiteral("connect: no"));
    EXPECT_TRUE(parameter->grid()->cellDimmed(valueCol, 1));
    EXPECT_TRUE(monitor().lineIdle());
}
