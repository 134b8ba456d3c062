/*
 * Tests the window-list model. It checks how lines split into sections at window headers, and how
 * a header and its geometry keys parse and are written back. It checks how titles lose line breaks
 * and control characters on both sides, which names count as window names, and how counters are
 * read from the last section and written out.
 */
#include "app/complist.h"
#include "common/textfile.h"
#include "tests/catalogs/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// Turns UTF-8 literals into a QStringList, keeping the expected values short.
QStringList lines(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* l : list)
        out << QString::fromUtf8(l);
    return out;
}

} // namespace

TEST(Complist, SplitsSectionsAtHeadersAfterOtherLines) {
    struct Case {
        const char* what;
        QStringList input;
        QList<QStringList> sections;
    };
    // A header opens a new section only after some non-header line. Consecutive headers stay
    // together, and counter lines stay in whichever section they follow. An empty line counts as a
    // non-header line, so a header after it starts section two.
    const Case cases[] = {
        {"counters only",
         lines({"anzform=2", "eingabeform=1", "grafikform=1"}),
         {lines({"anzform=2", "eingabeform=1", "grafikform=1"})}},
        {"one window, counters belong to it",
         lines({"#anzeige1;display window1", "left=1", "anzform=2"}),
         {lines({"#anzeige1;display window1", "left=1", "anzform=2"})}},
        {"two windows",
         lines({"#anzeige1;a", "left=1", "#eingabe1;b", "top=2", "anzform=2"}),
         {lines({"#anzeige1;a", "left=1"}), lines({"#eingabe1;b", "top=2", "anzform=2"})}},
        {"headers before any other line stay in the first section",
         lines({"#anzeige1;a", "#anzeige2;b", "left=1", "#eingabe1;c"}),
         {lines({"#anzeige1;a", "#anzeige2;b", "left=1"}), lines({"#eingabe1;c"})}},
        {"an empty line counts as another line",
         lines({"", "#anzeige1;a", "left=1"}),
         {lines({""}), lines({"#anzeige1;a", "left=1"})}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Complist::split(c.input), c.sections) << c.what;
}

TEST(Complist, ParsesHeaderAndGeometry) {
    // Keys match without regard to case (LEFT), "$" marks hex ($10 reads as 16), and non-integer
    // text leaves the optional empty. Everything after the first ";" is title, further ";"
    // included.
    const auto w = Complist::parseSection(lines(
        {"#anzeige3;my;title", "LEFT=-20", "top=$10", "height=abc", "width=300", "visible=false"}));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->name, QStringLiteral("anzeige3"));
    EXPECT_EQ(w->title, QStringLiteral("my;title"));
    EXPECT_EQ(w->left, -20);
    EXPECT_EQ(w->top, 16);
    EXPECT_FALSE(w->height) << "not integer text leaves the height alone";
    EXPECT_EQ(w->width, 300);
    EXPECT_FALSE(w->visible);

    // A header needs a ";" separator; without one the section yields no window.
    EXPECT_FALSE(Complist::parseSection(lines({"#anzeige1 without separator", "left=1"})));
    // The name stops at the first ";", even when that is the header's first character.
    for (const char* header : {";anzeige1;t", ";;", ";anzeige1"}) {
        const auto first = Complist::parseSection(lines({header, "left=1"}));
        ASSERT_TRUE(first) << header;
        EXPECT_EQ(first->name, QString()) << header;
    }
    // A section with no header line yields no window, and neither does a section with no lines at
    // all.
    EXPECT_FALSE(Complist::parseSection(lines({"anzform=2", "eingabeform=1"})));
    EXPECT_FALSE(Complist::parseSection({}));
}

TEST(Complist, SectionLinesReadBack) {
    Complist::Window w;
    w.name = QStringLiteral("eingabe2");
    w.title = QStringLiteral("pumps");
    w.left = -4;
    w.top = 30;
    w.height = 296;
    w.width = 564;
    w.visible = false;
    // The keys are written in the order left, top, height, width, visible, each as key=value.
    const QStringList written = Complist::sectionLines(w);
    EXPECT_EQ(written, lines({"#eingabe2;pumps", "left=-4", "top=30", "height=296", "width=564",
                              "visible=false"}));
    const auto back = Complist::parseSection(written);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, w.name);
    EXPECT_EQ(back->title, w.title);
    EXPECT_EQ(back->left, w.left);
    EXPECT_EQ(back->height, w.height);
    EXPECT_EQ(back->visible, w.visible);
}

