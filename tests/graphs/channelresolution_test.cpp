#include "graphs/channelresolution.h"

#include <gtest/gtest.h>

namespace {

const QStringList kCatalog = {
    "SPEED=001F0;1000", "POS= 00200;2", "NOSEMI=00300", "BADHEX=zz;1", "TOP=1FFFF;1",
};

std::optional<QString> registers(const QString& name) {
    if (name == "PWM")
        return QString(" 4A0 ");
    if (name == "NOSEMI")
        return QString("310");
    if (name == "BADSPEZ")
        return QString("4G0");
    return std::nullopt;
}

struct Case {
    const char* reference;
    int expected; // -1: not found
};

TEST(ChannelResolution, CatalogIndexAndRegisterFallBack) {
    const Case cases[] = {
        {"SPEED", 0x1F0},                            // catalog, letter case of the entry
        {"speed[3]", 0x1F3},                         // index added
        {"SPEED[x]", 0x1F0},                         // not an index: nothing added
        {"SPEED[ $10 ]", 0x200},                     // integer text, blanks removed
        {"SPEED[-1].e", 0x1EF},  {"SPEED[3", 0x1F0}, // no closing bracket: no index
        {"POS", 0x200},                              // blanks around the value
        {"NOSEMI", 0x310},                           // no ";" counts as not found: register list
        {"BADHEX", -1},                              // no hexadecimal number, and no register
        {"TOP", 0xFFFF},                             // kept to 16 bits
        {"TOP[1]", 0x0000},      {"PWM", 0x4A0},     // register list only
        {"PWM[2]", -1},                              // the register list sees the whole name
        {"BADSPEZ", -1},         {"NOWHERE", -1},    {"", -1},
    };
    for (const Case& c : cases) {
        const auto got = ChannelResolution::channelAddress(c.reference, kCatalog, registers);
        const auto expected =
            c.expected < 0 ? std::nullopt : std::optional<uint16_t>(uint16_t(c.expected));
        EXPECT_EQ(got, expected) << c.reference;
    }
}

TEST(ChannelResolution, WritesTheFourRecordedSlotsOnly) {
    GraphSettings s;
    s.zuord.varname = {"SPEED[3]", "PWM", "NOWHERE", "POS"};
    s.zuord.varname[4] = "TOP"; // chart 2's group is not looked at
    s.channelAddress = {1, 2, 3, 4};
    ChannelResolution::resolveChannels(s, kCatalog, registers);
    EXPECT_EQ(s.channelAddress, (std::array<uint16_t, 4>{0x1F3, 0x4A0, 0, 0x200}));

    ChannelResolution::resolveChannels(s, {}, {});
    EXPECT_EQ(s.channelAddress, (std::array<uint16_t, 4>{0, 0, 0, 0}));
}

TEST(ChannelResolution, NamesTheRecordedSlotsThatNoListKnows) {
    GraphSettings s;
    s.zuord.varname = {"NOWHERE", "PWM", "", "NOWHERE"};
    s.zuord.varname[4] = "ALSO_NOWHERE"; // not recorded
    EXPECT_EQ(ChannelResolution::unresolvedNames(s, kCatalog, registers), QStringList{"NOWHERE"});
    s.zuord.varname = {"SPEED[3]", "PWM", "POS", "pos"};
    EXPECT_TRUE(ChannelResolution::unresolvedNames(s, kCatalog, registers).isEmpty());
}

} // namespace
