// The built zorl_mon under its own X server, with the graph settings dialog
// open. The dialog blocks the mouse and the keys of the main window, but not
// an assistive technology: a screen reader triggers "Close project" through
// the accessibility bus (AT-SPI) all the same. The project then destroys the
// graphic window from inside the dialog's modal loop.

#include "desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

using namespace e2e;

namespace {

class GraphEndToEnd : public AccessibleDesktopTest {};

} // namespace

// Engineering mode: a new project with one graphic window whose settings
// dialog is open when the project is closed.
TEST_F(GraphEndToEnd, CloseProjectWhileTheGraphSettingsDialogIsOpen) {
    const QString folder = root_.path() + QStringLiteral("/new/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NO_FATAL_FAILURE(startProgram({"--engineering"}, QStringLiteral("zorl_monitor")));
    const QString main = main_;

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

    const Accessible entry =
        find(accessibleWindow(QStringLiteral("zorl_monitor")), QStringLiteral("Close project"));
    ASSERT_FALSE(entry.first.isEmpty()) << "\"Close project\" not found on the accessibility bus";
    doAction(entry);

    // The program lives on: the window has gone, its dialog closed without
    // taking anything over, and the project is stored.
    QThread::msleep(1000);
    ASSERT_EQ(program_.state(), QProcess::Running)
        << "exit status " << program_.exitCode()
        << (program_.exitStatus() == QProcess::CrashExit ? " (crashed)" : "");
    EXPECT_TRUE(
        waitFor([&] { return visibleWindow(QStringLiteral("graphic init")).isEmpty(); }, 3000));
    EXPECT_TRUE(visibleWindow(QStringLiteral("graphic window0")).isEmpty());
    EXPECT_TRUE(readText(folder + "complist.txt").startsWith("#grafik0;graphic window0\r\n"))
        << readText(folder + "complist.txt").toStdString();
    EXPECT_TRUE(readText(folder + "grafik0.txt").startsWith("koordenable1=1\r\n"));

    // And it ends as usual.
    ASSERT_NO_FATAL_FAILURE(closeAll());
}
