#include "common/csv.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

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
    EXPECT_EQ(Csv::line({"a", "b,c", ""}), "a,\"b,c\",");
}

TEST(Csv, NumbersUseTheDotWhateverTheLocale) {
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
