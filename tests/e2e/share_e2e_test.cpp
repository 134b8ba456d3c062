// Scripts share the monitor's line: the built zorl_mon serves its open port,
// and the built zorl attaches to it by itself.

#include "common/griddata.h"
#include "desktop.h"
#include "values/gridfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

using namespace e2e;

// Readable texts in failure messages.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

class ShareEndToEnd : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        const QString runtime = root_.path() + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkdir(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        project_ = root_.path() + QStringLiteral("/project/");
        copyFolder(QStringLiteral(DEMO_DIR "/project"), project_);
        ASSERT_NO_FATAL_FAILURE(setRecentProject(project_ + "zorl_mon.prj"));
        ASSERT_NO_FATAL_FAILURE(startSimulator(
            {QStringLiteral("--layout"), QStringLiteral(DEMO_DIR "/ctrlsim.layout")}));
    }

    struct Result {
        int code = -1;
        QString out, err;
    };
    // zorl on com1 with the project, as a script next to the monitor runs it.
    Result zorl(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(environment_);
        p.start(QStringLiteral(ZORL_PATH), QStringList{"-p", "com1", "-P", project_} + args);
        EXPECT_TRUE(p.waitForFinished(20000)) << args.join(' ').toStdString();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    bool connected() {
        return readText(start_ + QStringLiteral("v.txt")).contains(QStringLiteral("n_soll="));
    }
};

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

} // namespace

// In engineering mode the monitor serves its port: zorl reads and writes
// through it, and the display window shows the written value at its next
// tick. --direct does not share, and is told who holds the port.
TEST_F(ShareEndToEnd, EngineeringModeServesItsLineToScripts) {
    GridData grid(6, 2);
    grid.setCell(1, 1, QStringLiteral("n_soll"));
    grid.setCell(3, 1, QStringLiteral("D"));
    QFile rows(project_ + "anzeige1.txt");
    ASSERT_TRUE(rows.open(QIODevice::WriteOnly));
    rows.write(GridFile::encode(GridFile::linesOf(grid)));
    rows.close();
    ASSERT_NO_FATAL_FAILURE(
        writeText(project_ + "complist.txt",
                  {"#anzeige1;display window1", "left=650", "top=100", "height=300", "width=470",
                   "visible=true", "anzform=2", "eingabeform=1", "grafikform=1"}));

    ASSERT_NO_FATAL_FAILURE(startProgram({"--engineering"}, QStringLiteral("zorl_monitor")));
    // "&File", "Recent project" after "New project", "Open project" and "Close project".
    key(main_, {"alt+f", "Down", "Down", "Down", "Return"});
    ASSERT_FALSE(waitForWindow(QStringLiteral("display window1")).isEmpty());
    clickOpenSio();
    ASSERT_TRUE(waitFor([this] { return connected(); }, 10000)) << "no connection";

    const Result read = zorl({"read", "n_max", "--as", "N"});
    EXPECT_EQ(read.code, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, "2850.037\n");
    const Result written = zorl({"write", "n_soll", "1234"});
    EXPECT_EQ(written.code, 0) << written.err.toStdString();
    EXPECT_EQ(written.out, "1234\n");
    // The Python package, on the socket itself (Debian's python3, as CI has it).
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) {
        QProcess python;
        QProcessEnvironment env = environment_;
        env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(PYTHON_DIR));
        env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
        python.setProcessEnvironment(env);
        python.start(QStringLiteral("/usr/bin/python3"),
                     {"-c",
                      "import sys, zorl\n"
                      "with zorl.connect(port='com1', project=sys.argv[1]) as c:\n"
                      "    print(c.attached, c.read('n_max', rep='N'), c.read('n_soll'))\n",
                      project_});
        ASSERT_TRUE(python.waitForFinished(20000));
        EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), "True 2850.037 1234\n")
            << python.readAllStandardError().toStdString();
    }
    const Result direct = zorl({"--direct", "info"});
    EXPECT_EQ(direct.code, 1);
    EXPECT_EQ(direct.err,
              QStringLiteral("zorl: com1 is in use by zorl_mon (pid %1); start it with --serve to "
                             "share it\n")
                  .arg(program_.processId()));

    // A few ticks, then the window's contents are saved with what it shows.
    QThread::msleep(500);
    ASSERT_NO_FATAL_FAILURE(closeAll());
    const QStringList shown = displayRow(project_ + "anzeige1.txt", 1);
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown[1], QStringLiteral("n_soll"));
    EXPECT_EQ(shown[2].trimmed(), QStringLiteral("1234"));
}

// In the default mode only --serve shares the line; without it zorl says so.
TEST_F(ShareEndToEnd, DefaultModeServesWithServeOnly) {
    ASSERT_NO_FATAL_FAILURE(startProgram({}, QStringLiteral("zorl_monitor_nr")));
    key(main_, {"alt+f", "Down", "Return"});
    ASSERT_FALSE(waitForWindow(QStringLiteral("display window1")).isEmpty());
    clickOpenSio();
    ASSERT_TRUE(waitFor([this] { return connected(); }, 10000)) << "no connection";
    const Result held = zorl({"read", "n_soll"});
    EXPECT_EQ(held.code, 1);
    EXPECT_EQ(held.err,
              QStringLiteral("zorl: com1 is in use by zorl_mon (pid %1); start it with --serve to "
                             "share it\n")
                  .arg(program_.processId()));
    ASSERT_NO_FATAL_FAILURE(closeAll());

    QFile::remove(start_ + QStringLiteral("v.txt"));
    ASSERT_NO_FATAL_FAILURE(startProgram({"--serve"}, QStringLiteral("zorl_monitor_nr")));
    key(main_, {"alt+f", "Down", "Return"});
    ASSERT_FALSE(waitForWindow(QStringLiteral("display window1")).isEmpty());
    clickOpenSio();
    ASSERT_TRUE(waitFor([this] { return connected(); }, 10000)) << "no connection";
    const Result shared = zorl({"read", "n_soll"});
    EXPECT_EQ(shared.code, 0) << shared.err.toStdString();
    EXPECT_EQ(shared.out, "16384\n");
    ASSERT_NO_FATAL_FAILURE(closeAll());
}
