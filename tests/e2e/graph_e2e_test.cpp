// The built zorl_mon under its own X server, with the graph settings dialog
// open. The dialog blocks the mouse and the keys of the main window, but not
// an assistive technology: a screen reader triggers "Close project" through
// the accessibility bus (AT-SPI) all the same. The project then destroys the
// graphic window from inside the dialog's modal loop.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

struct Geometry {
    int x = 0, y = 0;
};

class GraphEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"xdotool", "Xvfb", "dbus-daemon", "gdbus"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << "needs " << tool;
        }
        for (int n = 400 + int(QCoreApplication::applicationPid() % 100); n < 700; ++n) {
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
        ASSERT_TRUE(waitFor(
            [this] { return QFileInfo::exists("/tmp/.X11-unix/X" + display_.mid(1)); }, 5000));

        // A session bus of our own; it starts the accessibility bus on demand.
        QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
        busEnv.insert(QStringLiteral("DISPLAY"), display_);
        bus_.setProcessEnvironment(busEnv);
        bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(bus_.waitForStarted(5000));
        ASSERT_TRUE(
            waitFor([this] { return bus_.waitForReadyRead(100) || bus_.canReadLine(); }, 5000));
        session_ = QString::fromLocal8Bit(bus_.readLine()).trimmed();
        ASSERT_FALSE(session_.isEmpty());

        const QString config = root_.path() + QStringLiteral("/config");
        QDir().mkpath(config);
        start_ = root_.path() + QStringLiteral("/start/");
        QDir().mkpath(start_);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_);
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.remove(QStringLiteral("KESTRO_STEP"));
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(start_);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    void TearDown() override {
        for (QProcess* p : {&program_, &bus_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(1000);
            }
        }
    }

    QString tool(const QString& program, const QStringList& args, int timeoutMs = 10000) {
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
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    QString xdo(const QStringList& args) { return tool(QStringLiteral("xdotool"), args); }

    QString waitForWindow(const QString& caption) {
        return xdo({"search", "--sync", "--onlyvisible", "--name", u'^' + caption + u'$'})
            .section(u'\n', 0, 0);
    }
    bool windowShown(const QString& caption) {
        return !xdo({"search", "--onlyvisible", "--name", u'^' + caption + u'$'}).isEmpty();
    }
    void key(const QString& window, const QStringList& keys) {
        xdo({"windowfocus", "--sync", window});
        for (const QString& k : keys) {
            xdo({"key", k});
            QThread::msleep(300);
        }
    }
    Geometry geometryOf(const QString& window) {
        Geometry g;
        for (const QString& line : xdo({"getwindowgeometry", "--shell", window}).split(u'\n')) {
            const int value = line.section(u'=', 1).toInt();
            if (line.startsWith("X="))
                g.x = value;
            else if (line.startsWith("Y="))
                g.y = value;
        }
        return g;
    }

    // --- the accessibility bus, through gdbus ---

    QString gdbus(const QString& address, const QString& dest, const QString& path,
                  const QStringList& method, int timeoutMs = 10000) {
        return tool(QStringLiteral("gdbus"),
                    QStringList{"call", "--address", address, "--dest", dest, "--object-path", path,
                                "--method"} +
                        method,
                    timeoutMs);
    }
    // (bus name, object path) of an accessible's children.
    QList<std::pair<QString, QString>> children(const QString& dest, const QString& path) {
        static const QRegularExpression child(
            QStringLiteral("\\('([^']*)', (?:objectpath )?'([^']*)'\\)"));
        QList<std::pair<QString, QString>> list;
        const QString reply =
            gdbus(a11y_, dest, path, {QStringLiteral("org.a11y.atspi.Accessible.GetChildren")});
        for (auto it = child.globalMatch(reply); it.hasNext();) {
            const auto m = it.next();
            list.append({m.captured(1), m.captured(2)});
        }
        return list;
    }
    QString accessibleName(const QString& dest, const QString& path) {
        static const QRegularExpression name(QStringLiteral("<'(.*)'>"));
        return name
            .match(gdbus(a11y_, dest, path,
                         {QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                          QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")}))
            .captured(1);
    }
    // The path of the first accessible named name below from, breadth first.
    QString find(const QString& dest, const QString& from, const QString& name) {
        QStringList queue{from};
        for (int seen = 0; !queue.isEmpty() && seen < 300; ++seen) {
            const QString path = queue.takeFirst();
            if (accessibleName(dest, path) == name)
                return path;
            for (const auto& [bus, child] : children(dest, path))
                queue.append(child);
        }
        return {};
    }
    // The program's main menu entry caption, triggered as a screen reader does.
    bool triggerMainMenuEntry(const QString& caption) {
        static const QRegularExpression address(QStringLiteral("\\('([^']*)',\\)"));
        a11y_ = address
                    .match(gdbus(session_, "org.a11y.Bus", "/org/a11y/bus",
                                 {QStringLiteral("org.a11y.Bus.GetAddress")}))
                    .captured(1);
        if (a11y_.isEmpty())
            return false;
        // The program registers there shortly after it has started.
        QString app, entry;
        waitFor(
            [&] {
                const QString root = QStringLiteral("/org/a11y/atspi/accessible/root");
                for (const auto& [name, path] :
                     children(QStringLiteral("org.a11y.atspi.Registry"), root)) {
                    if (accessibleName(name, path) != QLatin1String("zorl_mon"))
                        continue;
                    for (const auto& [bus, window] : children(name, path)) {
                        if (accessibleName(name, window) == QLatin1String("zorl_monitor")) {
                            app = name;
                            entry = find(name, window, caption);
                        }
                    }
                }
                return !entry.isEmpty();
            },
            10000);
        if (entry.isEmpty())
            return false;
        gdbus(a11y_, app, entry,
              {QStringLiteral("org.a11y.atspi.Action.DoAction"), QStringLiteral("0")}, 20000);
        return true;
    }

    QString display_, session_, a11y_, start_;
    QTemporaryDir root_;
    QProcess server_, bus_, program_;
};

} // namespace

// Engineering mode: a new project with one graphic window whose settings
// dialog is open when the project is closed.
TEST_F(GraphEndToEnd, CloseProjectWhileTheGraphSettingsDialogIsOpen) {
    const QString folder = root_.path() + QStringLiteral("/new/");
    ASSERT_TRUE(QDir().mkpath(folder));
    program_.start(QStringLiteral(ZORL_MON_PATH), {"--engineering"});
    ASSERT_TRUE(program_.waitForStarted(5000));
    const QString main = waitForWindow(QStringLiteral("zorl_monitor"));
    ASSERT_FALSE(main.isEmpty()) << "the main window did not appear";

    // "&File", "New project" in the folder, then "&Edit", "Add graphic window".
    key(main, {"alt+f", "Return"});
    ASSERT_FALSE(waitForWindow(QStringLiteral("New project")).isEmpty());
    xdo({"key", "ctrl+a"});
    xdo({"type", folder + QStringLiteral("zorl_mon.prj")});
    xdo({"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(folder + "zorl_mon.prj"); }, 5000));
    key(main, {"alt+e", "Down", "Down", "Return"});
    const QString graphic = waitForWindow(QStringLiteral("graphic window0"));
    ASSERT_FALSE(graphic.isEmpty());
    xdo({"windowmove", "--sync", graphic, "100", "300"});

    // Its "Edit", "Change graphic settings".
    const Geometry g = geometryOf(graphic);
    xdo({"mousemove", QString::number(g.x + 60), QString::number(g.y + 10), "click", "1"});
    QThread::msleep(300);
    key(graphic, {"Down", "Down", "Return"});
    ASSERT_FALSE(waitForWindow(QStringLiteral("graphic init")).isEmpty());

    ASSERT_TRUE(triggerMainMenuEntry(QStringLiteral("Close project")))
        << "\"Close project\" not found on the accessibility bus";

    // The program lives on: the window has gone, its dialog closed without
    // taking anything over, and the project is stored.
    QThread::msleep(1000);
    ASSERT_EQ(program_.state(), QProcess::Running)
        << "exit status " << program_.exitCode()
        << (program_.exitStatus() == QProcess::CrashExit ? " (crashed)" : "");
    EXPECT_TRUE(waitFor([&] { return !windowShown(QStringLiteral("graphic init")); }, 3000));
    EXPECT_FALSE(windowShown(QStringLiteral("graphic window0")));
    EXPECT_TRUE(readText(folder + "complist.txt").startsWith("#grafik0;graphic window0\r\n"))
        << readText(folder + "complist.txt").toStdString();
    EXPECT_TRUE(readText(folder + "grafik0.txt").startsWith("koordenable1=1\r\n"));

    // And it ends as usual.
    key(main, {"alt+f", "c"});
    ASSERT_TRUE(program_.waitForFinished(10000)) << "\"&Close all\" did not end the program";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
}
