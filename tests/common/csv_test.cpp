/*
 * Checks the Csv helpers: field quoting and line joining, number text that ignores the locale,
 * UTF-8 bytes with CR LF line ends, and a RecordReader that must give the same records, line
 * numbers and byte count however its reads split the input.
 */
#include "common/csv.h"

#include <QBuffer>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

// A comma, a double quote or a line break causes quoting, and an inner quote is doubled;
// semicolons, tabs and the empty string pass unchanged, so an empty field is written as nothing.
TEST(Csv, FieldsAreQuotedOnlyWhereTheyMustBe) {
    const std::pair<QString, QString> cases[] = {
        {"speed", "speed"},
        {"", ""},
        {"i, phase", "\"i, phase\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"a;b\tc", "a;b\tc"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Csv::field(in), out) << in.toStdString();
    // An empty last field still leaves its separator, hence the trailing comma.
    EXPECT_EQ(Csv::line({"a", "b,c", ""}), "a,\"b,c\",");
}

TEST(Csv, NumbersUseTheDotWhateverTheLocale) {
    // The default locale is process-wide, so it is set back to C at the end; EXPECT does not stop
    // the test, so that line still runs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Csv::number(-2.5), "-2.5");
    EXPECT_EQ(Csv::number(1.0 / 3), "0.333333333333333");
    EXPECT_EQ(Csv::number(65535), "65535");
    EXPECT_EQ(Csv::number(1e-20), "1e-20");
    EXPECT_EQ(Csv::number(std::nullopt), "");
    EXPECT_EQ(Csv::number(NAN), "");
    QLocale::setDefault(QLocale::c());
}

TEST(Csv, BytesAreUtf8WithCrLf) {
    EXPECT_EQ(Csv::bytes({"Δt,x", "1,2"}), QByteArray("\xCE\x94t,x\r\n1,2\r\n"));
}

// Chunks of 1, 2, 3 and 5 bytes end reads inside CR LF pairs, doubled quotes and quoted line
// breaks, while 1 << 16 reads everything at once. A bare CR also ends a record, a quoted CR LF
// comes back as LF, and a quote inside an unquoted field is kept.
TEST(Csv, RecordsAreTheSameWhereverTheReadsSplitTheText) {
    const QByteArray text = "a,\"b,\"\"c\"\"\"\r\n\"two\r\nlines\",x\"y\rlast,\n\n\"\",end";
    const QList<QStringList> records = {
        {"a", "b,\"c\""}, {"two\nlines", "x\"y"}, {"last", ""}, {""}, {"", "end"}};
    const QList<qint64> starts = {1, 2, 4, 5, 6};
    for (const qsizetype chunk : {1, 2, 3, 5, 1 << 16}) {
        QByteArray bytes = text;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Csv::RecordReader reader(&buffer, chunk);
        QStringList fields;
        for (qsizetype i = 0; i < records.size(); ++i) {
            ASSERT_TRUE(reader.next(fields)) << chunk << " record " << i;
            EXPECT_EQ(fields, records[i]) << chunk << " record " << i;
            EXPECT_EQ(reader.line(), starts[i]) << chunk << " record " << i;
        }
        EXPECT_FALSE(reader.next(fields));
        EXPECT_FALSE(reader.bad());
        EXPECT_EQ(reader.consumed(), text.size());
    }
}
