/*
 * Drives the program under test on a private Xvfb display for end-to-end tests. DesktopTest::SetUp
 * picks a free display, starts Xvfb and builds environment_. startSimulator, useDemo and
 * startAccessibility add to environment_, and startProgram applies it, so those calls must come
 * before startProgram. Windows are found and driven through xdotool runs (tool, xdo).
 * Accessibility objects are reached with gdbus calls whose text replies are parsed with regular
 * expressions. TearDown resumes a stopped simulator and stops every process still running.
 */
#include "desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <signal.h>

namespace e2e {

// Polls every 50 ms; one last check after the deadline counts a condition met during the final
// sleep, and false means it never held.
bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

// An unreadable or absent file gives an empty string; Latin-1 maps each byte to one character.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Every line, the last too, ends in CRLF; an empty list still writes one CRLF.
void writeText(const QString& path, const QStringList& lines) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

// Copies only top-level files, no subfolders; QFile::copy does not overwrite a target that already
// exists.
void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files))
        QFile::copy(f.absoluteFilePath(), to + u'/' + f.fileName());
}

void DesktopTest::SetUp() {
    for (const char* t : {"xdotool", "Xvfb"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(t)).isEmpty())
            GTEST_SKIP() << "needs " << t;
    // A display number of this process's own range, so that tests running
    // side by side do not meet.
    for (int n = 100 + int(QCoreApplication::applicationPid() % 800); n < 999; ++n) {
        // A number is free only if neither its socket nor its lock file exists. The search starts
        // from the pid, e.g. pid 12345 gives 12345 % 800 = 345, so it starts at 445. If nothing up
        // to 998 is free, display_ stays empty and the assert below fails.
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) {
            display_ = QStringLiteral(":%1").arg(n);
            break;
        }
    }
    ASSERT_FALSE(display_.isEmpty());
    server_.start(QStringLiteral("Xvfb"),
                  {display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server_.waitForStarted(5000));
    // waitForStarted only means Xvfb launched; clients can connect once its socket file exists.
    ASSERT_TRUE(
        waitFor([this] { return QFileInfo::exists("/tmp/.X11-unix/X" + display_.mid(1)); }, 5000));
    start_ = root_.path() + QStringLiteral("/start/");
    config_ = root_.path() + QStringLiteral("/config");
    QDir().mkpath(start_);
    QDir().mkpath(config_ + QStringLiteral("/Tovi"));

    // Built once per test. Later start calls extend it, and startProgram hands it to the program.
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("DISPLAY"), display_);
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Settings are read and written under the temporary root, where setRecentProject puts its
    // file, not in the user's config.
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), config_);
    // A KESTRO_STEP value in the runner's own environment does not reach the program.
    environment_.remove(QStringLiteral("KESTRO_STEP"));
}

void DesktopTest::TearDown() {
    // A stopped simulator would not hear the end.
    if (sim_.state() != QProcess::NotRunning)
        ::kill(pid_t(sim_.processId()), SIGCONT);
    // The program is stopped before the simulator, bus and display it uses. Each process gets
    // SIGTERM, then is killed after 3 s, and is waited on again so it is reaped.
    for (QProcess* p : {&program_, &sim_, &bus_, &server_}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
    }
}

void DesktopTest::startSimulator(const QStringList& args) {
    // The simulator's first output line must be an absolute device path, which the program then
    // gets as KESTRO_COM1.
    sim_.start(QStringLiteral(CTRLSIM_PATH), args);
    ASSERT_TRUE(sim_.waitForStarted(5000));
    // waitForReadyRead covers new output; canReadLine covers a line already buffered before the
    // poll began.
    ASSERT_TRUE(waitFor([this] { return sim_.waitForReadyRead(100) || sim_.canReadLine(); }, 5000));
    device_ = QString::fromLocal8Bit(sim_.readLine()).trimmed();
    ASSERT_TRUE(device_.startsWith(u'/')) << device_.toStdString();
    environment_.insert(QStringLiteral("KESTRO_COM1"), device_);
}

