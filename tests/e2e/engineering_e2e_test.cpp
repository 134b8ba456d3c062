// The built zorl_mon under its own X server, without a window manager,
// against a ctrlsim process on com1, worked with xdotool as a user would:
// switching projects in engineering mode, a sorted variable list through a
// reconnection, and the "&Window" menu after it was opened while empty.

#include "common/griddata.h"
#include "values/gridfile.h"

#include "desktop.h"
#include "tests/catalogs/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>

using namespace e2e;

namespace {

// A display window's contents file with one row naming the variable.
void writeDisplayRows(const QString& path, const QStringList& names) {
    GridData grid(6, int(names.size()) + 1);
    for (int r = 1; r <= names.size(); ++r) {
        grid.setCell(1, r, names[r - 1]);
        grid.setCell(3, r, QStringLiteral("D"));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(GridFile::encode(GridFile::linesOf(grid)));
}

// Data row `row` (1-based) of a display window's contents file.
QStringList displayRow(const QString& path, int row) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = GridFile::decode(f.readAll());
    if (lines.isEmpty())
        return {};
    const int at = 1 + lines[0].toInt() + row;
    return at < lines.size() ? lines[at].split(u'\t') : QStringList();
}

class ShellEndToEnd : public DesktopTest {};

} // namespace

// Engineering mode: a project is made, given a window, and then another
// project is opened. The first one is saved and closed before the second
// one's windows come, and the second one's files stay its own.
TEST_F(ShellEndToEnd, OpeningAnotherProjectSavesAndClosesTheOpenOne) {
    ASSERT_NO_FATAL_FAILURE(
        startSimulator({QStringLiteral("--layout"), QStringLiteral(DEMO_DIR "/ctrlsim.layout")}));
    const QString first = root_.path() + QStringLiteral("/first/");
    const QString second = root_.path() + QStringLiteral("/second/");
    QDir().mkpath(first);
    QDir().mkpath(second);
    ASSERT_NO_FATAL_FAILURE(writeText(second + "zorl_mon.prj", {"comx=0"}));
    ASSERT_NO_FATAL_FAILURE(
        writeText(second + "complist.txt",
                  {"#anzeige0;second display", "left=650", "top=100", "height=300", "width=470",
                   "visible=true", "anzform=1", "eingabeform=1", "grafikform=1"}));
    const QString secondList = readText(second + "complist.txt");

    ASSERT_NO_FATAL_FAILURE(startProgram({"--engineering"}, QStringLiteral("zorl_monitor")));
    // "&File", "New project", in the empty folder.
    key(main_, {"alt+f", "Return"});
    ASSERT_NO_FATAL_FAILURE(
        answerFileDialog(QStringLiteral("New project"), first + "zorl_mon.prj"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(first + "zorl_mon.prj"); }, 5000));
    // "&Edit", "Add display window".
    key(main_, {"alt+e", "Return"});
    ASSERT_FALSE(waitForWindow(QStringLiteral("display window0")).isEmpty());

    // "&File", "Open project": the second project.
    key(main_, {"alt+f", "Down", "Return"});
    ASSERT_NO_FATAL_FAILURE(
        answerFileDialog(QStringLiteral("Open project"), second + "zorl_mon.prj"));
    EXPECT_FALSE(waitForWindow(QStringLiteral("second display")).isEmpty())
        << "the second project's window was refused";
    EXPECT_TRUE(waitFor(
        [&] {
            return xdo({"search", "--name", "^display window0$"}).isEmpty();
        },
        5000))
        << "the first project's window lives on";
    EXPECT_TRUE(readText(first + "complist.txt").startsWith("#anzeige0;display window0\r\n"))
        << "the first project was not saved: " << readText(first + "complist.txt").toStdString();
    EXPECT_EQ(readText(second + "complist.txt"), secondList) << "written before its closing";

    ASSERT_NO_FATAL_FAILURE(closeAll());
    const QString list = readText(second + "complist.txt");
    EXPECT_TRUE(list.startsWith("#anzeige0;second display\r\n")) << list.toStdString();
    EXPECT_FALSE(list.contains("display window0")) << list.toStdString();
}

