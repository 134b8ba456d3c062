#include "trend/trendlog.h"

#include "common/errorreport.h"
#include "common/textfile.h"

#include <QBuffer>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QDateTime t0(QDate(2026, 12, 13), QTime(6, 30, 1, 5));

TEST(TrendLog, WritesHeaderRowsGapsAndQuotingWithDotsAndCrLf) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    {
        TrendLog::Writer w(path, {"n_ist", "i, phase", "say \"x\""});
        w.append(0, t0, {"1500", "-2.125", "7"});
        w.append(0.1004, t0.addMSecs(100), {"1501", "", "8"});
        EXPECT_EQ(w.rows(), 2);
    }
    EXPECT_EQ(TextFile::readBytes(path),
              QByteArray("time_s,time,n_ist,\"i, phase\",\"say \"\"x\"\"\"\r\n"
                         "0.000,2026-12-13T06:30:01.005,1500,-2.125,7\r\n"
                         "0.100,2026-12-13T06:30:01.105,1501,,8\r\n"));
    QLocale::setDefault(QLocale::c());

    const TrendLog::Log log = TrendLog::read(path);
    EXPECT_EQ(log.names, QStringList({"n_ist", "i, phase", "say \"x\""}));
    ASSERT_EQ(log.seconds.size(), 2u);
    EXPECT_DOUBLE_EQ(log.seconds[1], 0.1);
    EXPECT_DOUBLE_EQ(log.values[0][1], -2.125);
    EXPECT_TRUE(std::isnan(log.values[1][1]));
}

TEST(TrendLog, ARemovedFolderStopsTheLogWithWholeRowsOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("logs");
    QDir().mkpath(folder);
    TrendLog::Writer w(folder + "/log.csv", {"a"});
    w.append(0, t0, {"1"});
    QDir(folder).removeRecursively();
    EXPECT_THROW(w.flush(), ZorlError);
    w.append(1, t0, {"2"}); // stopped: nothing more happens
    EXPECT_EQ(w.rows(), 1);
    EXPECT_THROW(TrendLog::Writer(dir.path(), {"a"}), ZorlError); // a folder
}

struct Bad {
    const char* name;
    QByteArray text;
    int line;
};

class TrendLogBad : public ::testing::TestWithParam<Bad> {};

TEST_P(TrendLogBad, NamesTheFirstBadLine) {
    QByteArray text = GetParam().text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    try {
        TrendLog::read(buffer, "x.csv");
        FAIL() << "read";
    } catch (const ZorlError& e) {
        EXPECT_EQ(e.text(),
                  QString("File \"x.csv\" is not a trend log: line %1.").arg(GetParam().line));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, TrendLogBad,
    ::testing::Values(Bad{"Empty", "", 1}, Bad{"OtherHeader", "t,time,a\r\n", 1},
                      Bad{"GraphExport", "time,a\r\n0,1\r\n", 1},
                      Bad{"FieldMissing", "time_s,time,a,b\r\n0,x,1,2\r\n1,x,1\r\n", 3},
                      Bad{"CommaDecimal", "time_s,time,a\r\n0,x,\"1,5\"\r\n", 2},
                      Bad{"TimeRunsBack", "time_s,time,a\r\n1,x,1\r\n0.5,x,1\r\n", 3},
                      Bad{"OpenQuote", "time_s,time,a\r\n0,x,1\r\n1,\"x,1\r\n", 3},
                      Bad{"TextAfterQuote", "time_s,time,a\r\n0,\"x\"y,1\r\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrendLog, QuotedLineBreaksAndBlankLinesAreRead) {
    QByteArray text("time_s,time,\"two\r\nlines\"\n0,x,1\r\n\r\n2.5,y,\r\n");
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    const TrendLog::Log log = TrendLog::read(buffer, "x.csv");
    EXPECT_EQ(log.names, QStringList({"two\nlines"}));
    ASSERT_EQ(log.seconds.size(), 2u);
    EXPECT_TRUE(std::isnan(log.values[1][0]));
}

} // namespace