void DesktopTest::setRecentProject(const QString& projectFile) {
    QFile conf(config_ + QStringLiteral("/Tovi/zorl_mon.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // Writes an INI-style file whose filename key names projectFile, under the config folder made
    // in SetUp.
    conf.write("[General]\nfilename=" + projectFile.toLocal8Bit() + "\n");
}

// Starts the simulator with the demo layout and copies the demo project into the temporary root,
// so edits never touch the source. The copy is then set as the recent project.
void DesktopTest::useDemo() {
    ASSERT_NO_FATAL_FAILURE(
        startSimulator({QStringLiteral("--layout"), QStringLiteral(DEMO_DIR "/ctrlsim.layout")}));
    project_ = root_.path() + QStringLiteral("/project/");
    copyFolder(QStringLiteral(DEMO_DIR "/project"), project_);
    ASSERT_NO_FATAL_FAILURE(setRecentProject(project_ + "zorl_mon.prj"));
}

void DesktopTest::startAccessibility() {
    for (const char* t : {"dbus-daemon", "gdbus"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(t)).isEmpty())
            GTEST_SKIP() << "needs " << t;
    // A session bus of our own; it starts the accessibility bus on demand.
    QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
    // The bus gets the system environment plus DISPLAY only, not environment_.
    busEnv.insert(QStringLiteral("DISPLAY"), display_);
    bus_.setProcessEnvironment(busEnv);
    // --print-address=1 writes the bus address to stdout as the first line, which is read below.
    bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus_.waitForStarted(5000));
    ASSERT_TRUE(waitFor([this] { return bus_.waitForReadyRead(100) || bus_.canReadLine(); }, 5000));
    session_ = QString::fromLocal8Bit(bus_.readLine()).trimmed();
    ASSERT_FALSE(session_.isEmpty());
    environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_);
    // Qt programs enable accessibility when this is set, so they register on the bus even without
    // a desktop session.
    environment_.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

void DesktopTest::startProgram(const QStringList& options, const QString& caption) {
    program_.setProcessEnvironment(environment_);
    program_.setWorkingDirectory(start_);
    // The program's output goes straight to this process's stdout and stderr.
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(QStringLiteral(ZORL_MON_PATH), options);
    ASSERT_TRUE(program_.waitForStarted(5000));
    // With an empty caption the call returns once the process starts, and main_ keeps its value.
    if (caption.isEmpty())
        return;
    main_ = waitForWindow(caption);
    ASSERT_FALSE(main_.isEmpty()) << "the main window did not appear";
}

void DesktopTest::closeAll() {
    // Keys alt+f then c pick the menu entry the message below names. The program must then exit by
    // itself within 10 s with code 0.
    key(main_, {"alt+f", "c"});
    ASSERT_TRUE(program_.waitForFinished(10000)) << "\"&Close all\" did not end the program";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
}

// Runs a helper with the system environment plus DISPLAY. On timeout it is killed, a non-fatal
// failure is added and an empty string returned. stderr is copied only when error is given, and
// stdout is returned trimmed.
QString DesktopTest::tool(const QString& program, const QStringList& args, int timeoutMs,
                          QByteArray* error) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << ' ' << args.join(u' ').toStdString()
                      << " timed out";
        return {};
    }
    if (error != nullptr)
        *error = p.readAllStandardError();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString DesktopTest::xdo(const QStringList& args, int timeoutMs) {
    // A window destroyed while xdotool looks at it, as when a project closes,
    // ends xdotool with BadWindow and no output. A search or a question is
    // then asked again; an action is never repeated.
    const bool query = args.value(0) == QLatin1String("search") || args.value(0).startsWith("get");
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QByteArray error;
        // All retries share one budget: after 4.5 s of a 5000 ms limit, the next run gets 500 ms,
        // and never less than 1 ms.
        const int left = std::max<int>(1, timeoutMs - int(timer.elapsed()));
        const QString out = tool(QStringLiteral("xdotool"), args, left, &error);
        // Only a query that hit BadWindow with time left runs again; anything else returns the
        // output as it is.
        if (!query || !error.contains("BadWindow") || timer.elapsed() >= timeoutMs)
            return out;
    }
}

