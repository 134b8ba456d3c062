// The zorl program as a script runs it: against ctrlsim with the demo project.

#include "common/textfile.h"
#include "common/zorlerror.h"
#include "graphs/graphfile.h"
#include "sim/layout.h"
#include "sim/ptysim.h"
#include "trend/trendlog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable texts in failure messages.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The demo project folder given by the build; its variables, such as n_soll and n_max, are read by
// name.
const QString project = QStringLiteral(DEMO_DIR "/project");

// code stays -1 when zorl did not exit normally, so a crash never matches an expected exit code.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

// A line that is not a JSON object gives an empty object, so missing keys read as null instead of
// failing the parse.
QJsonObject json(const QString& line) {
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

// Starts the zorl binary with the given environment, writes input to its stdin and closes it, so
// serve sees the end of its input and exits; stdout and stderr are read once it has finished.
Result runZorl(const QStringList& args, const QByteArray& input = {},
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZORL_PATH), args);
    EXPECT_TRUE(p.waitForStarted(5000));
    p.write(input);
    p.closeWriteChannel();
    // The 30 s bound makes a hanging zorl fail the test instead of stalling it.
    EXPECT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
    Result r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Applies the demo layout file, the same one the separate ctrlsim process is started with, to an
// in-process simulator's controller.
void loadDemo(ctrlsim::PtySimulator& sim) {
    sim.withController(
        [](ctrlsim::Controller& c) { ctrlsim::Layout::load(DEMO_DIR "/ctrlsim.layout").apply(c); });
}

// Each test starts ctrlsim as its own process on a pseudo terminal and reaches it only through
// zorl processes; TearDown kills it, so the next test gets a fresh controller loaded from the
// layout.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        sim_.start(QStringLiteral(CTRLSIM_PATH), {"--layout", DEMO_DIR "/ctrlsim.layout"});
        ASSERT_TRUE(sim_.waitForStarted(5000));
        ASSERT_TRUE(sim_.waitForReadyRead(5000));
        // ctrlsim prints its pseudo terminal's device path as its first line; tests pass it to
        // zorl with -p.
        device_ = QString::fromLocal8Bit(sim_.readLine()).trimmed();
        ASSERT_TRUE(device_.startsWith(u'/'));
        env_ = QProcessEnvironment::systemEnvironment();
    }

    void TearDown() override {
        sim_.kill();
        sim_.waitForFinished(2000);
    }

    // zorl with the simulator's port and the demo project before args.
    Result zorl(const QStringList& args, const QByteArray& input = {}) {
        // Port and project options come before the command name, followed by the command and its
        // own options.
        return raw(QStringList{"-p", device_, "-P", project} + args, input);
    }

    // raw passes args unchanged, for runs that name their own port or project, or none.
    Result raw(const QStringList& args, const QByteArray& input = {}) {
        return runZorl(args, input, env_);
    }

    // A German locale for the process, so that a comma would show.
    void useGermanLocale() {
        const QString locales = dir_.filePath("locales");
        QDir().mkpath(locales);
        QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"});
        env_.insert("LOCPATH", locales);
        env_.insert("LC_ALL", "de_DE.UTF-8");
        env_.insert("LANG", "de_DE.UTF-8");
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    QProcess sim_;
    QString device_;
    QProcessEnvironment env_;
};

// Text info gives one "key: value" line each for port, baud, plug code and power state; baud is
// 115200 when no project or option sets it.
TEST_F(CliTest, InfoShowsPlugCodeAndState) {
    const Result text = zorl({"info"});
    EXPECT_EQ(text.code, 0) << text.err.toStdString();
    EXPECT_EQ(text.out, "port: " + device_ + "\nbaud: 115200\nplug code: 2A51\non: false\n");

    EXPECT_EQ(zorl({"on"}).code, 0);
    // --json info gives one object; on and off switch the state that info then reports.
    const QJsonObject o = json(zorl({"--json", "info"}).out);
    EXPECT_EQ(o["plug_code"].toString(), "2A51");
    EXPECT_EQ(o["on"].toBool(), true);
    EXPECT_EQ(zorl({"off"}).code, 0);
    EXPECT_EQ(json(zorl({"--json", "info"}).out)["on"].toBool(), false);
}

TEST_F(CliTest, PortAndBaudComeFromTheProject) {
    // comx and baudrate are list positions: com1..com8, 9600..115200.
    const QString folder = path("project");
    QDir().mkpath(folder);
    for (const QString& name : QDir(project).entryList(QDir::Files))
        QFile::copy(project + "/" + name, folder + "/" + name);
    // Positions count from 0: comx=2 selects com3 and baudrate=1 the second rate, 19200.
    TextFile::writeLines(folder + "/zorl_mon.prj", {"comx=2", "baudrate=1"});
    // KESTRO_COM3 gives the device zorl opens for com3, here the simulator's, as the plug code
    // read through it shows.
    env_.insert("KESTRO_COM3", device_);
    const QJsonObject o = json(raw({"--json", "-P", folder, "info"}).out);
    EXPECT_EQ(o["port"].toString(), "com3");
    EXPECT_EQ(o["baud"].toInt(), 19200);
    EXPECT_EQ(o["plug_code"].toString(), "2A51");
    // The options win over the project.
    const QJsonObject given =
        json(raw({"--json", "-P", folder, "-b", "57600", "-p", device_, "info"}).out);
    EXPECT_EQ(given["port"].toString(), device_);
    EXPECT_EQ(given["baud"].toInt(), 57600);
    // Without a project: com1 at 115200.
    env_.insert("KESTRO_COM1", device_);
    const QJsonObject plain = json(raw({"--json", "info"}).out);
    EXPECT_EQ(plain["port"].toString(), "com1");
    EXPECT_EQ(plain["baud"].toInt(), 115200);
    // A -P folder that does not exist is named in the error.
    EXPECT_EQ(raw({"-P", path("none"), "info"}).err,
              "zorl: " + path("none") + ": no such project folder\n");
}

TEST_F(CliTest, ReadsNamesAndAddressesInEveryRepresentation) {
    useGermanLocale();
    // N scales by 3000 for these names: 16384 × 3000 / 32768 = 1500 and 31130 × 3000 / 32768 =
    // 2850.037; --norm 1.5 replaces it, 31130 × 1.5 / 32768 = 1.425018; F divides by 32768,
    // 0.9500122. PWMCON's word 0x8001 reads as D -32767, U 32769 and $ 8001. Under the German
    // locale every decimal still prints with '.'.
    struct {
        QStringList args;
        QString out;
    } cases[] = {
        {{"read", "n_soll"}, "16384\n"},
        {{"read", "N_SOLL", "--as", "N"}, "1500\n"},
        {{"read", "n_max", "--as", "N"}, "2850.037\n"},
        {{"read", "n_max", "--as", "N", "--norm", "1.5"}, "1.425018\n"},
        {{"read", "n_max", "--as", "F"}, "0.9500122\n"},
        {{"read", "statuswort", "--as", "#"}, "0000.0000.0011.0001\n"},
        {{"read", "PWMCON", "--as", "$"}, "8001\n"},
        {{"read", "PWMCON"}, "-32767\n"},
        {{"read", "PWMCON", "--as", "U"}, "32769\n"},
        {{"read", "drehmoment_nm", "--as", "G"}, "12.5\n"},
        // An index adds to the catalog address as a plain number.
        {{"read", "kennlinie[2]"}, "4096\n"},
        {{"read", "kennlinie[4].low"}, "8192\n"},
        {{"read", "0x0400", "$400", "1024"}, "0x0400\t16384\n$400\t16384\n1024\t16384\n"},
        {{"read", "n_soll", "n_max"}, "n_soll\t16384\nn_max\t31130\n"},
    };
    for (const auto& c : cases) {
        const Result r = zorl(c.args);
        EXPECT_EQ(r.code, 0) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
    }
}

TEST_F(CliTest, ReadJsonCarriesAddressRawAndTypedValue) {
    const QStringList lines =
        zorl({"--json", "read", "n_max", "--as", "N"}).out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    // address is four hex digits, raw the word as an unsigned number, and value the reading in the
    // chosen type.
    const QJsonObject n = json(lines[0]);
    EXPECT_EQ(n["name"].toString(), "n_max");
    EXPECT_EQ(n["address"].toString(), "0406");
    EXPECT_EQ(n["raw"].toInt(), 31130);
    EXPECT_DOUBLE_EQ(n["value"].toDouble(), 2850.037);

    const QJsonObject hex = json(zorl({"--json", "read", "PWMCON", "--as", "$"}).out);
    EXPECT_EQ(hex["address"].toString(), "FF00");
    EXPECT_EQ(hex["value"].toString(), "8001");
    const QJsonObject g = json(zorl({"--json", "read", "drehmoment_nm", "--as", "G"}).out);
    EXPECT_EQ(g["value"].toDouble(), 12.5);
    // For G, raw is the float's IEEE 754 bit pattern, 0x41480000 for 12.5.
    EXPECT_EQ(g["raw"].toDouble(), 0x41480000); // 12.5f
}

