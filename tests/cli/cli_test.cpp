// The zorl program as a script runs it: against ctrlsim with the demo project.

#include "common/textfile.h"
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
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString project = QStringLiteral(DEMO_DIR "/project");

struct Result {
    int code = -1;
    QString out;
    QString err;
};

QJsonObject json(const QString& line) {
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        sim_.start(QStringLiteral(CTRLSIM_PATH), {"--layout", DEMO_DIR "/ctrlsim.layout"});
        ASSERT_TRUE(sim_.waitForStarted(5000));
        ASSERT_TRUE(sim_.waitForReadyRead(5000));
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
        return raw(QStringList{"-p", device_, "-P", project} + args, input);
    }

    Result raw(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral(ZORL_PATH), args);
        EXPECT_TRUE(p.waitForStarted(5000));
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
        Result r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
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

TEST_F(CliTest, InfoShowsPlugCodeAndState) {
    const Result text = zorl({"info"});
    EXPECT_EQ(text.code, 0) << text.err.toStdString();
    EXPECT_EQ(text.out, "port: " + device_ + "\nbaud: 115200\nplug code: 2A51\non: false\n");

    EXPECT_EQ(zorl({"on"}).code, 0);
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
    TextFile::writeLines(folder + "/zorl_mon.prj", {"comx=2", "baudrate=1"});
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
    EXPECT_EQ(raw({"-P", path("none"), "info"}).err,
              "zorl: " + path("none") + ": no such project folder\n");
}

TEST_F(CliTest, ReadsNamesAndAddressesInEveryRepresentation) {
    useGermanLocale();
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
    EXPECT_EQ(g["raw"].toDouble(), 0x41480000); // 12.5f
}

