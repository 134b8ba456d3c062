#pragma once

// What the end-to-end tests share: the built zorl_mon under an X server of
// its own (no window manager: windows stay where the program puts them),
// optionally a ctrlsim process on com1 and a session bus with the
// accessibility bus, and xdotool to work the program as a user would.

#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace e2e {

// Polls done every 50 ms for up to ms milliseconds.
bool waitFor(const std::function<bool()>& done, int ms);
QString readText(const QString& path);
void writeText(const QString& path, const QStringList& lines);
void copyFolder(const QString& from, const QString& to);

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // ctrlsim with these arguments; device_ is the path it serves.
    void startSimulator(const QStringList& args);
    // The per-user setting that "Recent project" opens.
    void setRecentProject(const QString& projectFile);
    // The demo's simulator on com1 and a copy of the demo project in
    // project_, which "Recent project" opens.
    void useDemo();
    // A session bus with the accessibility bus, for the tests that work the
    // program as a screen reader does (skips without dbus-daemon or gdbus).
    void startAccessibility();
    // Starts zorl_mon in start_ and waits for its main window of that
    // caption (none: does not wait).
    void startProgram(const QStringList& options, const QString& caption);
    // Ends the program with "&File", "&Close all" and expects exit code 0.
    void closeAll();

    QString xdo(const QStringList& args, int timeoutMs = 10000);
    // Standard output; standard error goes to error where given.
    QString tool(const QString& program, const QStringList& args, int timeoutMs = 10000,
                 QByteArray* error = nullptr);
    // The first mapped window of exactly this caption, waiting up to 10 s for it.
    QString waitForWindow(const QString& caption);
    // The first mapped window of exactly this caption, now.
    QString visibleWindow(const QString& caption);
    bool becomesVisible(const QString& caption, int ms = 5000);
    // A mapped popup menu of the program: a window of its class named after it.
    QString visiblePopup();
    void key(const QString& window, const QStringList& keys);
    void click(int x, int y);
    // A file dialog of this caption gets the path typed in.
    void answerFileDialog(const QString& caption, const QString& path);

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry geometryOf(const QString& window);

    // The buttons of the main window's "Serial interface" group.
    void clickOpenSio();
    void clickCloseSio();

    // --- the accessibility bus, through gdbus ---
    using Accessible = std::pair<QString, QString>; // bus name, object path
    QString gdbus(const QString& address, const QString& dest, const QString& path,
                  const QStringList& method, int timeoutMs = 10000);
    QList<Accessible> children(const Accessible& of);
    QString accessibleName(const Accessible& a);
    // The first accessible named name below from, breadth first.
    Accessible find(const Accessible& from, const QString& name);
    // The program's top-level window of this caption, once it has registered.
    Accessible accessibleWindow(const QString& caption, int ms = 10000);
    // Triggers the action of an accessible (a menu entry, a button).
    void doAction(const Accessible& a);
    // The text of a table's cell.
    QString tableCell(const Accessible& table, int row, int column);
    // Where an accessible is on the screen.
    Geometry extents(const Accessible& a);

    QTemporaryDir root_;
    QString display_, device_, start_, config_, main_, session_, a11y_, project_;
    QProcess server_, sim_, program_, bus_;
    QProcessEnvironment environment_;
};

// The same, with the accessibility bus for the program.
class AccessibleDesktopTest : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (!IsSkipped())
            startAccessibility();
    }
};

} // namespace e2e