TEST_F(CliTest, WriteSendsAsTheParameterWindowAndReadsBack) {
    useGermanLocale();
    // 1500.5 rpm of 3000 is 16389.46, sent as 16389.
    Result r = zorl({"write", "n_soll", "1500.5", "--as", "N"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The echo is the value read back after the write: 16389 × 3000 / 32768 = 1500.458, not the
    // 1500.5 given.
    EXPECT_EQ(r.out, "1500.458\n");
    EXPECT_EQ(zorl({"read", "n_soll"}).out, "16389\n");

    r = zorl({"write", "drehmoment_nm", "-2.25", "--as", "G"});
    EXPECT_EQ(r.out, "-2.25\n") << r.err.toStdString();
    // $ takes hex digits without prefix and echoes them in upper case; F "-.5" is -0.5 × 32768 =
    // -16384, shown -0.5; # takes binary digits, "101" is 5.
    EXPECT_EQ(zorl({"write", "0x0448", "7fff", "--as", "$"}).out, "7FFF\n");
    EXPECT_EQ(zorl({"write", "--as", "F", "n_soll", "-.5"}).out, "-0.5\n");
    EXPECT_EQ(zorl({"write", "steuerwort", "101", "--as", "#"}).out, "0000.0000.0000.0101\n");
    // D -5 is the word 0xFFFB, which raw gives unsigned as 65531.
    EXPECT_EQ(json(zorl({"--json", "write", "n_soll", "-5"}).out)["raw"].toInt(), 65531);
}

TEST_F(CliTest, OutOfRangeWritesNothing) {
    // 40000 exceeds D's top of 32767; 3000 rpm of 3000 would be 3000 × 32768 / 3000 = 32768; 1.5
    // is beyond F; the 17 binary digits need more than 16 bits. Each is refused with exit code 2.
    for (const QStringList& args :
         {QStringList{"write", "n_soll", "40000"},
          QStringList{"write", "n_soll", "3000", "--as", "N"},
          QStringList{"write", "n_soll", "1.5", "--as", "F"},
          QStringList{"write", "n_soll", "10000000000000000", "--as", "#"}}) {
        const Result r = zorl(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("out of range")) << r.err.toStdString();
    }
    // After the four refused writes n_soll still holds the layout's 16384.
    EXPECT_EQ(zorl({"read", "n_soll"}).out, "16384\n");
}

TEST_F(CliTest, BadInputsGiveOneMessageLineAndTheirExitCode) {
    const QString damaged = path("damaged.gda");
    TextFile::writeLines(damaged, {"x", "Steckercode = 2A51h", "Zeitbasis = many"});
    // A time base of 0 would put every sample at the same time.
    const QString still = path("still.gda");
    // A valid graph data file from GraphFile whose third line is then replaced by a time base of
    // 0.
    QStringList lines = GraphFile::dataLines(still, 0x2A51, GraphSettings{}, SampleBuffer{});
    lines[2] = "Zeitbasis = 0";
    TextFile::writeLines(still, lines);
    struct {
        QStringList args;
        int code;
        QString message;
    } cases[] = {
        {{"frob"}, 2, "zorl: unknown command 'frob' (see zorl --help)"},
        {{}, 2, "zorl: no command given (see zorl --help)"},
        {{"--bogus", "info"}, 2, "zorl: Unknown option 'bogus'."},
        {{"read", "n_soll", "--bogus"}, 2, "zorl: read: Unknown option 'bogus'."},
        {{"read"}, 2, "zorl: read needs a variable"},
        {{"read", "nope"}, 2, "zorl: unknown variable nope"},
        {{"read", "0x10000"}, 2, "zorl: 0x10000: not an address from 0 to 0xFFFF"},
        {{"read", "n_soll", "--as", "X"}, 2, "zorl: --as takes one of D U $ # F N G, not 'X'"},
        {{"read", "0x400", "--as", "N"}, 2, "zorl: 0x400: N needs a scaling value: give --norm"},
        {{"read", "n_soll", "--as", "N", "--norm", "1,5"},
         2,
         "zorl: --norm takes a number with '.' decimals, not '1,5'"},
        {{"-b", "fast", "info"},
         2,
         "zorl: --baud takes a whole number from 1 to 4000000, not 'fast'"},
        {{"--step", "0", "info"}, 2, "zorl: --step takes a whole number from 1 to 100, not '0'"},
        {{"write", "n_soll"}, 2, "zorl: write needs a variable and a value"},
        {{"write", "n_soll", "abc"}, 2, "zorl: 'abc' is not a value of type D"},
        {{"write", "n_soll", "1,5", "--as", "F"},
         2,
         "zorl: '1,5' is not a value of type F (use '.' for decimals)"},
        {{"write", "0x400", "1", "--as", "N", "--norm", "0"},
         2,
         "zorl: 0x400: N needs a scaling value other than 0: give --norm"},
        {{"watch", "n_soll", "--interval", "0"},
         2,
         "zorl: --interval takes a whole number from 1 to 3600000, not '0'"},
        {{"log", "n_soll"}, 2, "zorl: log needs --out FILE.csv"},
        {{"log", "n_soll", "--out", "/nonexistent/x.csv"},
         2,
         "zorl: Cannot create file \"/nonexistent/x.csv\": No such file or directory\n"},
        {{"record", "--channels", "n_soll", "--trigger", "n_soll", "--out", "/nonexistent/x.gda"},
         2,
         "zorl: Cannot create file \"/nonexistent/x.gda\": no such folder\n"},
        {{"record", "--channels", "n_soll", "--out", "x.gda"},
         2,
         "zorl: record needs --trigger VAR"},
        {{"record", "--channels", "a,b,c,d", "--trigger", "n_soll", "--out", "x.gda"},
         2,
         "zorl: --channels takes one to three variables separated by commas"},
        {{"record", "--channels", "n_soll", "--trigger", "n_soll", "--mode", "sometimes", "--out",
          "x.gda"},
         2,
         "zorl: --mode takes auto or manual, not 'sometimes'"},
        {{"measure", damaged},
         2,
         "zorl: File \"" + damaged + "\" is not a grafics data file: line 3"},
        {{"measure", still, "--from", "50", "--to", "120"},
         2,
         "zorl: File \"" + still + "\" is not a grafics data file: line 3 (time base below 1).\n"},
        {{"measure", path("missing.gda")}, 2, "zorl: Cannot open file"},
        {{"measure", damaged, "--channel", "4"},
         2,
         "zorl: --channel takes a whole number from 1 to 3, not '4'"},
        {{"-p", "/dev/nonexistent", "info"},
         1,
         "zorl: /dev/nonexistent: the port cannot be opened"},
    };
    for (const auto& c : cases) {
        // Cases that give their own -p go through raw, so the simulator's port is not added in
        // front.
        const Result r = c.args.startsWith("-p") ? raw(c.args) : zorl(c.args);
        const QString args = c.args.join(' ');
        EXPECT_EQ(r.code, c.code) << args.toStdString() << ": " << r.err.toStdString();
        // Each failure writes exactly one line to stderr, starting with its message, and nothing
        // to stdout; bad arguments and files exit with 2, the unopenable port with 1.
        EXPECT_TRUE(r.err.startsWith(c.message))
            << args.toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << args.toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.toStdString();
    }
}

TEST_F(CliTest, SilentLineFailsWithinTheTimeOuts) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // openpty gives a terminal pair with no program on the far end, so zorl's requests get no
    // answer.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    for (const QStringList& args :
         {QStringList{"read", "0x400"}, QStringList{"info"}, QStringList{"on"}}) {
        QElapsedTimer clock;
        clock.start();
        const Result r = raw(QStringList{"-p", QString::fromLatin1(name)} + args);
        EXPECT_EQ(r.code, 1);
        // Each command exits with 1 and the "does not answer" line, all within 5 s.
        EXPECT_EQ(r.err, QStringLiteral("zorl: %1: the controller does not answer\n").arg(name));
        EXPECT_LT(clock.elapsed(), 5000);
    }
    // watch keeps going: a failed read is a gap, and the exit code tells.
    const Result watch = raw({"-p", QString::fromLatin1(name), "watch", "0x400", "0x402", "--count",
                              "2", "--interval", "10"});
    EXPECT_EQ(watch.code, 1);
    // Each of the two ticks prints a line of two empty fields separated by a TAB, keeping the
    // column layout.
    EXPECT_EQ(watch.out, "\t\n\t\n");
    // 2 variables × 2 ticks = 4 reads, all failed, reported once at the end.
    EXPECT_EQ(watch.err, QStringLiteral("zorl: 4 of 4 reads failed on %1\n").arg(name));

    // A controller that answers but never gets a recording ready.
    const Result r =
        zorl({"record", "--channels", "n_soll", "--trigger", "n_soll", "--mode", "manual",
              "--level", "30000", "--timeout", "0.5", "--out", path("never.gda")});
    // The recording fails with exit code 1, and no output file is left behind.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "zorl: " + device_ + ": no ready byte within 0.5 s\n");
    EXPECT_FALSE(QFile::exists(path("never.gda")));
    close(slave);
    close(master);
}

