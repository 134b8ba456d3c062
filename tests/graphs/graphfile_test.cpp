/*
 * Tests the settings text of GraphFile: settingsLines turns GraphSettings and GraphViewOptions
 * into key=value lines, applySettingsLines reads such lines back, and storeSettings and
 * loadSettings carry them through a file. newWindow gives a new window's values and unusual
 * changes every stored field, so the round trip shows each field survives and rewriting gives the
 * same text. The reading cases fix which values count, which fall back and which leave a field
 * unchanged. The last test covers the header and sample text that dataLines produces for a data
 * file.
 */
#include "graphs/graphfile.h"

#include "common/errorreport.h"
#include "common/textfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace GraphFile;

namespace {

// Only the first two charts are shown, and the names var1 to var4 repeat over the 16 slots.
GraphSettings newWindow() {
    GraphSettings s;
    s.zuord.varitemindex = {0, 1, 4, 5, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    s.zuord.koordenable = {true, true, false, false};
    for (int q = 0; q < 16; ++q)
        s.zuord.varname[q] = QString("var%1").arg(q % 4 + 1);
    return s;
}

// Every stored field away from its default.
GraphSettings unusual() {
    GraphSettings s = newWindow();
    s.zuord.koordenable = {false, true, true, false};
    s.zuord.hexenable = {true, false, false, true};
    for (int q = 0; q < 16; ++q) {
        // Slot 2 gets an empty name. The others keep outer blanks and an equals sign, which
        // reading must leave in the value, since only the first = splits the key.
        s.zuord.varname[q] = q == 2 ? QString() : QString(" V[%1].a=b ").arg(q);
        s.zuord.varitemindex[q] = q - 3;
        s.zuord.vartypitemindex[q] = -q;
        // Signs alternate, and slots 13 to 15 are on a 1e-9 scale, so both fixed and exponent text
        // get written. For example, slot 1 is 2/3 times -1e3, about -666.67, and slot 15 is 16/3
        // times -1e-9.
        s.zuord.gnormierung[q] = (q + 1) / 3.0 * (q % 2 ? -1 : 1) * (q > 12 ? 1e-9 : 1e3);
    }
    s.vartyp = {3, -1, 2, 7};
    return s;
}

TEST(GraphFile, NewWindowWritesEightyThreeLines) {
    const QStringList lines = settingsLines(newWindow(), GraphViewOptions{});
    // The 83 lines are 4 koordenable, 4 hexenable, 16 each of varname, varitemindex,
    // vartypitemindex and gnormierung, 4 vartyp, 2 legend keys and 5 breite, in that order. The
    // indexes below depend on this order.
    ASSERT_EQ(lines.size(), 83);
    EXPECT_EQ(lines.first(), "koordenable1=1");
    EXPECT_EQ(lines[4], "hexenable1=0");
    EXPECT_EQ(lines[8 + 4], "varname5=var1");
    EXPECT_EQ(lines[24 + 2], "varitemindex3=4");
    EXPECT_EQ(lines[40], "vartypitemindex1=0");
    // An untouched factor is written as 32768.
    EXPECT_EQ(lines[56], "gnormierung1=32768");
    EXPECT_EQ(lines[72], "vartyp0=0");
    // Default options write -1 for a legend on the right and for the first width box.
    EXPECT_EQ(lines[76], "LegendePosition=-1");
    EXPECT_EQ(lines[77], "Legendetruelength=0");
    EXPECT_EQ(lines[78], "breite1=-1");
    EXPECT_EQ(lines[82], "breite5=0");
}

TEST(GraphFile, RoundTripRestoresEveryStoredField) {
    const GraphSettings written = unusual();
    GraphViewOptions options;
    options.legendRight = false;
    options.legendFullLength = true;
    options.checkWidth(4);
    const QStringList lines = settingsLines(written, options);
    // Factors are written with a comma decimal, 15 significant digits and an E exponent for small
    // values.
    EXPECT_EQ(lines[56 + 1], "gnormierung2=-666,666666666667");
    EXPECT_EQ(lines[56 + 15], "gnormierung16=-5,33333333333333E-9");

    // Reading starts from other values, so each field must come from the text.
    GraphSettings read = newWindow();
    read.timeBase = 20; // not stored: kept
    GraphViewOptions readOptions;
    applySettingsLines(lines, read, readOptions);
    EXPECT_EQ(read.zuord.koordenable, written.zuord.koordenable);
    EXPECT_EQ(read.zuord.hexenable, written.zuord.hexenable);
    EXPECT_EQ(read.zuord.varname, written.zuord.varname);
    EXPECT_EQ(read.zuord.varitemindex, written.zuord.varitemindex);
    EXPECT_EQ(read.zuord.vartypitemindex, written.zuord.vartypitemindex);
    for (int q = 0; q < 16; ++q)
        EXPECT_NEAR(read.zuord.gnormierung[q], written.zuord.gnormierung[q],
                    std::fabs(written.zuord.gnormierung[q]) * 1e-14);
    EXPECT_EQ(read.vartyp, written.vartyp);
    EXPECT_EQ(read.timeBase, 20);
    EXPECT_FALSE(readOptions.legendRight);
    // bottomChecked, rightChecked and unlimitedChecked follow from legendRight and
    // legendFullLength as read.
    EXPECT_TRUE(readOptions.bottomChecked);
    EXPECT_FALSE(readOptions.rightChecked);
    EXPECT_TRUE(readOptions.legendFullLength);
    EXPECT_TRUE(readOptions.unlimitedChecked);
    EXPECT_EQ(readOptions.lineWidth(), 4);
    // Written again, the text is the same.
    EXPECT_EQ(settingsLines(read, readOptions), lines);
}

TEST(GraphFile, SingleLineFileTakesTheFallBacks) {
    GraphSettings s = unusual();
    GraphViewOptions o;
    o.legendRight = false;
    // Keys absent from the text fall back: charts and hex flags to off, names to empty, vartyp to
    // 1, the legend to right and full length, and the width to the fifth box. The index and factor
    // arrays keep what they held.
    applySettingsLines({"koordenable3=1"}, s, o);
    EXPECT_EQ(s.zuord.koordenable, (std::array<bool, 4>{false, false, true, false}));
    EXPECT_EQ(s.zuord.hexenable, (std::array<bool, 4>{}));
    for (const QString& name : s.zuord.varname)
        EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(s.zuord.varitemindex, unusual().zuord.varitemindex);
    EXPECT_EQ(s.zuord.vartypitemindex, unusual().zuord.vartypitemindex);
    EXPECT_EQ(s.zuord.gnormierung, unusual().zuord.gnormierung);
    EXPECT_EQ(s.vartyp, (std::array<int32_t, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(o.legendRight);
    EXPECT_TRUE(o.legendFullLength);
    EXPECT_EQ(o.widthChecked, (std::array<bool, 5>{false, false, false, false, true}));
    EXPECT_EQ(o.lineWidth(), 5);
}

TEST(GraphFile, ReadingRules) {
    // Each case reads a few lines into fresh values and checks one rule. Only 1 turns a chart on,
    // and the first line for a key wins whatever its letter case. Integers accept $ hex text.
    // Factors need a comma decimal and a value that can be written back. For breite, text that is
    // no boolean counts as checked.
    struct Case {
        QStringList lines;
        std::function<bool(const GraphSettings&, const GraphViewOptions&)> check;
        const char* what;
    } cases[] = {
        {{"koordenable1=true"},
         [](auto& s, auto&) { return !s.zuord.koordenable[0]; },
         "only 1 shows a chart"},
        {{"KOORDENABLE2=1", "koordenable2=0"},
         [](auto& s, auto&) { return s.zuord.koordenable[1]; },
         "first line wins, any letter case"},
        {{"LegendePosition=0"}, [](auto&, auto& o) { return !o.legendRight; }, "0 is bottom"},
        {{"LegendePosition=True"}, [](auto&, auto& o) { return o.legendRight; }, "True"},
        {{"LegendePosition=true"}, [](auto&, auto& o) { return o.legendRight; }, "true"},
        {{"LegendePosition=2"}, [](auto&, auto& o) { return o.legendRight; }, "2"},
        {{"Legendetruelength=FALSE"}, [](auto&, auto& o) { return !o.legendFullLength; }, "FALSE"},
        {{"Legendetruelength=maybe"},
         [](auto&, auto& o) { return o.legendFullLength; },
         "no boolean gives true"},
        {{"varitemindex1=x"},
         [](auto& s, auto&) { return s.zuord.varitemindex[0] == 9; },
         "not an integer: unchanged"},
        {{"varitemindex2=$A"},
         [](auto& s, auto&) { return s.zuord.varitemindex[1] == 10; },
         "integer text"},
        {{"gnormierung1= -2,5E3 "},
         [](auto& s, auto&) { return s.zuord.gnormierung[0] == -2500; },
         "comma, exponent and blanks"},
        {{"gnormierung1=1.5"},
         [](auto& s, auto&) { return s.zuord.gnormierung[0] == 7; },
         "the point is no decimal separator"},
        {{"gnormierung1=1E999"},
         [](auto& s, auto&) { return s.zuord.gnormierung[0] == 7; },
         "out of range: unchanged"},
        {{"gnormierung1=1,7976931348623157E308"},
         [](auto& s, auto&) { return s.zuord.gnormierung[0] == 7; },
         "too large to be written back: unchanged"},
        {{"vartyp2=abc", "vartyp0=3"},
         [](auto& s, auto&) {
             // vartyp0 sets the first entry. The non-integer vartyp2 and the absent keys all give
             // 1.
             return s.vartyp == std::array<int32_t, 4>{3, 1, 1, 1};
         },
         "vartyp falls back to 1"},
        {{"varname1= a=b "},
         [](auto& s, auto&) { return s.zuord.varname[0] == " a=b "; },
         "names as they are"},
        {{"breite1=0", "breite2=-1", "breite3=0", "breite4=0", "breite5=0"},
         [](auto&, auto& o) { return o.lineWidth() == 2; },
         "width 2"},
        {{"breite1=0", "breite2=0", "breite3=0", "breite4=0", "breite5=0"},
         [](auto&, auto& o) {
             return o.widthChecked == std::array<bool, 5>{} && o.lineWidth() == 1;
         },
         "none checked: width 1"},
        {{"breite1=1", "breite2=0", "breite3=yes", "breite4=0", "breite5=0"},
         [](auto&, auto& o) { return o.lineWidth() == 3; },
         "no boolean checks"},
    };
    for (const Case& c : cases) {
        // Away from the defaults, so that "unchanged" tells from a fall-back.
        GraphSettings s;
        s.zuord.varitemindex.fill(9);
        s.zuord.gnormierung.fill(7);
        GraphViewOptions o;
        applySettingsLines(c.lines, s, o);
        EXPECT_TRUE(c.check(s, o)) << c.what;
    }
}

TEST(GraphFile, StoreAndLoad) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/grafik1.txt";
    GraphViewOptions o;
    storeSettings(path, unusual(), o);
    // The file uses CRLF line ends.
    EXPECT_TRUE(TextFile::readBytes(path).startsWith("koordenable1=0\r\nkoordenable2=1\r\n"));
    GraphSettings s;
    loadSettings(path, s, o);
    EXPECT_EQ(s.zuord.varname, unusual().zuord.varname);

    // A missing folder on store and a missing file on load both throw.
    EXPECT_THROW(storeSettings(dir.path() + "/missing/grafik1.txt", s, o), ZorlError);
    EXPECT_THROW(loadSettings(dir.path() + "/none.gfk", s, o), ZorlError);
}

TEST(GraphFile, DataFileLines) {
    GraphSettings s = newWindow();
    s.timeBase = 20;
    s.triggerLevel = -5;
    s.triggerFlags = GraphSettings::kManualMode | GraphSettings::kFallingEdge;
    s.channelAddress = {0x1F3, 0xA, 0, 0xFFFF};
    s.zuord.gnormierung[1] = 1234.5678;
    s.vartyp = {0, 1, 2, 3};
    SampleBuffer b;
    // fillRamps sets row r at sample i to 0.1*(r+1)*i, which gives 0,1 0,2 0,3 at sample 1 and
    // 19,9 39,8 at sample 199.
    b.fillRamps();
    b.rows[0][0] = 65535;
    b.rows[2][199] = 32768;

    // The plug code is written as four upper-case hex digits plus h, and the flags as MANUELL or
    // AUTO and FALLEND or STEIGEND. Each channel line holds a four-digit hex address, the name and
    // the factor; 1234.5678 shows as 1234,6.
    const QStringList lines = dataLines("/p/x.gda", 0xBE, s, b);
    ASSERT_EQ(lines.size(), 211);
    const QStringList head = {
        "/p/x.gda",
        "Steckercode = 00BEh",
        "Zeitbasis = 20",
        "Level = -5",
        "Triggermodus = MANUELL",
        "Flanke = FALLEND",
        "01F3\tvar1\t32768\t",
        "000A\tvar2\t1234,6\t",
        "0000\tvar3\t32768\t",
        "FFFF\tvar4\t32768\t",
        "D\tU\tF\tN\t",
        "65535\t0\t0\t",
        "0,1\t0,2\t0,3\t",
    };
    EXPECT_EQ(lines.mid(0, head.size()), head);
    EXPECT_EQ(lines[210], "19,9\t39,8\t32768\t");

    s.triggerFlags = 0;
    // Types 0 to 3 are written as D, U, F and N; -1 and 4 lie outside and are written as -.
    s.vartyp = {-1, 4, 0, 0};
    const QStringList other = dataLines("x", 0, s, b);
    EXPECT_EQ(other[4], "Triggermodus = AUTO");
    EXPECT_EQ(other[5], "Flanke = STEIGEND");
    EXPECT_EQ(other[10], "-\t-\tD\tD\t");
}

} // namespace
