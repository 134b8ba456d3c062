/*
 * Tests the units table read from units.txt. Each line "name=letter;scaling;unit" gives an entry,
 * "@key=value" lines give settings such as the sample period, and lines starting with '#' or left
 * blank are skipped. Lines that cannot be read become numbered Damage records, and a variable
 * whose first line is damaged has no entry. Free functions convert raw words to units and back,
 * give the sendable range, choose graph windows and pick time-axis units. The table is also saved,
 * and the test loads it back to compare.
 */
#include "values/units.h"

#include "common/textfile.h"
#include "common/zorlerror.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Units;

namespace {

// Builds an entry from UTF-8 literals; an empty scaling stands for letters that take none.
Entry entry(const char* name, const char* letter, std::optional<double> scaling, const char* unit) {
    return {QString::fromUtf8(name), QString::fromUtf8(letter), scaling, QString::fromUtf8(unit)};
}

// Lookup trims blanks and ignores case, and the first line of a name wins. Blanks around fields
// are trimmed, and a scaling may use '.' or ','. Everything after the second ';' is the unit, so
// "a;b" stays whole. The name "ctrl[2].kp" is kept literally, so "ctrl" alone is not found.
TEST(UnitsFile, ReadsEntriesAndPeriodAndLooksUpAsTheCatalogDoes) {
    const Table t = Table::parseLines({
        "# speed loop",
        "@Sample_Period_us=1000",
        "n_ist=N;3000;rpm",
        "",
        "i_ist_u = N ; 50,5 ; A ",
        "temp=D;;°C",
        "ratio=F;1.5;a;b",
        "N_IST=N;1;wrong",
        "ctrl[2].kp=U;;",
    });
    EXPECT_TRUE(t.damage().isEmpty());
    EXPECT_EQ(t.samplePeriodUs(), 1000);
    ASSERT_EQ(t.entries().size(), 5); // the later N_IST is no entry
    EXPECT_EQ(t.find("N_Ist"), entry("n_ist", "N", 3000, "rpm")); // first line wins
    EXPECT_EQ(t.find(" i_ist_u"), entry("i_ist_u", "N", 50.5, "A"));
    EXPECT_EQ(t.find("temp"), entry("temp", "D", std::nullopt, "°C"));
    EXPECT_EQ(t.find("ratio"), entry("ratio", "F", 1.5, "a;b")); // '.' read too; ';' in a unit
    EXPECT_EQ(t.find("ctrl[2].kp"), entry("ctrl[2].kp", "U", std::nullopt, ""));
    EXPECT_FALSE(t.find("ctrl").has_value());
    EXPECT_EQ(t.label("N_IST"), "N_IST [rpm]");
    EXPECT_EQ(t.label("ctrl[2].kp"), "ctrl[2].kp"); // no unit
    EXPECT_EQ(t.label("other"), "other");
    EXPECT_FALSE(t.find("n_soll").has_value());
}

TEST(UnitsFile, SkipsDamagedLinesAndNamesThem) {
    const Table t = Table::parseLines({
        "n_ist=N;3000;rpm",       // 1
        "n_soll=X;3000;rpm",      // 2
        "i_soll=N;;A",            // 3
        "i_ist=N;0;A",            // 4
        "u_dc=N;abc;V",           // 5
        "kp=D;1",                 // 6
        "just text",              // 7
        "=D;;",                   // 8
        "@sample_period_us=0",    // 9
        "@sample_period_us=1000", // 10: only the first line of a key counts
        "n_soll=N;3000;rpm",      // 11: hidden by line 2
        "p=N;1e40;W",             // 12: beyond single precision
    });
    // Line 11 is no entry either: written out, it would give n_soll units.
    ASSERT_EQ(t.entries().size(), 1);
    EXPECT_EQ(t.lines(), QStringList({"n_ist=N;3000;rpm"}));
    EXPECT_FALSE(t.samplePeriodUs().has_value());
    QStringList texts;
    for (const Damage& d : t.damage())
        texts << d.text();
    EXPECT_EQ(texts, QStringList({
                         "units.txt line 2: unknown description type 'X'",
                         "units.txt line 3: N needs a scaling value other than 0",
                         "units.txt line 4: N needs a scaling value other than 0",
                         "units.txt line 5: 'abc' is not a scaling value",
                         "units.txt line 6: 'D;1' is not type;scaling value;unit",
                         "units.txt line 7: no '=' in 'just text'",
                         "units.txt line 8: no variable name",
                         "units.txt line 9: '0' is not a sample period in microseconds",
                         "units.txt line 12: '1e40' is not a scaling value",
                     }));
    // A variable whose line is damaged has no entry, and says why.
    EXPECT_FALSE(t.find("N_SOLL").has_value());
    ASSERT_TRUE(t.damageOf("N_SOLL").has_value());
    EXPECT_EQ(t.damageOf("n_soll")->line, 2);
    EXPECT_FALSE(t.damageOf("n_ist").has_value());
    EXPECT_FALSE(t.damageOf("other").has_value());
    EXPECT_EQ(t.damageOf("@sample_period_us")->line, 9);
}

// The period is saved first, then the entries, with comma decimals, "E" exponents and CR LF
// endings. The degree sign is written as the single byte 0xB0, not as UTF-8.
TEST(UnitsFile, WritesWhatItReadsInTheProjectsEncodingAndLineEnds) {
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    EXPECT_FALSE(Table::existsIn(folder));
    EXPECT_TRUE(Table::load(folder).isEmpty());

    Table t;
    t.setSamplePeriodUs(250);
    t.setEntries({entry("n_ist", "N", 2999.5, "rpm"), entry("temp", "D", std::nullopt, "°C"),
                  entry("x", "G", 1e-7, "")});
    t.save(folder);
    QFile f(folder + "units.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("@sample_period_us=250\r\nn_ist=N;2999,5;rpm\r\n"
                                      "temp=D;;\xb0"
                                      "C\r\nx=G;1E-7;\r\n"));
    const Table back = Table::load(folder);
    EXPECT_EQ(back.entries(), t.entries());
    EXPECT_EQ(back.samplePeriodUs(), 250);
    EXPECT_TRUE(back.damage().isEmpty());
}