TEST_F(CliTest, WatchPrintsALinePerTick) {
    Result r = zorl({"watch", "n_soll", "n_max", "--count", "3", "--interval", "50"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Three ticks, one line each, values in argument order separated by TABs.
    EXPECT_EQ(r.out, "16384\t31130\n16384\t31130\n16384\t31130\n");
    r = zorl({"--json", "watch", "n_max", "--as", "N", "--count", "2", "--interval", "50"});
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The second tick's time is at least one 50 ms interval from the start.
    EXPECT_DOUBLE_EQ(json(lines[1])["values"].toArray()[0].toDouble(), 2850.037);
    EXPECT_GE(json(lines[1])["time_s"].toDouble(), 0.05);
}

TEST_F(CliTest, LogWritesTheTrendFormatAndEndsCleanlyOnCtrlCTermOrHangUp) {
    useGermanLocale();
    // Each of SIGINT, SIGTERM and SIGHUP must end the log with exit code 0 and a complete file.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const QString out = path(QStringLiteral("night%1.csv").arg(signal));
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(ZORL_PATH, {"-p", device_, "-P", project, "log", "n_ist", "n_max", "--as", "N",
                            "--interval", "50", "--out", out});
        ASSERT_TRUE(p.waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        auto rows = [&] {
            QFile f(out);
            return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
        };
        // Waits, at most 10 s, for the header and five rows before sending the signal.
        while (rows() < 6 && clock.elapsed() < 10000)
            QThread::msleep(50);
        ::kill(static_cast<pid_t>(p.processId()), signal);
        // NormalExit means zorl caught the signal and returned instead of being killed by it.
        ASSERT_TRUE(p.waitForFinished(5000));
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

        const QByteArray bytes = TextFile::readBytes(out);
        // The file starts with the trend header, every line ends with CRLF, and the last line is
        // complete.
        EXPECT_TRUE(bytes.startsWith("time_s,time,n_ist,n_max\r\n"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        const TrendLog::Log log = TrendLog::read(out);
        ASSERT_GE(log.seconds.size(), 5u);
        EXPECT_EQ(log.names, (QStringList{"n_ist", "n_max"}));
        for (size_t i = 0; i < log.seconds.size(); ++i) {
            // n_max, read as N, is 2850.037 in every row; n_ist in column 0 must parse as one
            // positive number, which a ',' decimal would split in two.
            EXPECT_NEAR(log.values[i][1], 2850.037, 1e-9);
            EXPECT_GT(log.values[i][0], 0); // a fractional rpm with '.', not a comma split
        }
        EXPECT_GT(log.seconds.back(), log.seconds.front());
    }

    // --duration ends it by itself.
    const Result r = zorl(
        {"log", "n_soll", "--interval", "100", "--duration", "0.35", "--out", path("short.csv")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // 0.35 s at 100 ms per tick gives a few rows; 2 to 4 allows for start-up and timing.
    const size_t written = TrendLog::read(path("short.csv")).seconds.size();
    EXPECT_GE(written, 2u);
    EXPECT_LE(written, 4u);
}

TEST_F(CliTest, RecordWritesGraphDataAsTheGraphicWindowSavesIt) {
    const QString out = path("step.gda");
    Result r =
        zorl({"record", "--channels", "i_ist_u,i_ist_v,n_soll", "--trigger", "i_ist_u", "--mode",
              "manual", "--edge", "falling", "--level", "-1", "--timebase", "3", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = TextFile::readLines(out);
    // 11 header lines, then one line per sample, 200 of them.
    ASSERT_EQ(lines.size(), 211);
    // The header holds the file's own path, plug code, time base, level, trigger mode and edge,
    // then a line per channel and one for the trigger variable with address, name and scaling,
    // then the type letters.
    EXPECT_EQ(lines.mid(0, 11),
              (QStringList{out, "Steckercode = 2A51h", "Zeitbasis = 3", "Level = -1",
                           "Triggermodus = MANUELL", "Flanke = FALLEND", "0412\ti_ist_u\t32768\t",
                           "0414\ti_ist_v\t32768\t", "0400\tn_soll\t32768\t",
                           "0412\ti_ist_u\t32768\t", "D\tD\tD\tD\t"}));
    const GraphFile::GraphData data = GraphFile::loadData(out);
    // n_soll, channel 3, holds 16384 up to the last sample.
    EXPECT_EQ(data.samples.rows[2][199], 16384);

    const QString csv = path("step.csv");
    r = zorl({"record", "--channels", "n_soll,n_max", "--trigger", "n_soll", "--out", csv});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList rows = TextFile::readLines(csv);
    // A .csv output gives a header and 200 rows of time and values; rows[2] is the second sample,
    // at time 1.
    ASSERT_EQ(rows.size(), 201);
    EXPECT_EQ(rows[0], "time,n_soll,n_max");
    EXPECT_EQ(rows[2], "1,16384,31130");
}

// A step of channel 1 (letter U) and the same samples on channel 2 (letter F).
QString writeStep(const QString& file) {
    GraphSettings settings;
    settings.timeBase = 2;
    settings.zuord.varname = {"speed", "copy", "", ""};
    settings.vartyp = {1, 2, 0, 0};
    SampleBuffer samples;
    for (int i = 0; i < SampleBuffer::kPlotted; ++i) {
        // Channel 1 is 0 for samples 0 to 19, 1200 for 20 to 29 and 1000 after; with time base 2,
        // sample i is at time 2i.
        const double v = i < 20 ? 0 : (i < 30 ? 1200 : 1000);
        samples.rows[0][i] = samples.rows[1][i] = v;
    }
    TextFile::writeLines(file, GraphFile::dataLines(file, 0x2A51, settings, samples));
    return file;
}

TEST_F(CliTest, MeasureGivesTheTableFiguresBetweenSnappedTimes) {
    useGermanLocale();
    const QString file = writeStep(path("step.gda"));
    QJsonObject o = json(raw({"--json", "measure", file}).out);
    EXPECT_EQ(o["name"].toString(), "speed");
    EXPECT_EQ(o["min"].toDouble(), 0);
    EXPECT_EQ(o["max"].toDouble(), 1200);
    EXPECT_EQ(o["y0"].toDouble(), 0);
    EXPECT_EQ(o["yf"].toDouble(), 1000);
    // Overshoot is (max - final) / final: (1200 - 1000) / 1000 = 20 %.
    EXPECT_DOUBLE_EQ(o["overshoot_pct"].toDouble(), 20);
    // dt spans the whole record: 199 sample steps × time base 2 = 398.
    EXPECT_EQ(o["dt"].toDouble(), 398);
    EXPECT_EQ(o["step"], true);

    // Channel 3 holds nothing: no step, and the plain figures stay.
    o = json(raw({"--json", "measure", file, "--channel", "3"}).out);
    EXPECT_EQ(o["step"], false);
    EXPECT_TRUE(o["overshoot_pct"].isNull() && o["rise_time"].isNull());
    // The mean of an all-zero channel.
    EXPECT_EQ(o["mean"].toDouble(), 0);
    EXPECT_TRUE(raw({"measure", file, "--channel", "3"}).out.contains("rise time\tno step\n"));

    // 41 lies halfway between the samples at 40 and 42: the lower one wins.
    o = json(raw({"--json", "measure", file, "--from", "41", "--to", "59.2"}).out);
    EXPECT_EQ(o["from"].toDouble(), 40);
    // 59.2 snaps to the nearer sample, at 60. From 40 to 60 the channel goes from 1200 at sample
    // 20 to 1000 at sample 30, so dy is -200 and dt 20.
    EXPECT_EQ(o["to"].toDouble(), 60);
    EXPECT_EQ(o["min"].toDouble(), 1000);
    EXPECT_EQ(o["dy"].toDouble(), -200);
    EXPECT_EQ(o["dt"].toDouble(), 20);

    // Channel 2 is chart 2's F; --as and --norm override it.
    o = json(raw({"--json", "measure", file, "--channel", "2"}).out);
    // F divides by 32768: 1200 / 32768.
    EXPECT_DOUBLE_EQ(o["max"].toDouble(), 1200.0 / 32768);
    o = json(raw({"--json", "measure", file, "--channel", "2", "--as", "N", "--norm", "3000"}).out);
    EXPECT_DOUBLE_EQ(o["max"].toDouble(), 1200.0 * 3000 / 32768);

    const Result text = raw({"measure", file, "--channel", "2"});
    EXPECT_EQ(text.code, 0);
    // Text gives six significant digits: 1200 / 32768 = 0.0366211.
    EXPECT_TRUE(text.out.contains("max\t0.0366211\n")) << text.out.toStdString();
}

// Channel 1 a sine of 1000 with a period of 25 samples, channel 2 a first
// order step (gain 8000, time constant 30, dead time 20), channel 3 flat;
// time base 2.
QString writeAnalysis(const QString& file) {
    GraphSettings settings;
    settings.timeBase = 2;
    settings.zuord.varname = {"wave", "step", "flat", ""};
    SampleBuffer samples;
    for (int i = 0; i < SampleBuffer::kPlotted; ++i) {
        const double t = 2.0 * i;
        // 25 samples per period, amplitude 1000 around 5000.
        samples.rows[0][i] = std::round(5000 + 1000 * std::sin(2 * M_PI * i / 25.0 + 0.4));
        // 1000 up to t = 20, then rising toward 9000 with time constant 30.
        samples.rows[1][i] =
            std::round(1000 + (t > 20 ? 8000 * (1 - std::exp(-(t - 20) / 30)) : 0));
        samples.rows[2][i] = 300;
    }
    TextFile::writeLines(file, GraphFile::dataLines(file, 0x2A51, settings, samples));
    return file;
}

TEST_F(CliTest, MeasureGivesTheSpectrumPeaksAndWritesTheSpectrum) {
    useGermanLocale();
    const QString file = writeAnalysis(path("wave.gda"));
    const QString csv = path("spectrum.csv");
    // 500 us per time unit: a sample every 1 ms, the sine at 40 Hz.
    const Result r =
        raw({"--json", "measure", file, "--spectrum", "--sample-period-us", "500", "--out", csv});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = json(r.out);
    // hertz is true because a sample period was given.
    EXPECT_TRUE(o["hertz"].toBool());
    // 200 samples.
    EXPECT_EQ(o["samples"].toInt(), 200);
    const QJsonArray channels = o["channels"].toArray();
    ASSERT_EQ(channels.size(), 3);
    const QJsonObject wave = channels[0].toObject();
    EXPECT_EQ(wave["name"].toString(), "wave");
    EXPECT_NEAR(wave["peak_amplitude"].toDouble(), 1000, 10);
    // A flat channel has no peak, so peak_frequency is null.
    EXPECT_TRUE(channels[2].toObject()["peak_frequency"].isNull()); // flat

    // The file: a frequency column and a column per channel, '.' decimals,
    // up to half the sample rate.
    const QStringList rows = TextFile::readLines(csv);
    ASSERT_GT(rows.size(), 200);
    EXPECT_EQ(rows[0], "frequency (Hz),wave,step,flat");
    // The last row is half the sample rate: 1 ms per sample is 1000 Hz, so 500.
    EXPECT_EQ(rows.last().section(',', 0, 0), "500");
    // The test takes row 2's frequency as the bin spacing and allows the peak 1 % of it from 40
    // Hz.
    const double bin = rows[2].section(',', 0, 0).toDouble();
    EXPECT_GT(bin, 0);
    EXPECT_NEAR(wave["peak_frequency"].toDouble(), 40, 0.01 * bin);
    // Fields are separated by ',' and no ';' appears, even under the German locale.
    EXPECT_FALSE(rows.join('\n').contains(';'));

    // Without a sample period, cycles per sample; as text, a line per channel.
    const Result text = raw({"measure", file, "--spectrum"});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].section('\t', 0, 0), "wave");
    // Without a period the frequency is in cycles per sample: 1 / 25 = 0.04.
    EXPECT_NEAR(lines[0].section('\t', 1, 1).toDouble(), 0.04, 0.0005);
    // The flat channel prints its name and two empty fields.
    EXPECT_EQ(lines[2], "flat\t\t");
}

TEST_F(CliTest, MeasureFitsTheStep) {
    useGermanLocale();
    const QString file = writeAnalysis(path("step.gda"));
    // Channel 2 is the first order step with dead time; K, T and L must come within 2 % of 8000,
    // 30 and 20.
    QJsonObject o = json(raw({"--json", "measure", file, "--fit", "--channel", "2"}).out);
    EXPECT_EQ(o["model"].toString(), "FOPDT");
    EXPECT_NEAR(o["K"].toDouble(), 8000, 160);
    EXPECT_NEAR(o["T"].toDouble(), 30, 0.6);
    EXPECT_NEAR(o["L"].toDouble(), 20, 0.4);
    EXPECT_TRUE(o["wn"].isNull() && o["zeta"].isNull());
    EXPECT_LT(o["nrmse_pct"].toDouble(), 0.5);
    // Without a sample period the fit is in time units; a second order fit is reported beside it.
    EXPECT_FALSE(o["seconds"].toBool());
    EXPECT_TRUE(o["sopdt"].toObject()["zeta"].isDouble());
    // In seconds with a sample period.
    o = json(
        raw({"--json", "measure", file, "--fit", "--channel", "2", "--sample-period-us", "500"})
            .out);
    // 30 time units × 500 µs = 0.015 s.
    EXPECT_NEAR(o["T"].toDouble(), 0.015, 0.0003);
    EXPECT_TRUE(o["seconds"].toBool());
    // No step, no model.
    o = json(raw({"--json", "measure", file, "--fit", "--channel", "3"}).out);
    // With no step the model key is present but null.
    EXPECT_TRUE(o.contains("model") && o["model"].isNull());

    const Result text = raw({"measure", file, "--fit", "--channel", "2"});
    EXPECT_TRUE(text.out.startsWith("model\tFOPDT\nK\t")) << text.out.toStdString();
}

TEST_F(CliTest, MeasureChecksItsArgumentsBeforeWritingTheSpectrum) {
    const QString file = writeAnalysis(path("wave.gda"));
    // A file that every refused run must leave as "mine".
    const QString kept = path("kept.csv");
    TextFile::writeLines(kept, {"mine"});
    const QString damaged = path("damaged.gda");
    TextFile::writeLines(damaged, {"x", "Steckercode = 2A51h", "Zeitbasis = many"});
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{"measure", file, "--spectrum", "--fit"},
         "zorl: measure takes either --spectrum or --fit"},
        {{"measure", file, "--fit", "--out", kept}, "zorl: --out goes with --spectrum"},
        {{"measure", file, "--spectrum", "--sample-period-us", "0", "--out", kept},
         "zorl: --sample-period-us takes a time above 0"},
        {{"measure", damaged, "--spectrum", "--out", kept}, "zorl: File \""},
        {{"measure", file, "--spectrum", "--out", "/nonexistent/x.csv"},
         "zorl: Cannot create file \"/nonexistent/x.csv\": no such folder"},
    };
    for (const auto& [args, message] : cases) {
        const Result r = raw(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(message)) << r.err.toStdString();
        // Each refusal comes before the --out file is touched, so it still holds "mine".
        EXPECT_EQ(TextFile::readLines(kept), QStringList{"mine"}) << args.join(' ').toStdString();
    }
}

TEST_F(CliTest, ServeAnswersEachRequestOnOneOpenPort) {
    const QString gda = writeStep(path("step.gda"));
    // One stdin carries a good read, a write, an unknown name, a line that is not JSON, info, an
    // out-of-range write, a read back, a measure and an unknown op.
    const QByteArray requests = "{\"id\":1,\"op\":\"read\",\"var\":\"n_max\",\"as\":\"N\"}\n"
                                "{\"id\":2,\"op\":\"write\",\"var\":\"n_soll\",\"value\":1000}\n"
                                "{\"id\":3,\"op\":\"read\",\"var\":\"nope\"}\n"
                                "not json\n"
                                "{\"id\":5,\"op\":\"info\"}\n"
                                "{\"id\":6,\"op\":\"write\",\"var\":\"n_soll\",\"value\":40000}\n"
                                "{\"id\":7,\"op\":\"read\",\"var\":\"n_soll\"}\n"
                                "{\"id\":8,\"op\":\"measure\",\"file\":\"" +
                                gda.toUtf8() +
                                "\"}\n"
                                "{\"id\":9,\"op\":\"frob\"}\n";
    const Result r = zorl({"serve"}, requests);
    // serve exits with 0 at the end of its input even though several requests failed.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Exactly one reply line per request line, in order.
    ASSERT_EQ(lines.size(), 9) << r.out.toStdString();
    EXPECT_DOUBLE_EQ(json(lines[0])["value"].toDouble(), 2850.037);
    EXPECT_EQ(json(lines[1])["value"].toInt(), 1000);
    EXPECT_EQ(json(lines[2])["error"].toString(), "zorl: unknown variable nope");
    EXPECT_EQ(json(lines[2])["code"].toInt(), 2);
    // toBool(true) makes a missing ok key fail the check.
    EXPECT_EQ(json(lines[2])["ok"].toBool(true), false);
    // The line that is not JSON has no id, so its reply's id is null.
    EXPECT_TRUE(json(lines[3])["id"].isNull());
    EXPECT_EQ(json(lines[3])["code"].toInt(), 2);
    EXPECT_EQ(json(lines[4])["plug_code"].toString(), "2A51");
    EXPECT_EQ(json(lines[5])["code"].toInt(), 2);
    // The refused 40000 left n_soll at 1000.
    EXPECT_EQ(json(lines[6])["value"].toInt(), 1000);
    EXPECT_EQ(json(lines[7])["max"].toDouble(), 1200);
    EXPECT_EQ(json(lines[8])["error"].toString(), "zorl: unknown op 'frob'");
    // Replies echo ids 1 to 9; the null id of reply 3 reads as 0.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(json(lines[i])["id"].toInt(), i == 3 ? 0 : i + 1);
}

TEST_F(CliTest, EveryCommandExplainsItselfWithAnExample) {
    // Each command's help starts with its usage line, shows an example naming the command and
    // mentions --port.
    for (const char* command : {"info", "read", "write", "watch", "log", "record", "step", "on",
                                "off", "measure", "serve"}) {
        const Result r = raw({command, "--help"});
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: zorl %1 [options]").arg(command)))
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Example:\n  "))) << command;
        EXPECT_TRUE(r.out.contains(QStringLiteral(" %1").arg(command))) << command;
        EXPECT_TRUE(r.out.contains("--port")) << command;
    }
    const Result help = raw({"--help"});
    EXPECT_EQ(help.code, 0);
    // The general help gives measure a one-line description followed by an example line.
    EXPECT_TRUE(help.out.contains("  measure  figures of a graph data file's channel\n"
                                  "             zorl --json measure"));
    EXPECT_EQ(raw({"--version"}).out, "zorl 1.10\n");
}

// A port that another program holds is not a missing one; the holder is
// named where its lock file tells it.
TEST_F(CliTest, ABusyPortNamesItsHolder) {
    // A zorl serve holds the port; waiting for its first reply makes sure it has opened the port
    // before the next zorl tries.
    QProcess holder;
    holder.setProcessEnvironment(env_);
    holder.start(QStringLiteral(ZORL_PATH), {"-p", device_, "-P", project, "serve"});
    ASSERT_TRUE(holder.waitForStarted(5000));
    holder.write(R"({"id":1,"op":"info"})"
                 "\n");
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    const Result held = zorl({"info"});
    EXPECT_EQ(held.code, 1);
    // The refusal names the holding program and its pid, and exits with 1.
    EXPECT_EQ(held.err.toStdString(), QStringLiteral("zorl: %1 is in use by zorl (pid %2)\n")
                                          .arg(device_)
                                          .arg(holder.processId())
                                          .toStdString());
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));

    // A monitor that does not serve the port is told how to share it.
    const QString monitor = path("zorl_mon");
    // A symlink runs the same binary under the name zorl_mon; the refusal then names zorl_mon and
    // adds how to share the port.
    ASSERT_TRUE(QFile::link(ZORL_PATH, monitor));
    QProcess notServing;
    notServing.setProcessEnvironment(env_);
    notServing.start(monitor, {"-p", device_, "serve"});
    ASSERT_TRUE(notServing.waitForStarted(5000));
    notServing.write(R"({"id":1,"op":"info"})"
                     "\n");
    ASSERT_TRUE(notServing.waitForReadyRead(10000));
    EXPECT_EQ(zorl({"info"}).err.toStdString(),
              QStringLiteral("zorl: %1 is in use by zorl_mon (pid %2); start it with --serve to "
                             "share it\n")
                  .arg(device_)
                  .arg(notServing.processId())
                  .toStdString());
    notServing.closeWriteChannel();
    ASSERT_TRUE(notServing.waitForFinished(5000));

    // Held without a lock file: busy all the same, by someone unnamed.
    const int fd = ::open(device_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const Result locked = zorl({"info"});
    EXPECT_EQ(locked.code, 1);
    // The flock alone makes the port busy; with no holder known, the message says "another
    // program".
    EXPECT_EQ(locked.err.toStdString(),
              QStringLiteral("zorl: %1 is in use by another program\n").arg(device_).toStdString());
    ::close(fd);
    // Closing the descriptor drops the lock, and info works again.
    EXPECT_EQ(zorl({"info"}).code, 0);
}

// A monitor that serves the port: zorl attaches to its socket and prints
// and exits as it does on a port of its own; --direct does not attach.
TEST_F(CliTest, CommandsAttachToAMonitorThatServesThePort) {
    // A runtime folder of the test's own; XDG_RUNTIME_DIR points zorl and the fixture at it.
    const QString runtime = path("run");
    ASSERT_TRUE(QDir().mkdir(runtime));
    // Owner-only access, the mode the XDG base directory rules ask of a runtime folder.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_.insert("XDG_RUNTIME_DIR", runtime);
    const QList<QStringList> commands = {
        {"read", "n_soll"},
        {"--json", "read", "n_max", "--as", "N"},
        {"read", "PWMCON", "statuswort", "--as", "$"},
        {"read", "drehmoment_nm", "--as", "G"},
        {"read", "n_soll", "nope"},
        {"write", "0x0440", "1500.5", "--as", "N", "--norm", "3000"},
        {"--json", "write", "0x0442", "-5"},
        {"write", "0x0444", "-2.25", "--as", "G"},
        {"write", "n_soll", "40000"},
        {"step", "n_soll", "500", "--record", "n_soll", "--back"},
        {"info"},
        {"--json", "on"},
        {"info"},
        {"off"},
    };
    // Each command's result on the port directly, before the monitor starts; the attached runs
    // must match them.
    std::vector<Result> direct;
    for (const QStringList& c : commands)
        direct.push_back(zorl(c));

    QProcess monitor;
    monitor.setProcessEnvironment(env_);
    // The fixture serves the port for the device and project; its first output line is its socket
    // path under run/zorl/.
    monitor.start(SERVE_FIXTURE_PATH, {device_, project});
    ASSERT_TRUE(monitor.waitForReadyRead(10000)) << monitor.readAllStandardError().toStdString();
    ASSERT_TRUE(monitor.readLine().startsWith(runtime.toLocal8Bit() + "/zorl/"));
    for (std::size_t i = 0; i < direct.size(); ++i) {
        const Result attached = zorl(commands[static_cast<qsizetype>(i)]);
        SCOPED_TRACE(commands[static_cast<qsizetype>(i)].join(' ').toStdString());
        // Exit code, stdout and stderr must all match, errors and JSON included.
        EXPECT_EQ(attached.code, direct[i].code);
        EXPECT_EQ(attached.out, direct[i].out);
        EXPECT_EQ(attached.err, direct[i].err);
    }
    EXPECT_EQ(zorl({"read", "0x0442"}).out, "-5\n");

    // A recording runs in the monitor, its file written where we asked.
    const Result recorded = zorl({"--json", "record", "--channels", "n_soll,n_max", "--trigger",
                                  "n_soll", "--out", path("step.gda")});
    EXPECT_EQ(recorded.code, 0) << recorded.err.toStdString();
    // The recording runs in the monitor, and the JSON names the output path the client gave.
    EXPECT_EQ(json(recorded.out)["out"], path("step.gda"));
    QFile written(path("step.gda"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith(QFile::encodeName(path("step.gda")) +
                                             "\r\nSteckercode = 2A51h\r\n"));

    // --direct skips the socket and tries the port itself, which the fixture holds.
    const Result refused = zorl({"--direct", "info"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, QStringLiteral("zorl: %1 is in use by zorl_serve_fixt (pid %2)\n")
                               .arg(device_)
                               .arg(monitor.processId()));
    monitor.closeWriteChannel();
    EXPECT_TRUE(monitor.waitForFinished(5000));
}

// One request line to a running zorl serve and its reply (empty when none
// comes within 10 s).
static QJsonObject serveRequest(QProcess& zorl, const QByteArray& line) {
    // Sends one request line, then waits for a whole reply line; partial data keeps it waiting.
    zorl.write(line + "\n");
    while (!zorl.canReadLine())
        if (!zorl.waitForReadyRead(10000))
            return QJsonObject();
    return json(QString::fromUtf8(zorl.readLine()));
}

// serve against a simulator in this process, whose faults and address
// table the test can change between requests.
TEST(CliServe, ReadsTheAddressTableAgainAfterTheLineFailed) {
    ctrlsim::PtySimulator sim;
    loadDemo(sim);
    QProcess zorl;
    // serve runs as a separate process against the in-process simulator, which the test changes
    // between requests.
    zorl.start(ZORL_PATH, {"-p", QString::fromStdString(sim.path()), "-P", project, "serve"});
    ASSERT_TRUE(zorl.waitForStarted(5000));
    auto request = [&](const QByteArray& line) { return serveRequest(zorl, line); };
    const QByteArray readSpeed = R"({"id":1,"op":"read","var":"n_soll"})";
    EXPECT_EQ(request(readSpeed)["value"].toInt(), 16384);

    sim.setSilent(true);
    // A silent simulator fails the read with code 1.
    EXPECT_EQ(request(readSpeed)["code"].toInt(), 1);
    // Another controller program answers: its first variable lies elsewhere.
    sim.setSilent(false);
    sim.withController([](ctrlsim::Controller& c) {
        std::vector<uint16_t> table = c.addressTable();
        // Entry 0 of the address table, n_soll's, now points at 0x0406, n_max's address.
        table[0] = 0x0406;
        c.setAddressTable(table);
    });
    const QJsonObject after = request(readSpeed);
    // serve reads the table again after the failure, so n_soll now reports address 0406 and
    // n_max's 31130.
    EXPECT_EQ(after["address"].toString(), "0406");
    EXPECT_EQ(after["value"].toInt(), 31130);
    zorl.closeWriteChannel();
    EXPECT_TRUE(zorl.waitForFinished(5000));
}

TEST_F(CliTest, ARefusedRunLeavesItsOutputFileAlone) {
    // A trend file already at the path; every refused run must leave its bytes unchanged.
    const QByteArray kept = "time_s,time,n_soll\r\n0.000,2026-12-13T08:00:00.000,16384\r\n";
    struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"log", "0x0400", "--as", "N"}, "zorl: 0x0400: N needs a scaling value: give --norm\n"},
        {{"log", "n_soll", "nope"}, "zorl: unknown variable nope\n"},
        {{"log", "n_soll", "--as", "X"}, "zorl: --as takes one of D U $ # F N G, not 'X'\n"},
        {{"record", "--channels", "n_soll,nope", "--trigger", "n_soll"},
         "zorl: unknown variable nope\n"},
        {{"record", "--channels", "n_soll", "--trigger", "n_soll", "--mode", "x"},
         "zorl: --mode takes auto or manual, not 'x'\n"},
    };
    const QString file = path("keep.csv");
    for (const auto& c : cases) {
        const QString args = c.args.join(' ');
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kept);
        f.close();
        // Each case fails an argument or name check, with exit code 2 and its exact message.
        const Result r = zorl(c.args + QStringList{"--out", file});
        EXPECT_EQ(r.code, 2) << args.toStdString();
        EXPECT_EQ(r.err, c.message) << args.toStdString();
        EXPECT_EQ(TextFile::readBytes(file), kept) << args.toStdString();
    }
}

TEST_F(CliTest, OnlyRegularFilesAreReadAsGraphData) {
    // Neither blocks on a FIFO without a writer nor reads an endless device.
    const QString fifo = path("pipe.gda");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& file : {QStringLiteral("/dev/zero"), fifo}) {
        const QString message =
            "zorl: File \"" + file + "\" is not a grafics data file: not a regular file.";
        const Result r = raw({"measure", file});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, message + "\n");
        // serve's load op refuses the same files with the same message and code 2.
        const QJsonObject load = json(
            raw({"serve"}, "{\"id\":1,\"op\":\"load\",\"file\":\"" + file.toUtf8() + "\"}\n").out);
        EXPECT_EQ(load["code"].toInt(), 2);
        EXPECT_EQ(load["error"].toString(), message);
    }
}

