/*
 * Checks the data file round trip: recorded() builds a GraphData with unusual values, dataLines
 * writes it as text, loadData or parseDataLines read it back, and expectSame compares the result
 * field by field. Other cases cover the optional sample period line after the samples, point
 * decimals and trailing blank lines. Each listed damage must raise a ZorlError that names the file
 * and the first bad 1-based line, and loadData must refuse oversized and non-regular files.
 */
#include "graphs/graphfile.h"

#include "common/errorreport.h"
#include "common/textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace GraphFile;

namespace {

// The values test the text format: an address of FFFF, names with a comma, brackets or no text, a
// negative trigger level, a vartyp of -1, and factors that are fractional, negative, tiny and
// round.
GraphData recorded() {
    GraphData d;
    d.plugCode = 0x2A51;
    GraphSettings& s = d.settings;
    s.timeBase = 7;
    s.triggerLevel = -1234;
    s.triggerFlags = GraphSettings::kManualMode | GraphSettings::kFallingEdge;
    s.channelAddress = {0x0140, 0xFFFF, 0x0001, 0x1234};
    s.zuord.varname[0] = "i_phase[2].a";
    s.zuord.varname[1] = "speed, actual";
    s.zuord.varname[2] = "";
    s.zuord.varname[3] = "trig";
    s.zuord.gnormierung[0] = 1.5;
    s.zuord.gnormierung[1] = -32768;
    s.zuord.gnormierung[2] = 1e-7;
    s.zuord.gnormierung[3] = 1000;
    s.vartyp = {3, 0, 2, -1};
    // Row 0 climbs in steps of 300, reaching 59700 at sample 199, still a word. Row 1 holds the
    // word maximum 65535 only at sample 7. Row 2 is fractional.
    for (int i = 0; i < SampleBuffer::kPlotted; ++i) {
        d.samples.rows[0][i] = i * 300 % 65536;
        d.samples.rows[1][i] = i == 7 ? 65535 : 0;
        d.samples.rows[2][i] = 0.1 * i; // the start-up ramp is fractional
    }
    return d;
}

QStringList linesOf(const GraphData& d) {
    return dataLines("/tmp/x/step.gda", d.plugCode, d.settings, d.samples);
}

void expectSame(const GraphData& a, const GraphData& b) {
    EXPECT_EQ(a.plugCode, b.plugCode);
    EXPECT_EQ(a.settings.timeBase, b.settings.timeBase);
    EXPECT_EQ(a.settings.triggerLevel, b.settings.triggerLevel);
    EXPECT_EQ(a.settings.triggerFlags, b.settings.triggerFlags);
    EXPECT_EQ(a.settings.channelAddress, b.settings.channelAddress);
    EXPECT_EQ(a.settings.vartyp, b.settings.vartyp);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(a.settings.zuord.varname[n], b.settings.zuord.varname[n]);
        EXPECT_DOUBLE_EQ(a.settings.zuord.gnormierung[n], b.settings.zuord.gnormierung[n]);
    }
    // Only rows 0 to 2 are compared, the three columns each sample line carries. ASSERT stops at
    // the first differing sample and reports its row and index.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < SampleBuffer::kPlotted; ++i)
            ASSERT_DOUBLE_EQ(a.samples.rows[row][i], b.samples.rows[row][i]) << row << " " << i;
}

TEST(GraphData, WhatIsWrittenReadsBackWholeThroughAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("step.gda");
    const GraphData d = recorded();
    TextFile::writeLines(path, linesOf(d));
    expectSame(loadData(path), d);
}

TEST(GraphData, TheSamplePeriodFollowsTheSamplesWhereTheFormatsReadersDoNotLook) {
    const GraphData d = recorded();
    const QStringList plain = linesOf(d);
    QStringList lines = dataLines("/tmp/x/step.gda", d.plugCode, d.settings, d.samples, 250);
    // The format has 211 lines: the path, five header lines, four channel lines, the type letters
    // and 200 sample lines. The period line makes 212.
    ASSERT_EQ(lines.size(), 212);
    // The 211 lines of the format are those of a file without the period.
    EXPECT_EQ(lines.mid(0, 211), plain);
    EXPECT_EQ(lines[211], "Sample period = 250 us");
    QTemporaryDir dir;
    const QString path = dir.filePath("step.gda");
    // A blank line after the period line must still be accepted.
    TextFile::writeLines(path, lines << "");
    const GraphData back = loadData(path);
    expectSame(back, d);
    EXPECT_EQ(back.samplePeriodUs, 250);
    // Without the period line the value is absent, not zero.
    EXPECT_EQ(parseDataLines(plain, "x.gda").samplePeriodUs, std::nullopt);
}

