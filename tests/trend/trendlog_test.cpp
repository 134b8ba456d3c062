/*
 * Checks TrendLog from both sides: the Writer that turns rows of field texts into a CSV log, and
 * the readers that parse such a log back into names, seconds and values. Writer tests pin the
 * exact bytes (header "time_s,time,…", CRLF line ends, quoting, dot decimals whatever the locale),
 * the holding of rows until a flush is due, and the rule that a failing write or a vanished folder
 * stops the writer and leaves only whole rows on disk. Reader tests cover rejected files (naming
 * the first bad line), quoted line breaks, every number spelling fieldValue accepts, and a
 * progress callback that can cancel a read.
 */
#include "trend/trendlog.h"

#include "trend/trendvalue.h"
#include "values/representation.h"

#include "common/errorreport.h"
#include "common/textfile.h"
#include "tests/catalogs/qtprinters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>

// Readable bytes in failure messages.
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << QString::fromUtf8(b).replace("\r", "\\r").replace("\n", "\\n").toStdString()
        << '"';
}

namespace {

// A fixed start time with milliseconds, so the time column shows its three fraction digits.
const QDateTime t0(QDate(2026, 12, 13), QTime(6, 30, 1, 5));

TEST(TrendLog, WritesHeaderRowsGapsAndQuotingWithDotsAndCrLf) {
    // German formats decimals with a comma, yet the expected bytes below use dots, so the writer
    // must not format through the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    {
        // The second and third names force quoting, and the inner quotes must come out doubled.
        TrendLog::Writer w(path, {"n_ist", "i, phase", "say \"x\""});
        w.append(0, t0, {"1500", "-2.125", "7"});
        // 0.1004 must be written as "0.100" (three decimals), and the empty field stays empty.
        w.append(0.1004, t0.addMSecs(100), {"1501", "", "8"});
        EXPECT_EQ(w.rows(), 2);
    }
    // The writer's scope has ended, so everything it held has been written before the bytes are
    // compared.
    EXPECT_EQ(TextFile::readBytes(path),
              QByteArray("time_s,time,n_ist,\"i, phase\",\"say \"\"x\"\"\"\r\n"
                         "0.000,2026-12-13T06:30:01.005,1500,-2.125,7\r\n"
                         "0.100,2026-12-13T06:30:01.105,1501,,8\r\n"));
    // Restored before reading so that the reader and later tests run under the C locale.
    QLocale::setDefault(QLocale::c());

    const TrendLog::Log log = TrendLog::read(path);
    EXPECT_EQ(log.names, QStringList({"n_ist", "i, phase", "say \"x\""}));
    ASSERT_EQ(log.seconds.size(), 2u);
    // The reader sees the text "0.100", so the value is exactly 0.1.
    EXPECT_DOUBLE_EQ(log.seconds[1], 0.1);
    EXPECT_DOUBLE_EQ(log.values[0][1], -2.125);
    // An empty field reads back as NaN.
    EXPECT_TRUE(std::isnan(log.values[1][1]));
}

TEST(TrendLog, ARemovedFolderStopsTheLogWithWholeRowsOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("logs");
    QDir().mkpath(folder);
    TrendLog::Writer w(folder + "/log.csv", {"a"});
    // Held open, the file can still be read once its folder is gone.
    QFile back(folder + "/log.csv");
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    w.append(0, t0, {"1"});
    w.flush();
    w.append(0.5, t0, {"2"}); // held when the folder goes
    QDir(folder).removeRecursively();
    try {
        // Writing the held row after the folder is gone must throw; that row is lost, not partly
        // written.
        w.flush();
        FAIL() << "flush";
    } catch (const ZorlError& e) {
        EXPECT_TRUE(e.text().endsWith("the file is gone")) << e.text().toStdString();
    }
    w.append(1, t0, {"3"}); // stopped: nothing more happens
    // Only the row that reached the file counts; the append after the failure is ignored.
    EXPECT_EQ(w.rows(), 1);
    EXPECT_FALSE(w.isOpen());
    // The held handle shows the header and the single row that was flushed before the folder went
    // away.
    EXPECT_EQ(back.readAll(), QByteArray("time_s,time,a\r\n0.000,2026-12-13T06:30:01.005,1\r\n"));
    // A folder path cannot serve as the log file, so the constructor throws.
    EXPECT_THROW(TrendLog::Writer(dir.path(), {"a"}), ZorlError); // a folder
}

// Sets a file size limit for this process while it lives; SIGXFSZ is
// ignored by the writer, so writes past the limit fail with EFBIG.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The old limit is kept so the destructor can restore it; only the soft limit changes, the
        // hard one stays as it was.
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit now = old_;
        now.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &now);
        // The previous handler is kept so the destructor can put it back.
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

  private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