// A title with line breaks (pasted into the change-title dialog, say) must
// not split its header and smuggle in keys of its own.
TEST(Complist, LineBreaksInATitleStayOutOfTheFile) {
    Complist::Window w;
    w.name = QStringLiteral("anzeige1");
    w.title = QStringLiteral("drive\r\nleft=-5000\r\nanzform=0");
    w.left = 40;
    w.top = 50;
    w.height = 300;
    w.width = 470;
    // Counters {2, 1, 1, {}} stand for display, parameter and graphic, with no trend counter, so
    // no trendform line is added.
    const QStringList written = Complist::sectionLines(w) + Complist::counterLines({2, 1, 1, {}});
    // As the file holds it: CR LF after every line, read back split at CR or LF.
    const QStringList read = TextFile::splitLines(written.join(QStringLiteral("\r\n")));
    // CR and LF are dropped from the title. The header stays one line, and the would-be keys
    // become title text.
    EXPECT_EQ(read.first(), QStringLiteral("#anzeige1;driveleft=-5000anzform=0"));
    const QList<QStringList> sections = Complist::split(read);
    // Only one section results. The counters are read from it, and the injected anzform=0 never
    // becomes a key.
    ASSERT_EQ(sections.size(), 1);
    const auto back = Complist::parseSection(sections.first());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, QStringLiteral("driveleft=-5000anzform=0"));
    EXPECT_EQ(back->left, 40);
    const Complist::Counters counters = Complist::counters(sections.last());
    EXPECT_EQ(counters.display, 2);
}

// Control characters are left out of a title when it is written, so the
// reader leaves them out as well: what was read must read back the same.
TEST(Complist, ReadsTitlesCleanedAsTheyAreWritten) {
    struct Case {
        QString header;
        QString title;
    };
    // In these cases 0x90, 0x85, 0x9f, tab and DEL are removed. A second ";" and non-ASCII letters
    // such as é and € stay in the title.
    const Case cases[] = {
        {QStringLiteral("#anzeige3;my;tit") + QChar(0x90) + u'e', QStringLiteral("my;tite")},
        {QStringLiteral("#eingabe1;\tpumps\x7f"), QStringLiteral("pumps")},
        {QStringLiteral("#grafik2;") + QChar(0x85) + u'x' + QChar(0x9f), QStringLiteral("x")},
        {QStringLiteral("#anzeige1;caf\u00e9 \u20ac"), QStringLiteral("caf\u00e9 \u20ac")},
    };
    for (const Case& c : cases) {
        const auto read = Complist::parseSection({c.header, QStringLiteral("left=1")});
        ASSERT_TRUE(read) << c.header.toStdString();
        EXPECT_EQ(read->title, c.title) << c.header.toStdString();
        // The round trip passes through Windows-1252 bytes, so a cleaned title must also survive
        // that encoding unchanged.
        const QByteArray bytes =
            TextFile::toWindows1252(Complist::sectionLines(*read).join(QStringLiteral("\r\n")));
        const auto back =
            Complist::parseSection(TextFile::splitLines(TextFile::fromWindows1252(bytes)));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->title, read->title) << c.header.toStdString();
    }
}

TEST(Complist, AcceptsOnlyKindPrefixAndDigitsAsWindowName) {
    struct Case {
        const char* name;
        std::optional<WindowKind> kind;
    };
    // A valid name is one of the four lowercase prefixes followed by one or more digits and
    // nothing else. Capitals, leading or trailing characters, spaces, dashes and path parts all
    // reject it, and so does a prefix glued to another prefix.
    const Case cases[] = {
        {"anzeige1", WindowKind::Display},
        {"eingabe12", WindowKind::Parameter},
        {"grafik007", WindowKind::Graphic},
        {"trend3", WindowKind::Trend},
        {"trend", std::nullopt},
        {"anzeige", std::nullopt},
        {"Anzeige1", std::nullopt},
        {"xanzeige1", std::nullopt},
        {"anzeige1x", std::nullopt},
        {"anzeige 1", std::nullopt},
        {"anzeige-1", std::nullopt},
        {"../anzeige1", std::nullopt},
        {"anzeige1/../../etc", std::nullopt},
        {"grafikeingabe1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Complist::kindOfName(QString::fromUtf8(c.name)), c.kind) << c.name;
}

TEST(Complist, CountersFromLastSection) {
    // Counter keys match without regard to case and accept "$" hex. A missing or non-integer
    // display, parameter or graphic counter reads as 1.
    const auto c =
        Complist::counters(lines({"#anzeige1;a", "ANZFORM=4", "eingabeform=x", "grafikform=$3"}));
    EXPECT_EQ(c.display, 4);
    EXPECT_EQ(c.parameter, 1) << "not integer text stays 1";
    EXPECT_EQ(c.graphic, 3);
    const auto none = Complist::counters({});
    EXPECT_EQ(none.display, 1);
    EXPECT_EQ(none.parameter, 1);
    EXPECT_EQ(none.graphic, 1);
    EXPECT_EQ(Complist::counterLines({5, 2, 3, {}}),
              lines({"anzform=5", "eingabeform=2", "grafikform=3"}));
    // Only a project that has had trend windows stores their counter.
    EXPECT_FALSE(c.trend);
    // trend stays empty unless trendform is present. When it is present, non-integer text gives 1
    // as the other counters do.
    EXPECT_EQ(Complist::counters(lines({"anzform=1", "trendform=4"})).trend, 4);
    EXPECT_EQ(Complist::counters(lines({"trendform=x"})).trend, 1);
    // counterLines appends trendform only when the trend counter holds a value.
    EXPECT_EQ(Complist::counterLines({5, 2, 3, 2}),
              lines({"anzform=5", "eingabeform=2", "grafikform=3", "trendform=2"}));
}
