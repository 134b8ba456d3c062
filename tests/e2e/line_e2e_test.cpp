// The built zorl_mon against ctrlsim processes behind a symlink on com1, under
// its own X server: what the serial line does to the program. The status bar's
// colour tells the connection state from outside: red with "connect: fail",
// the button face with "connect: yes".

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000))
        p.kill();
    p.waitForFinished(1000);
}

class LineEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        import_ = QStandardPaths::findExecutable(QStringLiteral("import"));
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xdotool_.isEmpty() || import_.isEmpty() || xvfb.isEmpty())
            GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";

        for (int n = 400 + int(QCoreApplication::applicationPid() % 100); n < 700; ++n) {
            if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
                !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) {
                display_ = QStringLiteral(":%1").arg(n);
                break;
            }
        }
        ASSERT_FALSE(display_.isEmpty());
        server_.start(xvfb, {display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        ASSERT_TRUE(server_.waitForStarted(5000));
        ASSERT_TRUE(waitFor(
            [this] { return QFileInfo::exists("/tmp/.X11-unix/X" + display_.mid(1)); }, 5000));

        link_ = root_.path() + QStringLiteral("/ttyCTRL");
        project_ = root_.path() + QStringLiteral("/project/");
        start_ = root_.path() + QStringLiteral("/start/");
        QDir().mkpath(project_);
        for (const QFileInfo& f :
             QDir(QStringLiteral(DEMO_DIR "/project")).entryInfoList(QDir::Files))
            QFile::copy(f.absoluteFilePath(), project_ + f.fileName());
        QDir().mkpath(start_);
        const QString config = root_.path() + QStringLiteral("/config");
        QDir().mkpath(config + QStringLiteral("/Tovi"));
        QFile conf(config + QStringLiteral("/Tovi/zorl_mon.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[General]\nfilename=" + (project_ + "zorl_mon.prj").toLocal8Bit() + "\n");
        conf.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("KESTRO_COM1"), link_);
        env.remove(QStringLiteral("KESTRO_STEP"));
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(start_);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    void TearDown() override {
        for (QProcess* p : {&program_, &sim_, &server_})
            stop(*p);
    }

    // Starts ctrlsim with the demo layout behind the link.
    void startSimulator(const QStringList& options = {}) {
        sim_.start(
            QStringLiteral(CTRLSIM_PATH),
            QStringList{"--layout", QStringLiteral(DEMO_DIR "/ctrlsim.layout"), "--link", link_} +
                options);
        ASSERT_TRUE(sim_.waitForStarted(5000));
        ASSERT_TRUE(
            waitFor([this] { return sim_.waitForReadyRead(100) || sim_.canReadLine(); }, 5000));
        const QString device = QString::fromLocal8Bit(sim_.readLine()).trimmed();
        ASSERT_TRUE(device.startsWith(u'/')) << device.toStdString();
    }

    QString xdo(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        p.setProcessEnvironment(env);
        p.start(xdotool_, args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "xdotool " << args.join(u' ').toStdString() << " timed out";
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry geometryOf(const QString& window) {
        Geometry g;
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

    // Starts the program, opens the recent project and presses "Open sio".
    void startAndOpenSio(const QStringList& options) {
        program_.start(QStringLiteral(ZORL_MON_PATH), options);
        ASSERT_TRUE(program_.waitForStarted(5000));
        window_ = xdo({"search", "--sync", "--name", "^zorl_monitor_nr$"}).section(u'\n', 0, 0);
        ASSERT_FALSE(window_.isEmpty()) << "the main window did not appear";
        xdo({"windowfocus", "--sync", window_});
        for (const char* key : {"alt+f", "Down", "Return"}) {
            xdo({"key", key});
            QThread::msleep(300);
        }
        ASSERT_FALSE(xdo({"search", "--sync", "--name", "^display window1$"}).isEmpty());
        // "Open sio" sits at (72, 36) in the client area above the status bar.
        const Geometry g = geometryOf(window_);
        ASSERT_GT(g.height, 120);
        xdo({"mousemove", QString::number(g.x + 72), QString::number(g.y + g.height - 120 + 36),
             "click", "1"});
    }

    // The colour of the status bar's first panel, at its lower left corner.
    QColor statusColor() {
        const Geometry g = geometryOf(window_);
        const QString shot = root_.path() + QStringLiteral("/shot.png");
        QFile::remove(shot);
        QProcess p;
        p.start(import_, {"-display", display_, "-window", "root", shot});
        if (!p.waitForFinished(10000))
            return {};
        const QImage image(shot);
        if (image.isNull())
            return {};
        return image.pixelColor(g.x + 3, g.y + g.height - 3);
    }
    bool statusRed() { return statusColor() == QColor(255, 0, 0); }
    // Connected: the last connect phase wrote the catalog of the demo's
    // variables, and the status bar is no longer red.
    bool connected() {
        return readText(start_ + QStringLiteral("v.txt")).contains("lastzyklus=") && !statusRed();
    }

    QString xdotool_, import_, display_, link_, project_, start_, window_;
    QTemporaryDir root_;
    QProcess server_, sim_, program_;
};

} // namespace

// The adapter is pulled and plugged in again: ctrlsim ends, then starts anew
// behind the same link. The program sees the device go, and reconnects when
// it is back, without "Close sio" and "Open sio".
TEST_F(LineEndToEnd, ReplugReconnects) {
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_NO_FATAL_FAILURE(startAndOpenSio({}));
    ASSERT_TRUE(waitFor([this] { return connected(); }, 10000)) << "no first connection";

    stop(sim_);
    EXPECT_TRUE(waitFor([this] { return statusRed(); }, 3000)) << "\"connect: fail\" not shown";
    // Away for a while: the program keeps trying, and keeps running.
    ASSERT_FALSE(program_.waitForFinished(1500)) << "the program ended";
    EXPECT_TRUE(statusRed());

    ASSERT_TRUE(QFile::remove(start_ + QStringLiteral("v.txt")));
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    EXPECT_TRUE(waitFor([this] { return connected(); }, 10000))
        << "not connected again after the device came back";

    xdo({"windowfocus", "--sync", window_});
    xdo({"key", "alt+f"});
    QThread::msleep(300);
    xdo({"key", "c"});
    ASSERT_TRUE(program_.waitForFinished(10000)) << "\"&Close all\" did not end the program";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
}

// "--step" reaches the library: against a controller that loses every second
// byte of a burst, the program with --step 10 opens the port and keeps
// failing its connection, alive and with "connect: fail". The same controller
// connects byte by byte, and a controller that takes bursts connects with
// --step 10.
TEST_F(LineEndToEnd, StepReachesTheLibrary) {
    const QString catalog = start_ + QStringLiteral("v.txt");
    ASSERT_NO_FATAL_FAILURE(startSimulator({"--baud", "115200", "--rx-buffer", "0"}));
    ASSERT_NO_FATAL_FAILURE(startAndOpenSio({"--step", "10"}));
    EXPECT_TRUE(waitFor([this] { return statusRed(); }, 4000)) << "the port was not opened";
    EXPECT_FALSE(program_.waitForFinished(2000)) << "the program ended";
    EXPECT_TRUE(statusRed());
    EXPECT_FALSE(QFileInfo::exists(catalog))
        << "connected in blocks to a controller that drops them";
    stop(program_);

    ASSERT_NO_FATAL_FAILURE(startAndOpenSio({}));
    EXPECT_TRUE(waitFor([this] { return connected(); }, 10000)) << "no connection byte by byte";
    stop(program_);
    stop(sim_);

    ASSERT_TRUE(QFile::remove(catalog));
    ASSERT_NO_FATAL_FAILURE(startSimulator({"--baud", "115200"}));
    ASSERT_NO_FATAL_FAILURE(startAndOpenSio({"--step", "10"}));
    EXPECT_TRUE(waitFor([this] { return connected(); }, 10000))
        << "no connection in blocks to a controller that takes them";
}