TEST_F(CliTest, LogRowsReachTheDiskWithinASecond) {
    // Ticks 0.9 s apart: the row of the first tick must not wait for the
    // third. The header is on disk as soon as the file exists.
    const QString out = path("slow.csv");
    QProcess p;
    // Ticks 0.9 s apart; no -P, since a plain address needs no project.
    p.start(ZORL_PATH, {"-p", device_, "log", "0x0400", "--interval", "900", "--out", out});
    ASSERT_TRUE(p.waitForStarted(5000));
    auto lines = [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    QElapsedTimer clock;
    clock.start();
    while (lines() < 1 && clock.elapsed() < 10000)
        QThread::msleep(10);
    // Exactly the header line, before any tick's row.
    ASSERT_EQ(lines(), 1);
    clock.restart();
    while (lines() < 2 && clock.elapsed() < 5000)
        QThread::msleep(10);
    // Time from the header to the first row.
    const qint64 firstRow = clock.elapsed();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
    // 1.5 s leaves room for the 0.9 s tick but not for a row held back until a later tick.
    EXPECT_LT(firstRow, 1500);
}

TEST_F(CliTest, AFailedWriteFailsTheLogRun) {
    // A file size limit stands in for a full disk; the signal it raises is
    // ignored, so that the write fails with EFBIG.
    const QString out = path("full.csv");
    QProcess p;
    // ulimit -f caps the size of files the exec'ed zorl writes; "sh" fills $0 so that "$@" is zorl
    // with its arguments.
    p.start("sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$@\"", "sh", ZORL_PATH, "-p", device_,
                   "log", "0x0400", "0x0402", "--interval", "2", "--out", out});
    // Ticks every 2 ms reach the cap quickly, and zorl must end by itself.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    // One line naming the file, and exit code 1.
    EXPECT_TRUE(err.startsWith("zorl: Cannot write file \"" + out + "\": ")) << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
}

