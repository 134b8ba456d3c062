// Starts the built zorl_mon under its own X server against a ctrlsim
// process on com1, and works it the way a user would: "Recent project",
// "Open sio", "&Close all". What the program leaves in its start folder and
// project folder shows that it connected, resolved and saved.

#include "desktop.h"
#include "values/gridfile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QThread>

using namespace e2e;

namespace {

// The demo project as the recent project, against the demo's simulator.
class MonitorEndToEnd : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (!IsSkipped())
            useDemo();
    }
};

} // namespace

TEST_F(MonitorEndToEnd, RecentProjectOpenSioConnectsAndCloseAllSaves) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_NO_FATAL_FAILURE(startProgram({}, QStringLiteral("zorl_monitor_nr")));

    // "&File", then the first enabled entry after "Open project": "Recent project".
    key(main_, {"alt+f", "Down", "Return"});
    EXPECT_FALSE(waitForWindow(QStringLiteral("display window1")).isEmpty());
    EXPECT_FALSE(waitForWindow(QStringLiteral("parameterisation window1")).isEmpty());

    ASSERT_GT(geometryOf(main_).height, 120);
    clickOpenSio();

    // The connect phase resolves the value windows, which write the catalog
    // the controller's address table and varlist.txt gave.
    const QString catalog = start_ + QStringLiteral("v.txt");
    ASSERT_TRUE(waitFor([&] { return readText(catalog).contains("lastzyklus="); }, 10000))
        << "no connection: " << readText(catalog).toStdString();
    const QString text = readText(catalog);
    EXPECT_TRUE(text.startsWith("n_soll=00400;3000\r\nn_ist=00402;3000\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("drehmoment_nm=00480;1\r\nlastzyklus=00484;100\r\n"))
        << text.toStdString();

    ASSERT_NO_FATAL_FAILURE(closeAll());

    // Opening recreated windows, so ending saved the project.
    for (const char* name :
         {"zorl_mon.prj", "complist.txt", "anzeige1.txt", "eingabe1.txt", "grafik1.txt"})
        EXPECT_GT(QFileInfo(project_ + name).lastModified(), before) << name;
    const QString complist = readText(project_ + "complist.txt");
    EXPECT_TRUE(complist.startsWith("#anzeige1;display window1\r\n")) << complist.toStdString();
    EXPECT_TRUE(complist.contains("#eingabe1;parameterisation window1\r\n"));
    EXPECT_TRUE(complist.contains("#grafik1;drive signals\r\n"));
    EXPECT_TRUE(complist.endsWith("anzform=2\r\neingabeform=2\r\ngrafikform=2\r\n"));
    EXPECT_TRUE(readText(project_ + "zorl_mon.prj").contains("spezfuncname=spezreg.txt\r\n"));
}

// Help and version are answered with no display at all; the faulty options
// are judged once the windowing system runs.
TEST(MonitorCommandLine, HelpVersionAndStep) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* output; // expected in stdout and stderr together
        bool display;
    };
    for (const Case& c :
         {Case{{"--help"}, 0, "--step <N>", false}, Case{{"--help"}, 0, "--engineering", false},
          Case{{"-h"}, 0, "[FILE.gda...]", false},
          Case{{"--engineering", "--version"}, 0, "zorl_mon " ZORL_VERSION "\n", false},
          Case{{"--step", "0"}, 1, "--step takes a whole number from 1 to 100", true},
          Case{{"--step", "101"}, 1, "--step takes a whole number from 1 to 100", true},
          Case{{"--step", "x"}, 1, "--step takes a whole number from 1 to 100", true},
          Case{{"--poll", "5", "--engineering"}, 1, "--poll takes", true},
          Case{{"--stepp", "5"}, 1, "Unknown option", true}}) {
        const std::string what = c.args.join(u' ').toStdString();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (c.display)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(ZORL_MON_PATH), c.args);
        ASSERT_TRUE(p.waitForFinished(10000)) << what;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(p.exitCode(), c.exitCode) << what;
        EXPECT_TRUE(p.readAll().contains(c.output)) << what;
    }
}

TEST_F(MonitorEndToEnd, CloseAllEndsAlsoWhenAWindowCannotStoreItsFile) {
    ASSERT_NO_FATAL_FAILURE(startProgram({}, QStringLiteral("zorl_monitor_nr")));
    key(main_, {"alt+f", "Down", "Return"});
    ASSERT_FALSE(waitForWindow(QStringLiteral("display window1")).isEmpty());

    // A folder where the display window stores its contents.
    QFile::remove(project_ + "anzeige1.txt");
    ASSERT_TRUE(QDir().mkpath(project_ + "anzeige1.txt"));
    key(main_, {"alt+f", "c"});

    // The failed store is reported in a message box; each one is answered.
    int reports = 0;
    QDeadlineTimer deadline(15000);
    while (!program_.waitForFinished(300) && !deadline.hasExpired()) {
        const QString box = visibleWindow(QStringLiteral("zorl_mon"));
        if (box.isEmpty())
            continue;
        ++reports;
        xdo({"windowfocus", "--sync", box});
        xdo({"key", "Return"});
    }
    ASSERT_EQ(program_.state(), QProcess::NotRunning)
        << "\"&Close all\" did not end the program after " << reports << " reports";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(readText(project_ + "complist.txt").startsWith("#anzeige1;display window1\r\n"));
}