TEST(TrendLog, AFailedWriteLeavesTheLastWholeRowAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    const QByteArray header = "time_s,time,n_ist,i_ist\r\n";
    QByteArray expected = header;
    QString failure;
    {
        FileSizeLimit limit(1000);
        TrendLog::Writer w(path, {"n_ist", "i_ist"});
        bool full = false;
        try {
            for (int i = 0; i < 200; ++i) {
                const QStringList fields{QString::number(1500 + i), QString::number(-0.25 * i)};
                // The exact line the writer will produce for this row, used to predict the file's
                // bytes.
                const QByteArray row = (TrendLog::rowLine(i * 0.1, t0, fields) + "\r\n").toUtf8();
                w.append(i * 0.1, t0, fields);
                if (i % 7 == 6)
                    w.flush(); // rows go out in batches, as they do when due
                // Once any row would push the file past 1000 bytes, full stays true, so expected
                // ends at the last row that fits wholly within the limit.
                full = full || expected.size() + row.size() > 1000;
                if (!full)
                    expected += row;
            }
            FAIL() << "no write failed";
        } catch (const ZorlError& e) {
            failure = e.text();
        }
        EXPECT_FALSE(w.isOpen());
        // The row count matches the data lines in expected (the header line excluded).
        EXPECT_EQ(w.rows(), expected.count('\n') - 1);
    }
    EXPECT_EQ(failure, QString("Cannot write file \"%1\": file size limit reached").arg(path));
    EXPECT_EQ(TextFile::readBytes(path), expected);
    EXPECT_TRUE(expected.endsWith("\r\n"));
    const TrendLog::Log log = TrendLog::read(path);
    EXPECT_EQ(log.seconds.size(), static_cast<size_t>(expected.count('\n') - 1));

    // A full disk from the start, and a file that cannot be made.
    const std::pair<QString, QString> cannot[] = {
        {"/dev/full", "Cannot write file \"/dev/full\": disk full"},
        {dir.filePath("none/log.csv"),
         QString("Cannot create file \"%1\": No such file or directory")
             .arg(dir.filePath("none/log.csv"))},
    };
    // Both cases must already throw from the constructor, each with its own message.
    for (const auto& [where, text] : cannot) {
        try {
            TrendLog::Writer w(where, {"a"});
            ADD_FAILURE() << where.toStdString();
        } catch (const ZorlError& e) {
            EXPECT_EQ(e.text(), text);
        }
    }
}

TEST(TrendLog, RowsAreHeldForAMomentAndWrittenWhenDue) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    TrendLog::Writer w(path, {"a"});
    for (int i = 0; i < 5; ++i)
        w.append(i * 0.01, t0, {QString::number(i)});
    // The append calls were just made, so nothing is due yet and the file holds only the header
    // line.
    w.flushIfDue(); // too early: still held
    EXPECT_EQ(TextFile::readBytes(path).count('\n'), 1);
    // Waiting three flush periods makes the held rows due.
    QThread::msleep(TrendLog::Writer::kFlushCallMs * 3);
    w.flushIfDue();
    EXPECT_EQ(TrendLog::read(path).seconds.size(), 5u);
    // Closing writes what is held; the file stays whole.
    w.append(1, t0, {"9"});
    w.close();
    EXPECT_EQ(TrendLog::read(path).seconds.size(), 6u);
}

// name becomes the test's name; line is the line number the error message must give, counting from
// 1.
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

// FieldMissing's third line has one field too few, CommaDecimal's quoted "1,5" is not a number,
// TimeRunsBack goes from 1 to 0.5, and OpenQuote never closes its quote, so the error is at the
// line where it opens.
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

// The header ends with a bare LF and holds a quoted CRLF, which reads back as a lone "\n"; the
// blank line is skipped, and the empty last field becomes NaN.
TEST(TrendLog, QuotedLineBreaksAndBlankLinesAreRead) {
    QByteArray text("time_s,time,\"two\r\nlines\"\n0,x,1\r\n\r\n2.5,y,\r\n");
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    const TrendLog::Log log = TrendLog::read(buffer, "x.csv");
    EXPECT_EQ(log.names, QStringList({"two\nlines"}));
    ASSERT_EQ(log.seconds.size(), 2u);
    EXPECT_TRUE(std::isnan(log.values[1][0]));
}

// What the trend window and zorl write for each type, as their own
// conversions give it, read back through the log to the value it stands for.
struct Written {
    const char* letter;
    int32_t raw; // the word; for "G" unused
    float real;  // the float for "G"
};