QString DesktopTest::waitForWindow(const QString& caption) {
    // --name takes a regular expression, anchored here to the whole title. --sync makes xdotool
    // wait until one appears, bounded by xdo's timeout, and only the first id is returned.
    return xdo({"search", "--sync", "--onlyvisible", "--name", u'^' + caption + u'$'})
        .section(u'\n', 0, 0);
}

QString DesktopTest::visibleWindow(const QString& caption) {
    // Without --sync this returns at once, empty when no such window is shown.
    return xdo({"search", "--onlyvisible", "--name", u'^' + caption + u'$'}).section(u'\n', 0, 0);
}

bool DesktopTest::becomesVisible(const QString& caption, int ms) {
    return waitFor([&] { return !visibleWindow(caption).isEmpty(); }, ms);
}

QString DesktopTest::visiblePopup() {
    // A popup here is a visible window of class zorl_mon whose title is exactly zorl_mon. The
    // empty entry from splitting empty output is skipped.
    const QStringList ids = xdo({"search", "--onlyvisible", "--class", "^zorl_mon$"}).split(u'\n');
    for (const QString& id : ids) {
        if (!id.isEmpty() && xdo({"getwindowname", id}) == QLatin1String("zorl_mon"))
            return id;
    }
    return {};
}

void DesktopTest::key(const QString& window, const QStringList& keys) {
    // Focus is synced first so keys reach that window; the 300 ms pause after each key lets the
    // program react before the next.
    xdo({"windowfocus", "--sync", window});
    for (const QString& k : keys) {
        xdo({"key", k});
        QThread::msleep(300);
    }
}

void DesktopTest::click(int x, int y) {
    xdo({"mousemove", QString::number(x), QString::number(y), "click", "1"});
    QThread::msleep(300);
}

void DesktopTest::answerFileDialog(const QString& caption, const QString& path) {
    ASSERT_FALSE(waitForWindow(caption).isEmpty()) << caption.toStdString();
    // ctrl+a selects what the focused field holds, so the typed path replaces it; Return then
    // accepts.
    xdo({"key", "ctrl+a"});
    xdo({"type", path});
    xdo({"key", "Return"});
}

DesktopTest::Geometry DesktopTest::geometryOf(const QString& window) {
    Geometry g;
    // --shell prints KEY=value lines. Other lines are ignored, and a key not printed keeps the
    // value Geometry starts with.
    for (const QString& line : xdo({"getwindowgeometry", "--shell", window}).split(u'\n')) {
        const int value = line.section(u'=', 1).toInt();
        if (line.startsWith("X="))
            g.x = value;
        else if (line.startsWith("Y="))
            g.y = value;
        else if (line.startsWith("WIDTH="))
            g.width = value;
        else if (line.startsWith("HEIGHT="))
            g.height = value;
    }
    return g;
}

// Above the 19-pixel status bar.
void DesktopTest::clickOpenSio() {
    const Geometry m = geometryOf(main_);
    click(m.x + 72, m.y + m.height - 120 + 36);
}

// Same column as clickOpenSio, 40 pixels lower.
void DesktopTest::clickCloseSio() {
    const Geometry m = geometryOf(main_);
    click(m.x + 72, m.y + m.height - 120 + 76);
}

QString DesktopTest::gdbus(const QString& address, const QString& dest, const QString& path,
                           const QStringList& method, int timeoutMs) {
    // The first entry of method is the method name; the rest are passed as its arguments.
    return tool(QStringLiteral("gdbus"),
                QStringList{"call", "--address", address, "--dest", dest, "--object-path", path,
                            "--method"} +
                    method,
                timeoutMs);
}