// "N" maps a signed word to word × scaling / 32768, so 16384 with 3000 gives 1500 and 65535, seen
// as -1, gives -3000/32768. The reverse, 1800 × 32768 / 3000 = 19660.8, rounds to 19661. Unlike
// sendValue, toRaw refuses values outside the word, fractions for "D" and every "G" value instead
// of clamping them.
TEST(UnitsConversion, RawWordsToUnitsAndBack) {
    const Entry speed = entry("n", "N", 3000, "rpm");
    EXPECT_DOUBLE_EQ(*toUnits(speed, 16384), 1500);
    EXPECT_DOUBLE_EQ(*toUnits(speed, 65535), -3000.0 / 32768); // signed view
    EXPECT_EQ(toRaw(speed, 1800), 19661);                      // 1800 * 32768 / 3000 rounded
    EXPECT_EQ(toRaw(speed, -3000), -32768);
    EXPECT_EQ(toRaw(speed, 2999.9), 32767);
    EXPECT_EQ(toRaw(speed, 3500), std::nullopt);
    EXPECT_EQ(toRaw(speed, -3000.1), std::nullopt);

    EXPECT_EQ(toRaw(entry("f", "F", std::nullopt, ""), 0.5), 16384);
    EXPECT_EQ(toRaw(entry("d", "D", std::nullopt, ""), -5), -5);
    EXPECT_EQ(toRaw(entry("d", "D", std::nullopt, ""), 1.5), std::nullopt);
    EXPECT_EQ(toRaw(entry("d", "D", std::nullopt, ""), 32768), std::nullopt);
    EXPECT_EQ(toRaw(entry("u", "U", std::nullopt, ""), 65535), 65535);
    EXPECT_EQ(toRaw(entry("h", "$", std::nullopt, ""), 255), 255);
    EXPECT_EQ(toRaw(entry("h", "$", std::nullopt, ""), 65536), std::nullopt);
    EXPECT_EQ(toRaw(entry("g", "G", std::nullopt, ""), 1), std::nullopt);
    EXPECT_FALSE(toUnits(entry("g", "G", std::nullopt, ""), 1).has_value());
}

