// The built zorl_mon in engineering mode against the demo's simulator: a new
// user adds a trend window, types two variables into it, sees them move,
// logs them to a CSV file across a "Close sio" and "Open sio", and finds that
// file correct, with a gap where the port was closed.

#include "desktop.h"
#include "tests/catalogs/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdlib>

using namespace e2e;

namespace {

class TrendEndToEnd : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (!IsSkipped())
            useDemo();
    }

    // Types text into the trend list's cell at (x, y) of the window.
    void typeInto(const Geometry& w, int x, int y, const QString& text) {
        click(w.x + x, w.y + y);
        xdo({"type", text});
        xdo({"key", "Return"});
        QThread::msleep(300);
    }
};

} // namespace

TEST_F(TrendEndToEnd, TwoVariablesAreSampledAndLoggedToACsvFile) {
    ASSERT_NO_FATAL_FAILURE(startProgram({"--engineering"}, QStringLiteral("zorl_monitor")));
    // "&File", "Recent project" (after New, Open and Close project), "Open sio".
    key(main_, {"alt+f", "Down", "Down", "Down", "Return"});
    ASSERT_FALSE(waitForWindow(QStringLiteral("display window1")).isEmpty());
    clickOpenSio();
    ASSERT_TRUE(waitFor([&] { return readText(start_ + "v.txt").contains("n_ist="); }, 10000))
        << "no connection";

    // "&Edit", "Add trend window": the last entry.
    key(main_, {"alt+e", "Up", "Return"});
    const QString trend = waitForWindow(QStringLiteral("trend window1"));
    ASSERT_FALSE(trend.isEmpty()) << "no trend window";
    xdo({"windowmove", "--sync", trend, "0", "0"});
    QThread::msleep(300);
    const Geometry w = geometryOf(trend);
    // The list's first data rows, below the menu, the span row and the titles.
    typeInto(w, 50, 80, QStringLiteral("n_ist"));
    typeInto(w, 50, 99, QStringLiteral("0x0402"));

    // "&File", "Log to CSV...", into the project folder.
    const QString log = project_ + QStringLiteral("speed.csv");
    key(trend, {"alt+f", "Return"});
    ASSERT_NO_FATAL_FAILURE(answerFileDialog(QStringLiteral("Log to CSV"), log));
    QThread::msleep(2500);
    // The port closed for a while, then opened again.
    xdo({"windowraise", main_});
    clickCloseSio();
    QThread::msleep(1500);
    clickOpenSio();
    QThread::msleep(2500);
    // "&File", "Stop logging": while logging, the first entry that is enabled.
    key(trend, {"alt+f", "Return"});
    QThread::msleep(300);
    const QString written = readText(log);
    const QStringList lines = written.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 10) << written.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("time_s,time,n_ist,0x0402"));
    // The same variable by its name and by its address, read a moment
    // apart; it moves. Wherever no tick came for a second or more (the port
    // was closed), a row of empty fields comes first: a gap, not a line.
    QStringList speeds;
    int jumps = 0, before = 0, after = 0;
    double last = 0;
    bool lastEmpty = false;
    for (const QString& line : lines.mid(1)) {
        const QStringList f = line.split(u',');
        ASSERT_EQ(f.size(), 4) << line.toStdString();
        const double t = f[0].toDouble();
        if (t - last >= 1.0) {
            ++jumps;
            EXPECT_TRUE(lastEmpty) << line.toStdString() << "\n" << written.toStdString();
        }
        last = t;
        lastEmpty = f[2].isEmpty() && f[3].isEmpty();
        if (lastEmpty)
            continue;
        EXPECT_FALSE(f[2].isEmpty()) << line.toStdString();
        EXPECT_LT(std::abs(f[2].toInt() - f[3].toInt()), 100) << line.toStdString();
        speeds << f[2];
        ++(jumps == 0 ? before : after);
    }
    EXPECT_EQ(jumps, 1) << written.toStdString();
    EXPECT_GE(before, 10);
    EXPECT_GE(after, 5);
    speeds.removeDuplicates();
    EXPECT_GT(speeds.size(), 1) << "the values do not move";
    // Nothing is written after the stop.
    QThread::msleep(500);
    EXPECT_EQ(readText(log), written);

    ASSERT_NO_FATAL_FAILURE(closeAll());
    EXPECT_TRUE(readText(project_ + "complist.txt").contains("#trend1;trend window1\r\n"));
    EXPECT_TRUE(readText(project_ + "trend1.txt").contains("var2=0x0402\r\n"));
}