// 255 variables whose names run against their order in the address table:
// the alphabetic order turns the list upside down. After a reconnection the
// display window must still read v254 at v254's address.
TEST_F(ShellEndToEnd, SortedVariableListKeepsEachNameWithItsAddressThroughAReconnection) {
    const QString layout = root_.path() + QStringLiteral("/vars.layout");
    const QString project = root_.path() + QStringLiteral("/project/");
    QDir().mkpath(project);
    QStringList layoutLines{"plugcode 0x1234", "state on"};
    QStringList varlist;
    // Table entry i is v(254-i) at 0x1000 + 2i, holding 1000 + its number.
    for (int i = 0; i < 255; ++i) {
        const int number = 254 - i;
        const QString name = QStringLiteral("v%1").arg(number, 3, 10, QLatin1Char('0'));
        layoutLines << QStringLiteral("var %1 0x%2 %3")
                           .arg(name)
                           .arg(0x1000 + 2 * i, 4, 16, QLatin1Char('0'))
                           .arg(1000 + number);
        varlist << name + QStringLiteral("=1");
    }
    ASSERT_NO_FATAL_FAILURE(writeText(layout, layoutLines));
    ASSERT_NO_FATAL_FAILURE(writeText(project + "varlist.txt", varlist));
    ASSERT_NO_FATAL_FAILURE(writeText(project + "zorl_mon.prj", {"comx=0"}));
    ASSERT_NO_FATAL_FAILURE(
        writeText(project + "complist.txt",
                  {"#anzeige1;display window1", "left=650", "top=100", "height=300", "width=470",
                   "visible=true", "anzform=2", "eingabeform=1", "grafikform=1"}));
    ASSERT_NO_FATAL_FAILURE(writeDisplayRows(project + "anzeige1.txt", {"v254", "v000"}));
    ASSERT_NO_FATAL_FAILURE(startSimulator({QStringLiteral("--layout"), layout}));
    ASSERT_NO_FATAL_FAILURE(setRecentProject(project + "zorl_mon.prj"));

    ASSERT_NO_FATAL_FAILURE(startProgram({"--engineering"}, QStringLiteral("zorl_monitor")));
    // "&File", "Recent project" after "New project", "Open project" and "Close project".
    key(main_, {"alt+f", "Down", "Down", "Down", "Return"});
    const QString display = waitForWindow(QStringLiteral("display window1"));
    ASSERT_FALSE(display.isEmpty());
    clickOpenSio();
    const QString catalog = start_ + QStringLiteral("v.txt");
    ASSERT_TRUE(waitFor([&] { return readText(catalog).contains("v000=011FC;1"); }, 10000))
        << "no connection: " << readText(catalog).left(200).toStdString();
    EXPECT_TRUE(readText(catalog).startsWith("v254=01000;1\r\n"));

    // The display window's "Edit", "Show variable list"; in the list's "edit",
    // "variables in alphabetic order".
    key(display, {"alt+f", "Right", "Down", "Return"});
    const QString varlistWindow = waitForWindow(QStringLiteral("variable list"));
    ASSERT_FALSE(varlistWindow.isEmpty());
    xdo({"windowmove", "--sync", varlistWindow, "200", "300"});
    const Geometry v = geometryOf(varlistWindow);
    click(v.x + 45, v.y + 10);
    xdo({"key", "Down"});
    xdo({"key", "Down"});
    xdo({"key", "Return"});
    QThread::msleep(300);

    // The controller falls silent for a moment; the monitor reconnects by
    // itself and builds the catalog again.
    ASSERT_TRUE(QFile::remove(catalog));
    ASSERT_EQ(::kill(pid_t(sim_.processId()), SIGSTOP), 0);
    QThread::msleep(1000);
    ASSERT_EQ(::kill(pid_t(sim_.processId()), SIGCONT), 0);
    ASSERT_TRUE(waitFor([&] { return readText(catalog).contains("v000="); }, 10000))
        << "no reconnection";
    const QString rebuilt = readText(catalog);
    EXPECT_TRUE(rebuilt.contains("v254=01000;1\r\n")) << rebuilt.left(200).toStdString();
    EXPECT_TRUE(rebuilt.contains("v000=011FC;1\r\n")) << rebuilt.left(200).toStdString();
    // "Close sio", "Open sio": the same once more.
    clickCloseSio();
    ASSERT_TRUE(QFile::remove(catalog));
    clickOpenSio();
    ASSERT_TRUE(waitFor([&] { return readText(catalog).contains("v000="); }, 10000));
    EXPECT_TRUE(readText(catalog).contains("v254=01000;1\r\n"));
    // A few polls.
    QThread::msleep(1000);

    ASSERT_NO_FATAL_FAILURE(closeAll());
    const QStringList v254 = displayRow(project + "anzeige1.txt", 1);
    const QStringList v000 = displayRow(project + "anzeige1.txt", 2);
    ASSERT_GE(v254.size(), 3);
    ASSERT_GE(v000.size(), 3);
    EXPECT_EQ(v254[0], QStringLiteral("01000"));
    EXPECT_EQ(v254[1], QStringLiteral("v254"));
    EXPECT_EQ(v254[2].trimmed(), QStringLiteral("1254"));
    EXPECT_EQ(v000[0], QStringLiteral("011FC"));
    EXPECT_EQ(v000[2].trimmed(), QStringLiteral("1000"));
}