TEST_F(CliTest, WriteSendsAsTheParameterWindowAndReadsBack) {
    useGermanLocale();
    // 1500.5 rpm of 3000 is 16389.46, sent as 16389.
    Result r = zorl({"write", "n_soll", "1500.5", "--as", "N"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "1500.458\n");
    EXPECT_EQ(zorl({"read", "n_soll"}).out, "16389\n");

    r = zorl({"write", "drehmoment_nm", "-2.25", "--as", "G"});
    EXPECT_EQ(r.out, "-2.25\n") << r.err.toStdString();
    EXPECT_EQ(zorl({"write", "0x0448", "7fff", "--as", "$"}).out, "7FFF\n");
    EXPECT_EQ(zorl({"write", "--as", "F", "n_soll", "-.5"}).out, "-0.5\n");
    EXPECT_EQ(zorl({"write", "steuerwort", "101", "--as", "#"}).out, "0000.0000.0000.0101\n");
    EXPECT_EQ(json(zorl({"--json", "write", "n_soll", "-5"}).out)["raw"].toInt(), 65531);
}

TEST_F(CliTest, OutOfRangeWritesNothing) {
    for (const QStringList& args :
         {QStringList{"write", "n_soll", "40000"},
          QStringList{"write", "n_soll", "3000", "--as", "N"},
          QStringList{"write", "n_soll", "1.5", "--as", "F"},
          QStringList{"write", "n_soll", "10000000000000000", "--as", "#"}}) {
        const Result r = zorl(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("out of range")) << r.err.toStdString();
    }
    EXPECT_EQ(zorl({"read", "n_soll"}).out, "16384\n");
}

TEST_F(CliTest, BadInputsGiveOneMessageLineAndTheirExitCode) {
    const QString damaged = path("damaged.gda");
    TextFile::writeLines(damaged, {"x", "Steckercode = 2A51h", "Zeitbasis = many"});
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
        {{"log", "n_soll", "--out", "/nonexistent/x.csv"}, 2, "zorl: "},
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
        {{"measure", path("missing.gda")}, 2, "zorl: Cannot open file"},
        {{"measure", damaged, "--channel", "4"},
         2,
         "zorl: --channel takes a whole number from 1 to 3, not '4'"},
        {{"-p", "/dev/nonexistent", "info"},
         1,
         "zorl: /dev/nonexistent: the port cannot be opened"},
    };
    for (const auto& c : cases) {
        const Result r = c.args.startsWith("-p") ? raw(c.args) : zorl(c.args);
        const QString args = c.args.join(' ');
        EXPECT_EQ(r.code, c.code) << args.toStdString() << ": " << r.err.toStdString();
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
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    for (const QStringList& args :
         {QStringList{"read", "0x400"}, QStringList{"info"}, QStringList{"on"}}) {
        QElapsedTimer clock;
        clock.start();
        const Result r = raw(QStringList{"-p", QString::fromLatin1(name)} + args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QStringLiteral("zorl: %1: the controller does not answer\n").arg(name));
        EXPECT_LT(clock.elapsed(), 5000);
    }
    // watch keeps going: a failed read is a gap, and the exit code tells.
    const Result watch = raw({"-p", QString::fromLatin1(name), "watch", "0x400", "0x402", "--count",
                              "2", "--interval", "10"});
    EXPECT_EQ(watch.code, 1);
    EXPECT_EQ(watch.out, "\t\n\t\n");
    EXPECT_EQ(watch.err, QStringLiteral("zorl: 4 of 4 reads failed on %1\n").arg(name));

    // A controller that answers but never gets a recording ready.
    const Result r =
        zorl({"record", "--channels", "n_soll", "--trigger", "n_soll", "--mode", "manual",
              "--level", "30000", "--timeout", "0.5", "--out", path("never.gda")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "zorl: " + device_ + ": no ready byte within 0.5 s\n");
    EXPECT_FALSE(QFile::exists(path("never.gda")));
    close(slave);
    close(master);
}

TEST_F(CliTest, WatchPrintsALinePerTick) {
    Result r = zorl({"watch", "n_soll", "n_max", "--count", "3", "--interval", "50"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "16384\t31130\n16384\t31130\n16384\t31130\n");
    r = zorl({"--json", "watch", "n_max", "--as", "N", "--count", "2", "--interval", "50"});
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(json(lines[1])["values"].toArray()[0].toDouble(), 2850.037);
    EXPECT_GE(json(lines[1])["time_s"].toDouble(), 0.05);
}

TEST_F(CliTest, LogWritesTheTrendFormatAndEndsCleanlyOnCtrlC) {
    useGermanLocale();
    const QString out = path("night.csv");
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
    while (rows() < 6 && clock.elapsed() < 10000)
        QThread::msleep(50);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const QByteArray bytes = TextFile::readBytes(out);
    EXPECT_TRUE(bytes.startsWith("time_s,time,n_ist,n_max\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const TrendLog::Log log = TrendLog::read(out);
    ASSERT_GE(log.seconds.size(), 5u);
    EXPECT_EQ(log.names, (QStringList{"n_ist", "n_max"}));
    for (size_t i = 0; i < log.seconds.size(); ++i) {
        EXPECT_NEAR(log.values[i][1], 2850.037, 1e-9);
        EXPECT_GT(log.values[i][0], 0); // a fractional rpm with '.', not a comma split
    }
    EXPECT_GT(log.seconds.back(), log.seconds.front());

    // --duration ends it by itself.
    const Result r = zorl(
        {"log", "n_soll", "--interval", "100", "--duration", "0.35", "--out", path("short.csv")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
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
    ASSERT_EQ(lines.size(), 211);
    EXPECT_EQ(lines.mid(0, 11),
              (QStringList{out, "Steckercode = 2A51h", "Zeitbasis = 3", "Level = -1",
                           "Triggermodus = MANUELL", "Flanke = FALLEND", "0412\ti_ist_u\t32768\t",
                           "0414\ti_ist_v\t32768\t", "0400\tn_soll\t32768\t",
                           "0412\ti_ist_u\t32768\t", "D\tD\tD\tD\t"}));
    const GraphFile::GraphData data = GraphFile::loadData(out);
    EXPECT_EQ(data.samples.rows[2][199], 16384);

    const QString csv = path("step.csv");
    r = zorl({"record", "--channels", "n_soll,n_max", "--trigger", "n_soll", "--out", csv});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList rows = TextFile::readLines(csv);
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
    EXPECT_DOUBLE_EQ(o["overshoot_pct"].toDouble(), 20);
    EXPECT_EQ(o["dt"].toDouble(), 398);

    // 41 lies halfway between the samples at 40 and 42: the lower one wins.
    o = json(raw({"--json", "measure", file, "--from", "41", "--to", "59.2"}).out);
    EXPECT_EQ(o["from"].toDouble(), 40);
    EXPECT_EQ(o["to"].toDouble(), 60);
    EXPECT_EQ(o["min"].toDouble(), 1000);
    EXPECT_EQ(o["dy"].toDouble(), -200);
    EXPECT_EQ(o["dt"].toDouble(), 20);

    // Channel 2 is chart 2's F; --as and --norm override it.
    o = json(raw({"--json", "measure", file, "--channel", "2"}).out);
    EXPECT_DOUBLE_EQ(o["max"].toDouble(), 1200.0 / 32768);
    o = json(raw({"--json", "measure", file, "--channel", "2", "--as", "N", "--norm", "3000"}).out);
    EXPECT_DOUBLE_EQ(o["max"].toDouble(), 1200.0 * 3000 / 32768);

    const Result text = raw({"measure", file, "--channel", "2"});
    EXPECT_EQ(text.code, 0);
    EXPECT_TRUE(text.out.contains("max\t0.0366211\n")) << text.out.toStdString();
}

TEST_F(CliTest, ServeAnswersEachRequestOnOneOpenPort) {
    const QString gda = writeStep(path("step.gda"));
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
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 9) << r.out.toStdString();
    EXPECT_DOUBLE_EQ(json(lines[0])["value"].toDouble(), 2850.037);
    EXPECT_EQ(json(lines[1])["value"].toInt(), 1000);
    EXPECT_EQ(json(lines[2])["error"].toString(), "zorl: unknown variable nope");
    EXPECT_EQ(json(lines[2])["code"].toInt(), 2);
    EXPECT_EQ(json(lines[2])["ok"].toBool(true), false);
    EXPECT_TRUE(json(lines[3])["id"].isNull());
    EXPECT_EQ(json(lines[3])["code"].toInt(), 2);
    EXPECT_EQ(json(lines[4])["plug_code"].toString(), "2A51");
    EXPECT_EQ(json(lines[5])["code"].toInt(), 2);
    EXPECT_EQ(json(lines[6])["value"].toInt(), 1000);
    EXPECT_EQ(json(lines[7])["max"].toDouble(), 1200);
    EXPECT_EQ(json(lines[8])["error"].toString(), "zorl: unknown op 'frob'");
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(json(lines[i])["id"].toInt(), i == 3 ? 0 : i + 1);
}

TEST_F(CliTest, EveryCommandExplainsItselfWithAnExample) {
    for (const char* command :
         {"info", "read", "write", "watch", "log", "record", "on", "off", "measure", "serve"}) {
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
    EXPECT_TRUE(help.out.contains("  measure  figures of a graph data file's channel\n"
                                  "             zorl --json measure"));
    EXPECT_EQ(raw({"--version"}).out, "zorl 1.10\n");
}

// A port that another program holds is not a missing one; the holder is
// named where its lock file tells it.
TEST_F(CliTest, ABusyPortNamesItsHolder) {
    QProcess holder;
    holder.setProcessEnvironment(env_);
    holder.start(QStringLiteral(ZORL_PATH), {"-p", device_, "-P", project, "serve"});
    ASSERT_TRUE(holder.waitForStarted(5000));
    holder.write(R"({"id":1,"op":"info"})"
                 "\n");
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    const Result held = zorl({"info"});
    EXPECT_EQ(held.code, 1);
    EXPECT_EQ(held.err.toStdString(),
              QStringLiteral("zorl: %1: the port is in use by zorl (process %2)\n")
                  .arg(device_)
                  .arg(holder.processId())
                  .toStdString());
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));

    // Held without a lock file: busy all the same, by someone unnamed.
    const int fd = ::open(device_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const Result locked = zorl({"info"});
    EXPECT_EQ(locked.code, 1);
    EXPECT_EQ(locked.err.toStdString(),
              QStringLiteral("zorl: %1: the port is in use by another program\n")
                  .arg(device_)
                  .toStdString());
    ::close(fd);
    EXPECT_EQ(zorl({"info"}).code, 0);
}

// serve against a simulator in this process, whose faults and address
// table the test can change between requests.
TEST(CliServe, ReadsTheAddressTableAgainAfterTheLineFailed) {
    ctrlsim::PtySimulator sim;
    sim.withController(
        [](ctrlsim::Controller& c) { ctrlsim::Layout::load(DEMO_DIR "/ctrlsim.layout").apply(c); });
    QProcess zorl;
    zorl.start(ZORL_PATH, {"-p", QString::fromStdString(sim.path()), "-P", project, "serve"});
    ASSERT_TRUE(zorl.waitForStarted(5000));
    auto request = [&](const QByteArray& line) {
        zorl.write(line + "\n");
        while (!zorl.canReadLine())
            if (!zorl.waitForReadyRead(10000))
                return QJsonObject();
        return json(QString::fromUtf8(zorl.readLine()));
    };
    const QByteArray readSpeed = R"({"id":1,"op":"read","var":"n_soll"})";
    EXPECT_EQ(request(readSpeed)["value"].toInt(), 16384);

    sim.setSilent(true);
    EXPECT_EQ(request(readSpeed)["code"].toInt(), 1);
    // Another controller program answers: its first variable lies elsewhere.
    sim.setSilent(false);
    sim.withController([](ctrlsim::Controller& c) {
        std::vector<uint16_t> table = c.addressTable();
        table[0] = 0x0406;
        c.setAddressTable(table);
    });
    const QJsonObject after = request(readSpeed);
    EXPECT_EQ(after["address"].toString(), "0406");
    EXPECT_EQ(after["value"].toInt(), 31130);
    zorl.closeWriteChannel();
    EXPECT_TRUE(zorl.waitForFinished(5000));
}

} // namespace