// The range is the result of sending the word limits. With scaling 3000, -32768 gives -3000 and
// 32767 gives 2999.908, which shortNumber prints as "2999.9". A negative scaling of -50 swaps the
// ends to -49.998 and 50.
TEST(UnitsConversion, RangeIsWhatCanBeSentInUnits) {
    struct {
        Entry e;
        const char* low;
        const char* high;
    } cases[] = {
        {entry("n", "N", 3000, "rpm"), "-3000", "2999.9"},
        {entry("n", "N", -50, "A"), "-49.998", "50"},
        {entry("f", "F", std::nullopt, ""), "-1", "0.99997"},
        {entry("d", "D", std::nullopt, ""), "-32768", "32767"},
        {entry("u", "U", std::nullopt, ""), "0", "65535"},
        {entry("b", "#", std::nullopt, ""), "0", "65535"},
    };
    for (const auto& c : cases) {
        const Range r = range(c.e);
        EXPECT_EQ(shortNumber(r.low), c.low) << c.e.letter.toStdString();
        EXPECT_EQ(shortNumber(r.high), c.high) << c.e.letter.toStdString();
        // The limits themselves can be sent.
        if (c.e.letter != u"#") {
            EXPECT_TRUE(toRaw(c.e, r.low).has_value()) << c.e.letter.toStdString();
            EXPECT_TRUE(toRaw(c.e, r.high).has_value()) << c.e.letter.toStdString();
        }
    }
}

// The graph window follows the letter, "U" and "$" share one, and "G" has none. Scaling matters
// only for "N": 2999.99 still counts as 3000, while 32768 or another index does not.
TEST(UnitsConversion, GraphWindowsTakeTheirOwnTypesAndTheScaling) {
    EXPECT_EQ(graphIndex(entry("a", "D", {}, "")), 0);
    EXPECT_EQ(graphIndex(entry("a", "U", {}, "")), 1);
    EXPECT_EQ(graphIndex(entry("a", "$", {}, "")), 1);
    EXPECT_EQ(graphIndex(entry("a", "F", {}, "")), 2);
    EXPECT_EQ(graphIndex(entry("a", "N", 3000, "")), 3);
    EXPECT_EQ(graphIndex(entry("a", "G", {}, "")), std::nullopt);
    EXPECT_EQ(graphScaling(entry("a", "N", 3000, "")), 3000);
    EXPECT_EQ(graphScaling(entry("a", "D", {}, "")), 32768); // the windows' default
    // A file that converts otherwise is not in the entry's units.
    EXPECT_TRUE(graphInUnits(entry("a", "N", 2999.99, ""), 3, 3000));
    EXPECT_FALSE(graphInUnits(entry("a", "N", 3000, ""), 3, 32768));
    EXPECT_FALSE(graphInUnits(entry("a", "N", 3000, ""), 0, 3000));
    EXPECT_TRUE(graphInUnits(entry("a", "D", {}, ""), 0, 1.5));
    EXPECT_FALSE(graphInUnits(entry("a", "G", {}, ""), 0, 32768));
}

// The second argument is a span in sample periods: 398 periods of 1000 µs is 398 ms, below a
// second, so the axis uses ms with factor 1. A full second switches to s.
TEST(UnitsConversion, TimeAxesAreInMillisecondsBelowASecond) {
    // 200 samples at time base 2 of 1 ms: 0.398 s.
    const TimeScale short_ = timeScale(1000, 398);
    EXPECT_EQ(short_.unit, "ms");
    EXPECT_DOUBLE_EQ(398 * short_.factor, 398);
    const TimeScale long_ = timeScale(1000, 1000);
    EXPECT_EQ(long_.unit, "s");
    EXPECT_DOUBLE_EQ(1000 * long_.factor, 1);
    // At 250 µs the 2.5-second span is in seconds, so each period is 250e-6 s.
    EXPECT_DOUBLE_EQ(timeScale(250, 10000).factor, 250e-6);
}

} // namespace
