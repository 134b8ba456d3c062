// The built zorl_mon against ctrlsim processes behind a symlink on com1, under
// its own X server: what the serial line does to the program. The status bar's
// colour tells the connection state from outside: red with "connect: fail",
// the button face with "connect: yes".

#include "desktop.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QThread>

using namespace e2e;

namespace {

void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000))
        p.kill();
    p.waitForFinished(1000);
}

class LineEndToEnd : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        import_ = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (import_.isEmpty())
            GTEST_SKIP() << "needs ImageMagick's import";
        link_ = root_.path() + QStringLiteral("/ttyCTRL");
        project_ = root_.path() + QStringLiteral("/project/");
        copyFolder(QStringLiteral(DEMO_DIR "/project"), project_);
        ASSERT_NO_FATAL_FAILURE(setRecentProject(project_ + "zorl_mon.prj"));
    }

    // Starts ctrlsim with the demo layout behind the link, which com1 names.
    void startSimulator(const QStringList& options = {}) {
        DesktopTest::startSimulator(
            QStringList{"--layout", QStringLiteral(DEMO_DIR "/ctrlsim.layout"), "--link", link_} +
            options);
        environment_.insert(QStringLiteral("KESTRO_COM1"), link_);
    }

    // Starts the program, opens the recent project and presses "Open sio".
    void startAndOpenSio(const QStringList& options) {
        ASSERT_NO_FATAL_FAILURE(startProgram(options, QStringLiteral("zorl_monitor_nr")));
        key(main_, {"alt+f", "Down", "Return"});
        ASSERT_FALSE(waitForWindow(QStringLiteral("display window1")).isEmpty());
        ASSERT_GT(geometryOf(main_).height, 120);
        clickOpenSio();
    }

    // The colour of the status bar's first panel, at its lower left corner.
    QColor statusColor() {
        const Geometry g = geometryOf(main_);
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

    QString import_, link_;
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

    ASSERT_NO_FATAL_FAILURE(closeAll());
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