// The "&Window" menu opened before any window exists, then, once the
// project's windows are there, used to bring back a window closed with its
// "Close" entry.
TEST_F(ShellEndToEnd, WindowMenuOpenedWhileEmptyShowsItsEntriesLater) {
    ASSERT_NO_FATAL_FAILURE(
        startSimulator({QStringLiteral("--layout"), QStringLiteral(DEMO_DIR "/ctrlsim.layout")}));
    const QString project = root_.path() + QStringLiteral("/project/");
    QDir().mkpath(project);
    copyFolder(QStringLiteral(DEMO_DIR "/project"), project);
    ASSERT_NO_FATAL_FAILURE(setRecentProject(project + "zorl_mon.prj"));
    ASSERT_NO_FATAL_FAILURE(startProgram({}, QStringLiteral("zorl_monitor_nr")));

    key(main_, {"alt+w"});
    key(main_, {"Escape"});
    // "&File", "Recent project".
    key(main_, {"alt+f", "Down", "Return"});
    const QString display = waitForWindow(QStringLiteral("display window1"));
    ASSERT_FALSE(display.isEmpty());
    ASSERT_TRUE(becomesVisible(QStringLiteral("display window1")));
    // Its "&File", "&Close": hidden, not destroyed.
    key(display, {"alt+f", "c", "Return"});
    ASSERT_TRUE(
        waitFor([&] { return visibleWindow(QStringLiteral("display window1")).isEmpty(); }, 5000));

    // The popup is a window of the program's name.
    key(main_, {"alt+w"});
    QString popup;
    EXPECT_TRUE(waitFor([&] { return !(popup = visiblePopup()).isEmpty(); }, 3000))
        << "the \"&Window\" menu did not show";
    ASSERT_FALSE(popup.isEmpty());
    const Geometry menu = geometryOf(popup);
    EXPECT_GT(menu.height, 20);
    // Its first entry, clicked.
    click(menu.x + menu.width / 2, menu.y + 10);
    EXPECT_TRUE(becomesVisible(QStringLiteral("display window1")))
        << "the entry did not bring the window back";
    ASSERT_NO_FATAL_FAILURE(closeAll());
}
