#include "graphs/triggerhint.h"

#include <gtest/gtest.h>

namespace {

TEST(TriggerHint, TheLevelInTheTriggerVariablesUnits) {
    struct Case {
        std::optional<QString> scaling;
        QString level;
        const char *shownScaling, *type, *meaning;
    } cases[] = {
        // 6000 of 32768 at 1000 rpm full scale.
        {"1000", "6000", "1000", "N", "= 183,11"},
        {" 2,5 ", "-16384", "2,5", "N", "= -1,25"},
        // The controller gets the low 16 bits: 65535 is the word -1.
        {"32768", "65535", "32768", "N", "= -1"},
        {"1000", "$8000", "1000", "N", "= -1000"},
        {"1000", "12,5", "1000", "N", "-"},
        // No scaling value known: the raw word.
        {std::nullopt, "6000", "-", "-", "= 6000 raw"},
        {std::nullopt, "70000", "-", "-", "= 4464 raw"},
        {std::nullopt, "x", "-", "-", "-"},
        // A scaling text that is no number is no scaling value.
        {"", "100", "-", "-", "= 100 raw"},
        {"fast", "100", "-", "-", "= 100 raw"},
    };
    for (const Case& c : cases) {
        const TriggerHint::Texts t = TriggerHint::texts(c.scaling, c.level);
        EXPECT_EQ(t.scaling, c.shownScaling) << c.level.toStdString();
        EXPECT_EQ(t.type, c.type) << c.level.toStdString();
        EXPECT_EQ(t.meaning, c.meaning) << c.level.toStdString();
    }
}

TEST(TriggerHint, ScalingFromTheCatalogByTheNameBeforeItsIndex) {
    const QStringList catalog = {"n_ist=00120;3000", "i_soll=00126;", "Speed=00130;0,5"};
    EXPECT_EQ(TriggerHint::catalogScaling(catalog, "n_ist"), "3000");
    EXPECT_EQ(TriggerHint::catalogScaling(catalog, "SPEED[2].x"), "0,5");
    EXPECT_EQ(TriggerHint::catalogScaling(catalog, "i_soll"), "");
    EXPECT_EQ(TriggerHint::catalogScaling(catalog, "ADRES0"), std::nullopt);
    EXPECT_EQ(TriggerHint::catalogScaling(catalog, ""), std::nullopt);
}

} // namespace