TEST(TrendLog, EveryTypeAsTheWindowAndZorlWriteItIsReadBack) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Written cases[] = {
        {"D", 0xFFFE, 0},        {"D", 1500, 0},     {"U", 65535, 0},  {"$", 0x3B56, 0},
        {"$", 0x0012, 0},        {"$", 0x00AB, 0},   {"#", 0x3BBA, 0}, {"#", 0, 0},
        {"F", 0x4000, 0},        {"F", 0x8000, 0},   {"F", 1, 0},      {"N", 0xC000, 0},
        {"G", 0, 1.5e10f},       {"G", 0, -2.5e-7f}, {"G", 0, inf},    {"G", 0, -inf},
        {"G", 0, std::nanf("")},
    };
    // The same scaling text goes to both conversions, so both writers describe the same values.
    const QString scaling = "3000";
    QStringList names, window, zorl;
    std::vector<double> expected;
    for (const Written& c : cases) {
        const QString letter = c.letter;
        // The value each word stands for; for float types it is the float itself.
        const double value = TrendValue::readsFloat(letter)
                                 ? static_cast<double>(c.real)
                                 : *TrendValue::ofWord(letter, c.raw, scaling);
        names << letter;
        expected.push_back(value);
        // The window's own text for the value, written with '.' as the decimal sign.
        window << TrendValue::text(letter, value, u'.');
        // zorl shows what a display window shows, with '.' for ','.
        const QString shown = TrendValue::readsFloat(letter)
                                  ? Representation::readFloat(c.real, 7)
                                  : *Representation::readWord(letter, c.raw, scaling, 7);
        // Same text as a display window shows, with commas turned into dots before it is logged.
        zorl << QString(shown).replace(u',', u'.');
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    {
        TrendLog::Writer w(path, names);
        w.append(0, t0, window);
        w.append(1, t0, zorl);
    }
    const TrendLog::Log log = TrendLog::read(path);
    ASSERT_EQ(log.values.size(), 2u);
    for (size_t row = 0; row < 2; ++row) {
        for (size_t k = 0; k < expected.size(); ++k) {
            const double want = expected[k], got = log.values[row][k];
            const QString text = (row == 0 ? window : zorl)[static_cast<qsizetype>(k)];
            const auto where = [&] {
                return names[static_cast<qsizetype>(k)].toStdString() + " " + text.toStdString();
            };
            // NaN is checked with isnan; infinities and all types but F, N and G must match
            // exactly, while those three go through decimal text and are allowed a relative error
            // of 1e-6.
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << where();
            else if (std::isinf(want) || !QString("FNG").contains(names[static_cast<qsizetype>(k)]))
                EXPECT_EQ(got, want) << where();
            else
                EXPECT_NEAR(got, want, std::fabs(want) * 1e-6) << where();
        }
    }
    // One spelling of infinities and NaN in the file, whoever wrote them.
    const QList<QByteArray> lines = TextFile::readBytes(path).split('\n');
    for (const int row : {1, 2})
        EXPECT_TRUE(lines[row].endsWith(",inf,-inf,nan\r")) << lines[row].toStdString();
}

TEST(TrendLog, FieldsAreReadInEveryFormTheWritersUseAndNothingElse) {
    // Accepted: signed decimals, surrounding spaces, exponents, any-case INF, "0x" and "$" hex,
    // bare hex such as "3B56" or "0012", and dotted binary groups. Rejected: comma decimals, bad
    // signs or dots, "ABCDE", values out of range such as 1e999, and empty text.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"-5", -5},          {"+2.5", 2.5},
        {" 7 ", 7},          {"1.5E10", 1.5e10},
        {"1.5e+10", 1.5e10}, {"INF", INFINITY},
        {"-Inf", -INFINITY}, {"0x3b56", 0x3B56},
        {"$FFFF", 0xFFFF},   {"3B56", 0x3B56},
        {"0012", 0x12},      {"0011.1011.1011.1010", 0x3BBA},
        {"1,5", {}},         {"x", {}},
        {"0x", {}},          {"+-1", {}},
        {"1.2.3", {}},       {"ABCDE", {}},
        {"1e999", {}},       {"", {}},
    };
    for (const auto& [text, value] : cases) {
        const auto got = TrendLog::fieldValue(text);
        ASSERT_EQ(got.has_value(), value.has_value()) << text;
        if (value) {
            EXPECT_EQ(*got, *value) << text;
        }
    }
    // NaN is tested apart, since a NaN never compares equal to itself.
    EXPECT_TRUE(std::isnan(*TrendLog::fieldValue("NaN")));
}

TEST(TrendLog, ProgressIsToldAndCanStopTheRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    // 2.5 MB of one row over and over.
    const QByteArray row = "0.000,2026-12-13T06:30:01.005,1500,0.125,-7,65535\r\n";
    // Large enough that the read reports progress several times.
    TextFile::writeBytes(path, "time_s,time,a,b,c,d\r\n" + row.repeated(50000));
    const qint64 size = QFileInfo(path).size();
    std::vector<qint64> told;
    // The callback gets bytes done and the file's total; returning true lets the read go on, and
    // the result is only set when the read completes.
    const auto log = TrendLog::read(path, [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, size);
        told.push_back(done);
        return true;
    });
    ASSERT_TRUE(log);
    EXPECT_EQ(log->seconds.size(), 50000u);
    // At least three reports, never going backwards, and the last one covering the whole file.
    ASSERT_GE(told.size(), 3u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), size);

    int calls = 0;
    // The callback returns false on its second call; the read then stops at once, gives no log and
    // makes no further calls.
    EXPECT_FALSE(TrendLog::read(path, [&](qint64, qint64) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

} // namespace