// The bytes of a file, read without Qt, which cannot spell every name.
QByteArray localBytes(const QByteArray& name) {
    // "<missing>" when the file cannot be opened, so a comparison fails with a readable value.
    QByteArray bytes;
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

TEST_F(CliTest, FileNamesThatAreNotUtf8KeepTheirBytes) {
    // "caf" and Latin-1 e acute; QProcess passes text, so a shell makes the bytes.
    const QByteArray stem = QFile::encodeName(dir_.path()) + "/caf";
    const auto run = [&](const QString& script) {
        QProcess p;
        // The script gets zorl as $0, then device, project and stem as $1 to $3.
        p.start("sh", {"-c", script, ZORL_PATH, device_, project, QFile::decodeName(stem)});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    // log, record and measure each use the same stem; measure reads the .gda that record wrote.
    run(R"(exec "$0" -p "$1" -P "$2" log 0x0400 --interval 50 --duration 0.2 --out "$3$(printf '\351').csv")");
    run(R"(exec "$0" -p "$1" -P "$2" record --channels n_soll --trigger n_soll --out "$3$(printf '\351').gda")");
    run(R"(exec "$0" measure "$3$(printf '\351').gda")");

    QByteArrayList names;
    DIR* folder = ::opendir(QFile::encodeName(dir_.path()).constData());
    ASSERT_NE(folder, nullptr);
    // readdir gives names as raw bytes; entries starting with '.' are skipped.
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.')
            names << entry->d_name;
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    // Exactly two files, each with the byte 0xE9 intact.
    EXPECT_EQ(names, (QByteArrayList{"caf\xe9.csv", "caf\xe9.gda"}));
    EXPECT_TRUE(localBytes(stem + "\xe9.csv").startsWith("time_s,time,0x0400\r\n0.000,"));
    // Line 1 of a graph data file is its own name, byte for byte.
    EXPECT_TRUE(
        localBytes(stem + "\xe9.gda").startsWith(stem + "\xe9.gda\r\nSteckercode = 2A51h\r\n"));
}

// The commands against a simulator in this process, whose memory and byte
// log the test can reach.
class CliSim : public ::testing::Test {
  protected:
    // The simulator lives in this process; loadDemo gives it the demo layout.
    void SetUp() override { loadDemo(sim_); }

    Result zorl(const QStringList& args, const QByteArray& input = {}) {
        // Prepends the in-process simulator's path and the demo project.
        return runZorl(QStringList{"-p", QString::fromStdString(sim_.path()), "-P", project} + args,
                       input);
    }
    // Reads a word from the simulator's memory directly, not over the line.
    uint16_t word(uint16_t address) {
        uint16_t w = 0;
        sim_.withController([&](ctrlsim::Controller& c) { w = c.word(address); });
        return w;
    }

    ctrlsim::PtySimulator sim_;
};

TEST_F(CliSim, AValueThatIsNotExactlyOfItsTypeIsRefusedAndNothingIsSent) {
    sim_.withController([](ctrlsim::Controller& c) { c.setWord(0x0440, 0x1234); });
    // Clears the byte log so any request a case sends would show.
    sim_.clearLog();
    // # takes only binary digits, so "2" and "12" are refused; D refuses a fraction, $ a sign, and
    // D, # and G an empty value.
    struct {
        const char* value;
        const char* letter;
    } cases[] = {{"2", "#"}, {"12", "#"},  {"abc", "#"}, {"", "#"}, {"1 1", "#"},
                 {"", "D"},  {"1.5", "D"}, {"-1", "$"},  {"", "G"}};
    for (const auto& c : cases) {
        const Result r = zorl({"write", "0x0440", c.value, "--as", c.letter});
        EXPECT_EQ(r.code, 2) << c.letter << " '" << c.value << "'";
        EXPECT_EQ(r.err, QStringLiteral("zorl: '%1' is not a value of type %2\n")
                             .arg(QLatin1String(c.value), QLatin1String(c.letter)));
    }
    // Refusal comes before any talk with the controller: no byte on the line and 0x1234 unchanged.
    EXPECT_TRUE(sim_.log().empty()) << "nothing went out on the line";
    EXPECT_EQ(word(0x0440), 0x1234);

    // A JSON number is the word's value for "$" and "#", not their digits.
    const QStringList replies =
        zorl({"serve"},
             "{\"id\":1,\"op\":\"write\",\"var\":\"0x0440\",\"value\":255,\"as\":\"$\"}\n"
             "{\"id\":2,\"op\":\"write\",\"var\":\"0x0442\",\"value\":5,\"as\":\"#\"}\n"
             "{\"id\":3,\"op\":\"write\",\"var\":\"0x0444\",\"value\":2.5,\"as\":\"$\"}\n"
             "{\"id\":4,\"op\":\"write\",\"var\":\"0x0444\",\"value\":65536,\"as\":\"$\"}\n"
             "{\"id\":5,\"op\":\"write\",\"var\":\"0x0444\",\"value\":\"2\",\"as\":\"#\"}\n")
            .out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(replies.size(), 5);
    // 255 as $ writes 0x00FF; 5 as # writes binary 0101.
    EXPECT_EQ(json(replies[0])["value"].toString(), "00FF");
    EXPECT_EQ(word(0x0440), 0x00FF);
    EXPECT_EQ(json(replies[1])["value"].toString(), "0000.0000.0000.0101");
    EXPECT_EQ(word(0x0442), 5);
    // 2.5 is not a word, 65536 needs more than 16 bits, and the JSON string "2" as # is refused as
    // on the command line.
    EXPECT_EQ(json(replies[2])["error"].toString(), "zorl: '2.5' is not a value of type $");
    EXPECT_EQ(json(replies[3])["error"].toString(),
              "zorl: 65536 is out of range for type $; nothing written");
    EXPECT_EQ(json(replies[4])["error"].toString(), "zorl: '2' is not a value of type #");
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(json(replies[i])["code"].toInt(), 2) << i;
}

TEST_F(CliSim, WhatIsWrittenReadsBackWithItsSign) {
    // Each case writes 0x0440, checks the word, then reads it back with the same options for the
    // same text. -1 as F is -32768, the word 0x8000; -3000 as N of 3000 is also 0x8000; U 32768 is
    // that word unsigned.
    struct {
        QStringList write;
        QStringList rep;
        QString shown;
        uint16_t word;
    } cases[] = {
        {{"0x0440", "-32768"}, {}, "-32768\n", 0x8000},
        {{"0x0440", "-1"}, {"--as", "F"}, "-1\n", 0x8000},
        {{"0x0440", "-3000"}, {"--as", "N", "--norm", "3000"}, "-3000\n", 0x8000},
        {{"0x0440", "-1"}, {}, "-1\n", 0xFFFF},
        {{"0x0440", "32767"}, {}, "32767\n", 0x7FFF},
        {{"0x0440", "32768"}, {"--as", "U"}, "32768\n", 0x8000},
    };
    for (const auto& c : cases) {
        const QString what = (c.write + c.rep).join(' ');
        const Result w = zorl(QStringList{"write"} + c.write + c.rep);
        EXPECT_EQ(w.code, 0) << what.toStdString() << w.err.toStdString();
        EXPECT_EQ(w.out, c.shown) << what.toStdString();
        EXPECT_EQ(word(0x0440), c.word) << what.toStdString();
        EXPECT_EQ(zorl(QStringList{"read", "0x0440"} + c.rep).out, c.shown) << what.toStdString();
    }
}

TEST_F(CliSim, FloatsBeyondNumbersAreTextInJson) {
    sim_.withController([](ctrlsim::Controller& c) {
        c.setFloat(0x0600, std::numeric_limits<float>::infinity());
        c.setFloat(0x0604, -std::numeric_limits<float>::infinity());
        c.setFloat(0x0608, std::numeric_limits<float>::quiet_NaN());
    });
    const Result text = zorl({"read", "0x0600", "0x0604", "0x0608", "--as", "G"});
    // Text output prints G infinities and NaN as inf, -inf and nan.
    EXPECT_EQ(text.out, "0x0600\tinf\n0x0604\t-inf\n0x0608\tnan\n");
    const QStringList lines = zorl({"--json", "read", "0x0600", "0x0604", "0x0608", "--as", "G"})
                                  .out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // JSON has no number for these, so the value is a string.
    EXPECT_EQ(json(lines[0])["value"].toString(), "inf");
    EXPECT_EQ(json(lines[1])["value"].toString(), "-inf");
    EXPECT_EQ(json(lines[2])["value"].toString(), "nan");
    // raw is the bit pattern of +inf, 0x7F800000.
    EXPECT_EQ(json(lines[0])["raw"].toDouble(), 0x7F800000);
}

// Every representation through the log and back through the trend log reader.
TEST_F(CliSim, EveryRepresentationLogsAndReadsBack) {
    // The two words and three floats the cases log.
    sim_.withController([](ctrlsim::Controller& c) {
        c.setWord(0x0440, 0x8001);
        c.setWord(0x0442, 0x0005);
        c.setFloat(0x0600, std::numeric_limits<float>::infinity());
        c.setFloat(0x0604, std::numeric_limits<float>::quiet_NaN());
        c.setFloat(0x0608, -2.25f);
    });
    QTemporaryDir dir;
    struct {
        const char* letter;
        QStringList variables;
        std::vector<double> values; // NaN for NaN
    } cases[] = {
        {"D", {"0x0440", "0x0442"}, {-32767, 5}},
        {"U", {"0x0440", "0x0442"}, {32769, 5}},
        {"$", {"0x0440", "0x0442"}, {0x8001, 5}},
        {"#", {"0x0440", "0x0442"}, {0x8001, 5}},
        {"F", {"0x0440", "0x0442"}, {-32767.0 / 32768, 5.0 / 32768}},
        {"N", {"0x0440", "0x0442"}, {-32767.0 * 3000 / 32768, 5.0 * 3000 / 32768}},
        {"G",
         {"0x0600", "0x0604", "0x0608"},
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
          -2.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        // One file per case, log0 to log6, named by the case's index.
        const QString out = dir.filePath(QStringLiteral("log%1.csv").arg(&c - cases));
        // --norm 3000 goes with every letter; only N's expected values use it.
        const Result run = zorl(QStringList{"log"} + c.variables +
                                QStringList{"--as", c.letter, "--norm", "3000", "--interval", "20",
                                            "--duration", "0.1", "--out", out});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        TrendLog::Log log;
        try {
            log = TrendLog::read(out);
        } catch (const ZorlError& e) {
            // An unreadable log is reported with its bytes, and the loop goes on to the next
            // letter.
            ADD_FAILURE() << e.text().toStdString() << "\n"
                          << TextFile::readBytes(out).toStdString();
            continue;
        }
        ASSERT_GE(log.values.size(), 1u);
        for (const auto& row : log.values) {
            ASSERT_EQ(row.size(), c.values.size());
            for (size_t k = 0; k < row.size(); ++k) {
                // NaN never equals itself, so it is checked with isnan; infinities must match
                // exactly, others within a relative 1e-6.
                if (std::isnan(c.values[k]))
                    EXPECT_TRUE(std::isnan(row[k])) << k;
                else if (std::isinf(c.values[k]))
                    EXPECT_EQ(row[k], c.values[k]) << k;
                else
                    EXPECT_NEAR(row[k], c.values[k], std::fabs(c.values[k]) * 1e-6) << k;
            }
        }
    }
}

TEST(CliServe, OpensThePortAgainWhenTheControllerComesBack) {
    // The simulator ends and starts again behind the same link, as an
    // adapter pulled and plugged in again.
    QTemporaryDir dir;
    // serve opens the port through this link, which the test later points at a new simulator.
    const QString link = dir.filePath("ttyCTRL");
    auto sim = std::make_unique<ctrlsim::PtySimulator>();
    loadDemo(*sim);
    ASSERT_TRUE(QFile::link(QString::fromStdString(sim->path()), link));
    QProcess zorl;
    zorl.start(ZORL_PATH, {"-p", link, "-P", project, "serve"});
    ASSERT_TRUE(zorl.waitForStarted(5000));
    auto request = [&](const QByteArray& line) { return serveRequest(zorl, line); };
    const QByteArray readSpeed = R"({"id":1,"op":"read","var":"n_soll"})";
    EXPECT_EQ(request(readSpeed)["value"].toInt(), 16384);

    // hangUp makes the next read fail with code 1.
    sim->hangUp();
    EXPECT_EQ(request(readSpeed)["code"].toInt(), 1);
    // Unplugged, the link goes too, so its old device can be no one else's.
    ASSERT_TRUE(QFile::remove(link));
    sim.reset();
    // With link and simulator gone, requests keep failing with code 1 while serve keeps running.
    EXPECT_EQ(request(readSpeed)["code"].toInt(), 1) << "still away";

    sim = std::make_unique<ctrlsim::PtySimulator>();
    loadDemo(*sim);
    // A new simulator, with 1234 at 0x0400 to tell it apart, behind the same link name.
    sim->withController([](ctrlsim::Controller& c) { c.setWord(0x0400, 1234); });
    ASSERT_TRUE(QFile::link(QString::fromStdString(sim->path()), link));
    const QJsonObject back = request(readSpeed);
    // serve opened the link again and reads the new simulator; any error is printed.
    EXPECT_EQ(back["value"].toInt(), 1234) << back["error"].toString().toStdString();
    zorl.closeWriteChannel();
    EXPECT_TRUE(zorl.waitForFinished(5000));
}

// The demo project with a units.txt beside its files, in a folder of the test's own.
class CliUnits : public CliSim {
  protected:
    // A copy of the demo project in its own folder, with a units.txt giving a sample period of
    // 1000 µs and units for n_soll, n_max and i_ist_u.
    void SetUp() override {
        CliSim::SetUp();
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.filePath("project");
        QDir().mkpath(folder_);
        for (const QString& name : QDir(project).entryList(QDir::Files))
            QFile::copy(project + "/" + name, folder_ + "/" + name);
        setUnits(
            {"@sample_period_us=1000", "n_soll=N;3000;rpm", "n_max=N;3000;rpm", "i_ist_u=N;50;A"});
    }
    // Replaces units.txt; tests call it before running zorl to damage or change the units.
    void setUnits(const QStringList& lines) { TextFile::writeLines(folder_ + "/units.txt", lines); }
    // A byte missed on a loaded machine fails the line (exit code 1); every
    // command here may run again, as a script would.
    Result zorl(const QStringList& args, const QByteArray& input = {}) {
        const QStringList all =
            QStringList{"-p", QString::fromStdString(sim_.path()), "-P", folder_} + args;
        Result r = runZorl(all, input);
        // Up to two more runs while the exit code is 1, at most three in all; other codes return
        // at once.
        for (int retry = 0; retry < 2 && r.code == 1; ++retry)
            r = runZorl(all, input);
        return r;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    QString folder_;
};

TEST_F(CliUnits, ReadWriteWatchAndLogTakeTheVariablesUnits) {
    // With a unit, read prints "name = value unit" in the name's spelling as given, while an
    // address without one prints its raw word.
    struct {
        QStringList args;
        QString out;
    } cases[] = {
        {{"read", "n_soll"}, "n_soll = 1500 rpm\n"},
        {{"read", "N_SOLL", "n_max", "0x0400"},
         "N_SOLL = 1500 rpm\nn_max = 2850.037 rpm\n0x0400 = 16384\n"},
        // --as and --raw read as before.
        {{"read", "n_soll", "--raw"}, "16384\n"},
        {{"read", "n_soll", "--as", "U"}, "16384\n"},
        {{"read", "n_soll", "n_max", "--raw"}, "n_soll\t16384\nn_max\t31130\n"},
        {{"watch", "n_soll", "0x0400", "--count", "1"}, "1500 rpm\t16384\n"},
        {{"watch", "n_soll", "--count", "1", "--raw"}, "16384\n"},
    };
    for (const auto& c : cases) {
        const Result r = zorl(c.args);
        EXPECT_EQ(r.code, 0) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
    }
    const QJsonObject o = json(zorl({"--json", "read", "n_max"}).out);
    // JSON adds unit and type; --raw drops the unit key.
    EXPECT_EQ(o["unit"].toString(), "rpm");
    EXPECT_EQ(o["type"].toString(), "N");
    EXPECT_DOUBLE_EQ(o["value"].toDouble(), 2850.037);
    EXPECT_EQ(o["raw"].toInt(), 31130);
    EXPECT_FALSE(json(zorl({"--json", "read", "n_max", "--raw"}).out).contains("unit"));
    const QJsonObject tick = json(zorl({"--json", "watch", "n_max", "0x0400", "--count", "1"}).out);
    // watch lists a unit per column, empty for the plain address.
    EXPECT_EQ(tick["units"].toArray().toVariantList(), (QVariantList{"rpm", ""}));

    // 1800 rpm of 3000 is 19660.8, sent as 19661.
    Result r = zorl({"write", "n_soll", "1800"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The echo reads back 19661 × 3000 / 32768 = 1800.018 and gives the raw word written.
    EXPECT_EQ(r.out, "n_soll = 1800.018 rpm (wrote raw 19661)\n");
    EXPECT_EQ(word(0x0400), 19661);
    r = zorl({"write", "n_soll", "-3000"});
    // -3000 rpm is -32768, the word 0x8000, shown unsigned as 32768.
    EXPECT_EQ(r.out, "n_soll = -3000 rpm (wrote raw 32768)\n");

    const QString csv = path("log.csv");
    r = zorl({"log", "n_soll", "0x0400", "--interval", "50", "--duration", "0.1", "--out", csv});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const TrendLog::Log log = TrendLog::read(csv);
    // Log names carry the unit in brackets; both columns read the word 0x8000 the write left, as
    // -3000 rpm and -32768.
    EXPECT_EQ(log.names, (QStringList{"n_soll [rpm]", "0x0400"}));
    ASSERT_FALSE(log.values.empty());
    EXPECT_EQ(log.values[0][0], -3000);
    EXPECT_EQ(log.values[0][1], -32768);
}

TEST_F(CliUnits, AWriteOutOfRangeGivesTheRangeInUnitsAndSendsNothing) {
    sim_.clearLog();
    const uint16_t before = word(0x0400);
    // The range is the word's, -32768 to 32767, scaled: 32767 × 3000 / 32768 = 2999.9 at the top.
    for (const auto& [value, message] :
         {std::pair{"3500", "zorl: 3500 rpm is out of range for n_soll (-3000 .. 2999.9 rpm); "
                            "nothing written\n"},
          std::pair{"-3000.1", "zorl: -3000.1 rpm is out of range for n_soll (-3000 .. 2999.9 "
                               "rpm); nothing written\n"}}) {
        const Result r = zorl({"write", "n_soll", value});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, message);
    }
    // Neither refused write changed the word.
    EXPECT_EQ(word(0x0400), before);
    // Nothing but the connect phase went out: no write request (0x02).
    const Result refused = zorl({"write", "i_ist_u", "50"});
    // 50 A of 50 would be 32768; the top is 32767 × 50 / 32768 = 49.998 A.
    EXPECT_EQ(refused.err,
              "zorl: 50 A is out of range for i_ist_u (-50 .. 49.998 A); nothing written\n");
}

TEST_F(CliUnits, ADamagedLineRefusesItsVariableOnly) {
    setUnits({"n_soll=X;3000;rpm", "n_max=N;3000;rpm", "@sample_period_us=soon"});
    Result r = zorl({"read", "n_soll"});
    EXPECT_EQ(r.code, 2);
    // The damaged line refuses reads and writes of n_soll, naming file and line; --raw still reads
    // it.
    EXPECT_EQ(r.err, "zorl: " + folder_ + "/units.txt line 1: unknown description type 'X'\n");
    EXPECT_EQ(zorl({"write", "n_soll", "5"}).code, 2);
    EXPECT_EQ(zorl({"read", "n_soll", "--raw"}).out, "16384\n");
    // n_max's own line is fine, so it still reads in rpm.
    EXPECT_EQ(zorl({"read", "n_max"}).out, "n_max = 2850.037 rpm\n");
    // A recording needs the period it would store.
    r = zorl({"record", "--channels", "n_max", "--trigger", "n_max", "--mode", "manual", "--out",
              path("x.gda")});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zorl: " + folder_ +
                         "/units.txt line 3: 'soon' is not a sample period in microseconds\n");
    EXPECT_FALSE(QFile::exists(path("x.gda")));
}

TEST_F(CliUnits, RecordKeepsTypesScalingAndPeriodSoMeasureGivesUnitsAndSeconds) {
    const QString gda = path("step.gda");
    Result r = zorl({"record", "--channels", "n_soll,i_ist_u,0x0400", "--trigger", "n_max",
                     "--timebase", "2", "--out", gda});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = TextFile::readLines(gda);
    // 212 lines: 11 header lines, 200 samples and a last line with the sample period.
    ASSERT_EQ(lines.size(), 212);
    // A channel line carries the scaling: 3000 and 50 for the N channels from units.txt, 32768 for
    // the plain address; n_max is the trigger, and the type letters follow.
    EXPECT_EQ(lines.mid(6, 5),
              (QStringList{"0400\tn_soll\t3000\t", "0412\ti_ist_u\t50\t", "0400\t0x0400\t32768\t",
                           "0406\tn_max\t3000\t", "N\tN\tD\tD\t"}));
    EXPECT_EQ(lines[211], "Sample period = 1000 us");
    EXPECT_EQ(GraphFile::loadData(gda).samplePeriodUs, 1000);

    QJsonObject o = json(zorl({"--json", "measure", gda}).out);
    // measure scales channel 1 by its stored N of 3000: 16384 gives 1500 rpm.
    EXPECT_DOUBLE_EQ(o["max"].toDouble(), 1500);
    EXPECT_EQ(o["dt"].toDouble(), 398); // time base 2, 199 samples
    // 1000 µs per time unit: 398 × 1000 µs = 0.398 s.
    EXPECT_DOUBLE_EQ(o["dt_s"].toDouble(), 0.398);
    EXPECT_TRUE(o.contains("rise_time_s") && o.contains("settling_time_s"));
    r = zorl({"measure", gda});
    // The text form adds a line in seconds.
    EXPECT_TRUE(r.out.contains("\nΔt [s]\t0.398\n")) << r.out.toStdString();

    // The CSV export names the units.
    const QString csv = path("step.csv");
    ASSERT_EQ(
        zorl({"record", "--channels", "n_soll,0x0400", "--trigger", "n_soll", "--out", csv}).code,
        0);
    // The CSV header names the unit of the N channel only.
    EXPECT_EQ(TextFile::readLines(csv).first(), "time,n_soll [rpm],0x0400");
}

TEST_F(CliUnits, AnExportNamesAUnitOnlyWhereTheFileConvertsIntoIt) {
    // n_soll recorded raw (D), n_max in rpm (N of 3000): the same project's units.
    GraphSettings settings;
    settings.timeBase = 1;
    // The fourth name is the trigger variable; vartyp 3 for channel 2 is N, with scaling 3000.
    settings.zuord.varname = {"n_soll", "n_max", "", "n_soll"};
    settings.vartyp = {0, 3, 0, 0};
    settings.zuord.gnormierung[1] = 3000;
    const QString gda = path("mixed.gda");
    TextFile::writeLines(gda, GraphFile::dataLines(gda, 0x2A51, settings, SampleBuffer()));
    const QString csv = path("mixed.csv");
    const Result r = zorl({"--json", "serve"}, "{\"id\":1,\"op\":\"export\",\"file\":\"" +
                                                   gda.toUtf8() + "\",\"out\":\"" + csv.toUtf8() +
                                                   "\"}\n{\"id\":2,\"op\":\"load\",\"file\":\"" +
                                                   gda.toUtf8() + "\"}\n");
    const QStringList replies = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(replies.size(), 2) << r.err.toStdString();
    // n_soll was recorded raw, so its unit is not named; the empty third channel leaves an empty
    // last column.
    EXPECT_EQ(TextFile::readLines(csv).first(), "time,n_soll,n_max [rpm],");
    // load gives a unit per channel, only where the file's type converts into it.
    EXPECT_EQ(json(replies[1])["units"].toArray().toVariantList(),
              (QVariantList{"", "rpm", "", ""}));
}

TEST_F(CliUnits, AStepIsWrittenAndMeasuredInUnitsAndSeconds) {
    setUnits({"@sample_period_us=1000", "n_soll=N;3000;rpm", "n_ist=N;3000;rpm"});
    // step writes 2000 rpm to n_soll, records n_ist at time base 2 and, with --back, writes the
    // old value back afterwards.
    const Result r = zorl({"--json", "step", "n_soll", "2000", "--record", "n_ist", "--timebase",
                           "2", "--back", "--out", path("step.gda")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // In JSON, step prints an array, here of one figures object.
    const QJsonArray figures = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(figures.size(), 1);
    const QJsonObject f = figures[0].toObject();
    EXPECT_TRUE(f["step"].toBool());
    // y0 and yf are in rpm: about 1500 before the step and 2000 after.
    EXPECT_NEAR(f["y0"].toDouble(), 1500, 10); // rpm, not words
    EXPECT_NEAR(f["yf"].toDouble(), 2000, 10);
    EXPECT_DOUBLE_EQ(f["dt_s"].toDouble(), 0.398);
    // peak_time is in time units of 1 ms each, so seconds are a thousandth of it.
    EXPECT_DOUBLE_EQ(f["peak_time_s"].toDouble(), f["peak_time"].toDouble() / 1000);
    // --back restored 16384, the word for 1500 rpm.
    EXPECT_EQ(word(0x0400), 16384); // back to 1500 rpm
    EXPECT_EQ(GraphFile::loadData(path("step.gda")).samplePeriodUs, 1000);
}

} // namespace