TEST(GraphData, DotDecimalsAndTrailingBlankLinesAreRead) {
    QStringList lines = linesOf(recorded());
    // Index 7 is the second channel line and index 12 the second sample line, so these
    // point-decimal values land in gnormierung[1] and rows[0][1].
    lines[7] = "FFFF\tspeed\t-32768.5\t";
    lines[12] = "1.25\t0\t0\t";
    lines << ""
          << "";
    const GraphData d = parseDataLines(lines, "x.gda");
    EXPECT_DOUBLE_EQ(d.settings.zuord.gnormierung[1], -32768.5);
    EXPECT_DOUBLE_EQ(d.samples.rows[0][1], 1.25);
}

// One way to spoil the written lines, and the 1-based line number the error must name. The name
// also becomes the test's name.
struct Damage {
    const char* name;
    std::function<void(QStringList&)> apply;
    int badLine;
};

class GraphDataDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(GraphDataDamage, NamesTheFileAndTheFirstBadLine) {
    QStringList lines = linesOf(recorded());
    GetParam().apply(lines);
    try {
        parseDataLines(lines, "/home/u/step.gda");
        FAIL() << "read";
    } catch (const ZorlError& e) {
        EXPECT_TRUE(e.text().contains("\"/home/u/step.gda\"")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QString("line %1 ").arg(GetParam().badLine)))
            << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, GraphDataDamage,
    ::testing::Values(
        Damage{"LastSampleMissing", [](QStringList& l) { l.removeLast(); }, 211},
        Damage{"HeaderLineMissing", [](QStringList& l) { l.removeAt(4); }, 5},
        Damage{"LineAfterTheSamples", [](QStringList& l) { l << "1\t2\t3\t"; }, 212},
        Damage{"SamplePeriodZero", [](QStringList& l) { l << "Sample period = 0 us"; }, 212},
        Damage{"SamplePeriodWithoutUnit", [](QStringList& l) { l << "Sample period = 5"; }, 212},
        Damage{"LineAfterThePeriod",
               [](QStringList& l) {
                   l << "Sample period = 5 us"
                     << "x";
               },
               213},
        Damage{"Empty", [](QStringList& l) { l.clear(); }, 2},
        Damage{"SampleAboveTheWord", [](QStringList& l) { l[40] = "1\t65536\t3\t"; }, 41},
        Damage{"NegativeSample", [](QStringList& l) { l[11] = "-1\t0\t0\t"; }, 12},
        Damage{"SampleNotANumber", [](QStringList& l) { l[100] = "1\tx\t3\t"; }, 101},
        Damage{"SampleTabMissing", [](QStringList& l) { l[49] = "1\t2\t3"; }, 50},
        Damage{"FourSamples", [](QStringList& l) { l[49] = "1\t2\t3\t4\t"; }, 50},
        Damage{"FactorNotANumber", [](QStringList& l) { l[7] = "0140\tspeed\tfast\t"; }, 8},
        Damage{"ChannelTabMissing", [](QStringList& l) { l[6] = "0140\tspeed 1,5\t"; }, 7},
        Damage{"AddressTooLong", [](QStringList& l) { l[9] = "10000\tt\t1\t"; }, 10},
        Damage{"UnknownLetter", [](QStringList& l) { l[10] = "D\tX\tF\tN\t"; }, 11},
        Damage{"PlugCodeWithoutH", [](QStringList& l) { l[1] = "Steckercode = 2A51"; }, 2},
        Damage{"TimeBaseNotANumber", [](QStringList& l) { l[2] = "Zeitbasis = ten"; }, 3},
        Damage{"TimeBaseZero", [](QStringList& l) { l[2] = "Zeitbasis = 0"; }, 3},
        Damage{"TimeBaseNegative", [](QStringList& l) { l[2] = "Zeitbasis = -2"; }, 3},
        Damage{"UnknownEdge", [](QStringList& l) { l[5] = "Flanke = BOTH"; }, 6},
        // A settings file is not a data file.
        Damage{"SettingsFile",
               [](QStringList& l) {
                   l = {"koordenable1=1", "koordenable2=0"};
               },
               2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GraphData, AFileOverOneMegabyteIsRefusedUnread) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.gda");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit. The message must name the 1 MB limit, so the size check is what
    // refuses the file, not the x bytes failing to parse.
    f.write(QByteArray(kMaxDataFileBytes + 1, 'x'));
    f.close();
    try {
        loadData(path);
        FAIL() << "read";
    } catch (const ZorlError& e) {
        EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("1 MB")) << e.text().toStdString();
    }
}

TEST(GraphData, OnlyARegularFileIsRead) {
    // A FIFO without a writer and an endless device: refused at once, unread.
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.gda");
    // A FIFO with no writer would block an open for reading and /dev/zero never ends, so both must
    // be refused for their file type, like the directory, with the identical message.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        try {
            loadData(path);
            FAIL() << "read " << path.toStdString();
        } catch (const ZorlError& e) {
            EXPECT_EQ(e.text(), "File \"" + path +
                                    "\" is not a grafics data file: not a regular "
                                    "file.");
        }
    }
}

} // namespace
