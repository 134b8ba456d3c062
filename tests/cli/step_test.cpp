// zorl step against a simulated PI loop: the figures it prints are those of
// the loop's discrete equations, and the old value comes back when asked.

#include "common/textfile.h"
#include "graphs/graphfile.h"
#include "graphs/measure.h"
#include "sim/layout.h"
#include "sim/ptysim.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

// These addresses are those given to n_ist and n_soll in the layout in SetUp.
constexpr uint16_t kOut = 0x0100, kSetpoint = 0x0102;
// A 1 ms period and the layout's 20 ms plant time constant; its 2 ms dead time is two cycles.
constexpr double kPeriodMs = 1, kTimeConstantMs = 20;
// The gain words match kp_n and ki_n in the layout.
constexpr int kDeadCycles = 2, kKpWord = 256, kKiWord = 410;

// The output word for cycles 0..n-1 after the setpoint went from 0 to r at
// cycle 0: plant x[k+1] = a x[k] + (1 - a) u[k - d], controller
// u[k] = kp e[k] + ki sum(e[0..k-1]), output = round(x[k]).
std::vector<double> loopResponse(double r, int n) {
    // a = exp(-1/20) ≈ 0.9512 per cycle, so 1 - a ≈ 0.0488.
    const double a = std::exp(-kPeriodMs / kTimeConstantMs);
    // kp = 256/256 = 1 and ki = 410/4096 ≈ 0.1001.
    const double kp = kKpWord / 256.0, ki = kKiWord / 4096.0;
    std::vector<double> y, u(static_cast<size_t>(n), 0.0);
    double x = 0, integral = 0;
    for (int k = 0; k < n; ++k) {
        // The output is taken before the state updates, so y[0] is always 0.
        y.push_back(std::round(x));
        const double e = r - x;
        // The integral holds only the errors of earlier cycles, because it is increased after u is
        // formed.
        u[static_cast<size_t>(k)] = kp * e + integral;
        integral += ki * e;
        // The plant sees u from two cycles back: with r = 10923, x stays 0 until cycle 2 sets x ≈
        // 0.0488 · 10923, so y[3] = 533.
        x = a * x + (1 - a) * (k >= kDeadCycles ? u[static_cast<size_t>(k - kDeadCycles)] : 0);
    }
    return y;
}

struct Result {
    // Stays -1 when the process did not exit normally.
    int code = -1;
    QString out;
    QString err;
};

class StepCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without this layout the simulator has no loop; SetUp builds it on every test, so each
        // test starts from setpoint 0.
        std::istringstream text("period 1ms\n"
                                "var n_ist 0x0100 0\n"
                                "var n_soll 0x0102 0\n"
                                "var kp_n 0x0104 256\n"
                                "var ki_n 0x0106 410\n"
                                "loop n_ist setpoint n_soll kp kp_n ki ki_n plant 20ms 2ms\n");
        const ctrlsim::Layout layout = ctrlsim::Layout::parse(text, "test");
        sim_.withController([&](ctrlsim::Controller& c) { layout.apply(c); });
        ASSERT_TRUE(dir_.isValid());
        // The project folder passed with -P gets a varlist.txt naming the layout's variables.
        TextFile::writeLines(dir_.filePath("varlist.txt"),
                             {"n_ist=3000", "n_soll=3000", "kp_n=128", "ki_n=8"});
    }

    Result zorl(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ZORL_PATH),
                QStringList{"-p", QString::fromStdString(sim_.path()), "-P", dir_.path()} + args);
        // After 30 s this check fails but the output is still read.
        EXPECT_TRUE(p.waitForFinished(30000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    int16_t word(uint16_t address) {
        uint16_t w = 0;
        sim_.withController([&](ctrlsim::Controller& c) { w = c.word(address); });
        // Read as signed so that words compare as the tool writes them.
        return static_cast<int16_t>(w);
    }

    ctrlsim::PtySimulator sim_;
    QTemporaryDir dir_;
};

TEST_F(StepCommand, FiguresAreThoseOfTheLoopsEquations) {
    // 1000 rpm of 3000 as N is the word 10923; time base 2 samples every
    // other cycle.
    const QString gda = dir_.filePath("step.gda");
    const Result r = zorl({"--json", "step", "n_soll", "1000", "--as", "N", "--record",
                           "n_ist,n_soll", "--timebase", "2", "--out", gda});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(list.size(), 2) << r.out.toStdString();

    // 400 cycles at time base 2 give 200 samples, one every other cycle, at times 0, 2, ..., 398.
    const std::vector<double> y = loopResponse(10923, 400);
    std::vector<double> times, samples;
    for (int j = 0; j < 200; ++j) {
        times.push_back(2.0 * j);
        samples.push_back(y[static_cast<size_t>(2 * j)]);
    }
    // The expected figures come from the same Measure code run on the modelled samples, so the
    // check is that the recorded data match the model.
    const Measure::Figures want = Measure::compute(times, samples, 0, 199);
    const QJsonObject got = list[0].toObject();
    EXPECT_EQ(got["name"].toString(), "n_ist");
    EXPECT_EQ(got["step"], true);
    const std::pair<const char*, int> keys[] = {{"y0", Measure::Y0},
                                                {"yf", Measure::Yf},
                                                {"rise_time", Measure::RiseTime},
                                                {"overshoot_pct", Measure::OvershootPercent},
                                                {"peak_time", Measure::PeakTime},
                                                {"settling_time", Measure::SettlingTime}};
    for (const auto& [key, figure] : keys) {
        ASSERT_TRUE(want[figure].has_value()) << key;
        // A tolerance of 1e-9 leaves no room: every recorded sample must equal the model's.
        EXPECT_NEAR(got[key].toDouble(), *want[figure], 1e-9) << key;
    }
    // kp 1 and ki 0.1 per cycle on this plant overshoot by about 11 %.
    EXPECT_GT(got["overshoot_pct"].toDouble(), 8);
    EXPECT_LT(got["overshoot_pct"].toDouble(), 14);

    // The setpoint's channel: the step is there from the first sample on.
    const QJsonObject setpoint = list[1].toObject();
    // The setpoint channel's minimum is already the new value, so no sample before the step was
    // recorded.
    EXPECT_EQ(setpoint["min"].toDouble(), 10923);
    EXPECT_EQ(setpoint["step"], false);
    // No --back: the new value stays, and the file holds the recording.
    EXPECT_EQ(word(kSetpoint), 10923);
    const GraphFile::GraphData data = GraphFile::loadData(gda);
    // From 0 to 10923 the midpoint is 5461.5, which rounds up to 5462.
    EXPECT_EQ(data.settings.triggerLevel, 5462) << "midway, rounded towards the new value";
    EXPECT_EQ(data.settings.triggerFlags, GraphSettings::kManualMode);
    EXPECT_EQ(data.settings.zuord.varname[3], "n_soll");
    for (int j = 0; j < 200; ++j)
        ASSERT_EQ(static_cast<int16_t>(data.samples.rows[0][j]), samples[static_cast<size_t>(j)])
            << j;
}

TEST_F(StepCommand, ADownwardStepTriggersOnTheFallingEdgeAndGoesBack) {
    // A start of 2000 makes the step to 500 a downward one.
    sim_.withController([](ctrlsim::Controller& c) { c.setWord(kSetpoint, 2000); });
    const QString gda = dir_.filePath("down.gda");
    const Result r =
        zorl({"step", "n_soll", "500", "--record", "n_soll,n_ist", "--back", "--out", gda});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The table of measure, a column per channel.
    const QStringList rows = r.out.split('\n');
    // One header row, one row per figure, and an empty piece after the final newline give 2 +
    // FigureCount.
    ASSERT_EQ(rows.size(), 2 + Measure::FigureCount) << r.out.toStdString();
    EXPECT_EQ(rows[0], "\tn_soll\tn_ist");
    // Only the n_soll column is checked; the n_ist part is taken from the output itself.
    EXPECT_EQ(rows[1 + Measure::Min], "min\t500\t" + rows[1 + Measure::Min].section('\t', 2));
    EXPECT_EQ(rows[1 + Measure::RiseTime].section('\t', 1, 1), "no step");
    const GraphFile::GraphData data = GraphFile::loadData(gda);
    // (2000 + 500) / 2 = 1250, the midpoint of the falling step.
    EXPECT_EQ(data.settings.triggerLevel, 1250);
    EXPECT_EQ(data.settings.triggerFlags, GraphSettings::kManualMode | GraphSettings::kFallingEdge);
    // With --back the setpoint is 2000 again after the recording.
    EXPECT_EQ(word(kSetpoint), 2000);
}

TEST_F(StepCommand, NoTriggerSaysSoAndWritesTheOldValueBack) {
    sim_.withController([](ctrlsim::Controller& c) { c.setWord(kSetpoint, 100); });
    // The gain never moves: its level is never crossed.
    const Result r = zorl({"step", "n_soll", "300", "--record", "n_ist", "--trigger", "kp_n",
                           "--timeout", "0.5", "--back"});
    // Exit code 1 means no trigger, unlike the 2 of a refused request.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "zorl: no trigger within 0.5 s\n");
    EXPECT_EQ(word(kSetpoint), 100);
}

TEST_F(StepCommand, RefusedRequestsWriteNothing) {
    sim_.withController([](ctrlsim::Controller& c) { c.setWord(kSetpoint, 100); });
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"step", "n_soll", "100", "--record", "n_ist"},
         "zorl: n_soll holds 100 already: no step to trigger on\n"},
        {{"step", "n_soll", "40000", "--record", "n_ist"},
         "zorl: 40000 is out of range for type D; nothing written\n"},
        {{"step", "n_soll", "1.5", "--as", "G", "--record", "n_ist"},
         "zorl: step writes a word and triggers on it; G is a float\n"},
        {{"step", "n_soll", "200"}, "zorl: step needs --record A[,B[,C]]\n"},
        {{"step", "n_soll", "200", "--record", "a,b,c,d"},
         "zorl: --record takes one to three variables separated by commas\n"},
        {{"step", "n_soll", "200", "--record", "n_ist", "--out", "/nonexistent/x.gda"}, ""},
    };
    for (const auto& c : cases) {
        const Result r = zorl(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        // An empty message leaves stderr unchecked, as in the case of an output file that cannot
        // be written.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.err, c.message);
        }
    }
    // No refused request touched the setpoint, which was 100 before.
    EXPECT_EQ(word(kSetpoint), 100);
}

} // namespace
