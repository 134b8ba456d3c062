/*
 * Checks that TrendContents comes back unchanged from its own key=value lines, and what fromLines
 * keeps from damaged input. Keys match regardless of case, and the span is clamped to its range.
 * An unknown type letter becomes "D", an unreadable colour becomes the default for its slot, and
 * hex colours are lowercased. Variables are read by consecutive number, so var4 after a missing
 * var3 is lost.
 */
#include "trend/trendcontents.h"

#include <gtest/gtest.h>

TEST(TrendContents, WrittenAndReadBackTheSame) {
    TrendContents c;
    c.spanSeconds = 600;
    c.variables = {{"n_ist", "D", "", "#ff0000"},
                   {"$0140", "N", "1000,5", "#00ff80"},
                   {"x[2].y", "G", "", "#123456"}};
    const QStringList lines = c.lines();
    EXPECT_EQ(lines.mid(0, 5),
              QStringList({"span_s=600", "var1=n_ist", "rep1=D", "norm1=", "color1=#ff0000"}));
    EXPECT_EQ(TrendContents::fromLines(lines), c);
}

TEST(TrendContents, ADamagedFileGivesWhatCanBeRead) {
    const TrendContents c =
        TrendContents::fromLines({"junk", "SPAN_S=5", "var1=a", "rep1=X", "color1=red", "var2=b",
                                  "rep2=#", "norm2=2", "color2=#ABCDEF", "var4=lost", "unknown=1"});
    EXPECT_EQ(c.spanSeconds, TrendContents::kMinSpan);
    ASSERT_EQ(c.variables.size(), 2u);
    EXPECT_EQ(c.variables[0].letter, "D");
    EXPECT_EQ(c.variables[0].color, TrendContents::defaultColor(0));
    EXPECT_EQ(c.variables[1].letter, "#");
    EXPECT_EQ(c.variables[1].color, "#abcdef");
    // A huge span clamps to kMaxSpan, while a value that is not a number falls back to
    // kDefaultSpan.
    EXPECT_EQ(TrendContents::fromLines({"span_s=1e9"}).spanSeconds, TrendContents::kMaxSpan);
    EXPECT_EQ(TrendContents::fromLines({"span_s=nan"}).spanSeconds, TrendContents::kDefaultSpan);
    EXPECT_TRUE(TrendContents::fromLines({}).variables.empty());
}

TEST(TrendContents, ALineBreakInANameCannotStartAnotherKey) {
    TrendContents c;
    // Line breaks are stripped from the name, so "span_s=10" stays inside it and cannot override
    // the span.
    c.variables = {{"a\r\nspan_s=10", "D", "1\n", "#000000"}};
    const TrendContents back = TrendContents::fromLines(c.lines());
    EXPECT_EQ(back.spanSeconds, TrendContents::kDefaultSpan);
    EXPECT_EQ(back.variables[0].reference, "aspan_s=10");
}