QList<DesktopTest::Accessible> DesktopTest::children(const Accessible& of) {
    // Matches each ('bus', 'path') tuple in a GetChildren reply, with or without gdbus's
    // "objectpath " prefix. For example, (':1.5', '/a/b') yields {":1.5", "/a/b"}.
    static const QRegularExpression child(
        QStringLiteral("\\('([^']*)', (?:objectpath )?'([^']*)'\\)"));
    QList<Accessible> list;
    const QString reply = gdbus(a11y_, of.first, of.second,
                                {QStringLiteral("org.a11y.atspi.Accessible.GetChildren")});
    for (auto it = child.globalMatch(reply); it.hasNext();) {
        const auto m = it.next();
        list.append({m.captured(1), m.captured(2)});
    }
    return list;
}

QString DesktopTest::accessibleName(const Accessible& a) {
    // Properties.Get returns the name wrapped as <'...'>; a reply that does not match gives an
    // empty name.
    static const QRegularExpression name(QStringLiteral("<'(.*)'>"));
    return name
        .match(gdbus(a11y_, a.first, a.second,
                     {QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                      QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")}))
        .captured(1);
}

DesktopTest::Accessible DesktopTest::find(const Accessible& from, const QString& name) {
    // Breadth-first from from, looking at no more than 300 objects. If the name is not found, a
    // default Accessible with empty strings is returned.
    QList<Accessible> queue{from};
    for (int seen = 0; !queue.isEmpty() && seen < 300; ++seen) {
        const Accessible a = queue.takeFirst();
        if (accessibleName(a) == name)
            return a;
        queue.append(children(a));
    }
    return {};
}

DesktopTest::Accessible DesktopTest::accessibleWindow(const QString& caption, int ms) {
    static const QRegularExpression address(QStringLiteral("\\('([^']*)',\\)"));
    // The accessibility bus address is asked of the session bus once and cached in a11y_; every
    // later accessibility call goes to that bus.
    if (a11y_.isEmpty())
        a11y_ = address
                    .match(gdbus(session_, "org.a11y.Bus", "/org/a11y/bus",
                                 {QStringLiteral("org.a11y.Bus.GetAddress")}))
                    .captured(1);
    if (a11y_.isEmpty())
        return {};
    // The program registers there shortly after it has started.
    Accessible found;
    waitFor(
        [&] {
            // Each poll walks the registry again: applications named zorl_mon, then their windows
            // named caption, with the last match kept.
            const Accessible root{QStringLiteral("org.a11y.atspi.Registry"),
                                  QStringLiteral("/org/a11y/atspi/accessible/root")};
            for (const Accessible& app : children(root)) {
                if (accessibleName(app) != QLatin1String("zorl_mon"))
                    continue;
                for (const Accessible& window : children(app))
                    if (accessibleName(window) == caption)
                        found = window;
            }
            return !found.first.isEmpty();
        },
        ms);
    return found;
}

void DesktopTest::doAction(const Accessible& a) {
    // Invokes action 0 of the object, allowing the call up to 20 s.
    gdbus(a11y_, a.first, a.second,
          {QStringLiteral("org.a11y.atspi.Action.DoAction"), QStringLiteral("0")}, 20000);
}

QString DesktopTest::tableCell(const Accessible& table, int row, int column) {
    static const QRegularExpression cell(
        QStringLiteral("\\(\\('([^']*)', (?:objectpath )?'([^']*)'\\),\\)"));
    const auto m = cell.match(gdbus(a11y_, table.first, table.second,
                                    {QStringLiteral("org.a11y.atspi.Table.GetAccessibleAt"),
                                     QString::number(row), QString::number(column)}));
    if (!m.hasMatch())
        return QStringLiteral("<no cell>");
    return accessibleName({m.captured(1), m.captured(2)});
}

DesktopTest::Geometry DesktopTest::extents(const Accessible& a) {
    static const QRegularExpression box(
        QStringLiteral("\\(\\((-?\\d+), (-?\\d+), (\\d+), (\\d+)\\),\\)"));
    const auto m = box.match(
        gdbus(a11y_, a.first, a.second,
              {QStringLiteral("org.a11y.atspi.Component.GetExtents"), QStringLiteral("0")}));
    Geometry g;
    if (m.hasMatch())
        g = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
             m.captured(4).toInt()};
    return g;
}

} // namespace e2e