// Engineering mode from nothing: no recent project, an empty folder. The
// user makes a new project, brings varlist.txt along, adds a display window,
// shows the variable list from it, opens the port and drags a variable into
// the window, which then shows the controller's value.
TEST_F(MonitorEndToEnd, EngineeringBuildsAOneWindowProjectFromAnEmptyFolder) {
    ASSERT_TRUE(QFile::remove(root_.path() + QStringLiteral("/config/Tovi/zorl_mon.conf")));
    const QString folder = root_.path() + QStringLiteral("/new/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NO_FATAL_FAILURE(startProgram({"--engineering"}, QStringLiteral("zorl_monitor")));

    // "&File", "New project": the dialog proposes zorl_mon.prj; give it the folder.
    key(main_, {"alt+f", "Return"});
    ASSERT_FALSE(waitForWindow(QStringLiteral("New project")).isEmpty());
    xdo({"key", "ctrl+a"});
    xdo({"type", folder + QStringLiteral("zorl_mon.prj")});
    xdo({"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(folder + "zorl_mon.prj"); }, 5000));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(DEMO_DIR "/project/varlist.txt"), folder + "varlist.txt"));

    // "&Edit", "Add display window".
    key(main_, {"alt+e", "Return"});
    const QString display = waitForWindow(QStringLiteral("display window0"));
    ASSERT_FALSE(display.isEmpty());
    xdo({"windowmove", "--sync", display, "650", "100"});
    // Its "Edit", "Show variable list".
    key(display, {"alt+f", "Right", "Down", "Return"});
    const QString varlist = waitForWindow(QStringLiteral("variable list"));
    ASSERT_FALSE(varlist.isEmpty());
    xdo({"windowmove", "--sync", varlist, "200", "300"});
    // Its "edit", "variables in 'varlist.txt' order".
    const Geometry v = geometryOf(varlist);
    click(v.x + 45, v.y + 10);
    xdo({"key", "Down"});
    xdo({"key", "Return"});

    // "Open sio", then wait for the connection's catalog.
    const Geometry m = geometryOf(main_);
    click(m.x + 72, m.y + m.height - 120 + 36);
    const QString catalog = start_ + QStringLiteral("v.txt");
    ASSERT_TRUE(waitFor([&] { return readText(catalog).contains("n_soll=00400;3000"); }, 10000))
        << "no connection: " << readText(catalog).toStdString();

    // Drag the first variable (n_soll) onto the window's first row, with
    // the mouse moving on the way as a hand would.
    const Geometry d = geometryOf(display);
    const QPoint from(v.x + 150, v.y + 25 + 20 + 10);
    const QPoint to(d.x + 100, d.y + 25 + 30 + 20 + 10);
    xdo({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    QThread::msleep(300);
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = from + (to - from) * i / 10;
        xdo({"mousemove", QString::number(p.x()), QString::number(p.y())});
        QThread::msleep(50);
    }
    QThread::msleep(300);
    xdo({"mouseup", "1"});
    // A few polls.
    QThread::msleep(1500);

    key(main_, {"alt+f", "c"});
    ASSERT_TRUE(program_.waitForFinished(10000)) << "\"&Close all\" did not end the program";
    EXPECT_EQ(program_.exitCode(), 0);

    const QString complist = readText(folder + "complist.txt");
    EXPECT_TRUE(complist.startsWith("#anzeige0;display window0\r\n")) << complist.toStdString();
    EXPECT_TRUE(complist.endsWith("anzform=1\r\neingabeform=0\r\ngrafikform=0\r\n"));
    QFile contents(folder + "anzeige0.txt");
    ASSERT_TRUE(contents.open(QIODevice::ReadOnly));
    const QStringList lines = GridFile::decode(contents.readAll());
    // Column count, row count, the widths, then the rows.
    ASSERT_GT(lines.size(), 2);
    const int rowLine = 2 + lines[0].toInt();
    ASSERT_GT(lines.size(), rowLine);
    const QStringList row = lines[rowLine].split(u'\t');
    ASSERT_GE(row.size(), 3) << lines[rowLine].toStdString();
    EXPECT_EQ(row[0], QStringLiteral("00400"));
    EXPECT_EQ(row[1], QStringLiteral("n_soll"));
    // The controller's value, read while the port was open.
    EXPECT_EQ(row[2].trimmed(), QStringLiteral("16384"));
}
