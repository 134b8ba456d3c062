/*
 * Checks triggerFor, plan and valueText. triggerFor picks a trigger level and direction for a step
 * between two words. plan parses a typed value in a variable's letter and factor and returns
 * either a Plan with the word and its trigger or a message. valueText shows a stored word in that
 * conversion.
 */
#include "graphs/steptest.h"

#include <gtest/gtest.h>

using namespace StepTest;

namespace {

// The level is the midpoint, rounded toward the new value: 0 to 1 gives 1, 100 to 99 gives 99, and
// the full range 32767 to -32768 gives -1.
TEST(StepTest, TheTriggerLiesMidwayOnTheEdgeOfTheStep) {
    struct Case {
        int16_t from, to;
        int32_t level;
        bool falling;
    } cases[] = {{0, 1000, 500, false},     {0, 1, 1, false},         {1, 0, 0, true},
                 {2000, 500, 1250, true},   {-3, 4, 1, false},        {100, 99, 99, true},
                 {-32768, 32767, 0, false}, {32767, -32768, -1, true}};
    for (const Case& c : cases) {
        const Trigger t = triggerFor(c.from, c.to);
        EXPECT_EQ(t.level, c.level) << c.from << " -> " << c.to;
        EXPECT_EQ(t.falling, c.falling) << c.from << " -> " << c.to;
        // The old value is on one side, the new one on the other or on it.
        if (c.falling) {
            EXPECT_TRUE(c.from > t.level && c.to <= t.level);
        } else {
            EXPECT_TRUE(c.from < t.level && c.to >= t.level);
        }
    }
}

TEST(StepTest, TheNewValueIsTakenInTheVariablesConversion) {
    // N with 3000: 2000 is the word 21845; '.' and ',' alike.
    for (const char* typed : {"2000", "2000,0", "2000.0", " 2000 "}) {
        // 2000 / 3000 x 32768 = 21845.3 gives 21845; the rising trigger from 16384 is the midpoint
        // 19114.5, rounded up to 19115.
        const auto p = plan("N", "3000", 16384, typed);
        ASSERT_TRUE(std::holds_alternative<Plan>(p)) << typed;
        EXPECT_EQ(std::get<Plan>(p).word, 21845);
        EXPECT_EQ(std::get<Plan>(p).trigger.level, 19115);
    }
    EXPECT_EQ(std::get<Plan>(plan("F", "32768", 0, "-0,5")).word, -16384);
    // The unsigned 65535 is stored as the signed word -1.
    EXPECT_EQ(std::get<Plan>(plan("U", "1", 0, "65535")).word, -1);

    const struct {
        const char* letter;
        const char* typed;
        const char* message;
    } refused[] = {{"D", "1,5", "'1,5' is not a value of type D"},
                   {"D", "abc", "'abc' is not a value of type D"},
                   {"D", "40000", "40000 is out of range for type D"},
                   {"N", "3000", "3000 is out of range for type N"},
                   {"D", "100", "no step: 100 is the old value"}};
    // With factor 3000 a typed 3000 under N becomes 32768, one past the largest word.
    for (const auto& r : refused) {
        const auto p = plan(r.letter, "3000", 100, r.typed);
        ASSERT_TRUE(std::holds_alternative<QString>(p)) << r.typed;
        EXPECT_EQ(std::get<QString>(p), r.message);
    }
}

TEST(StepTest, TheValueNowShowsInTheConversion) {
    // 16384 / 32768 x 3000 = 1500; type F shows a decimal comma.
    EXPECT_EQ(valueText("N", "3000", 16384), "1500");
    EXPECT_EQ(valueText("D", "1", -1), "-1");
    EXPECT_EQ(valueText("U", "1", -1), "65535");
    EXPECT_EQ(valueText("F", "1", -16384), "-0,5");
}

} // namespace
