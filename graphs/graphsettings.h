#pragma once

#include <QString>
#include <array>
#include <cstdint>

// TZuord, the channel assignment of a graphic window. Charts are 1..4,
// slots 1..16 with slot q = (chart - 1) * 4 + position; position 1..3 are
// channels 1..3, position 4 the trigger variable. Arrays are indexed from 0
// (chart - 1, slot - 1).
struct TZuord {
    std::array<bool, 4> koordenable{};
    std::array<bool, 4> hexenable{};
    std::array<QString, 16> varname{};
    // Channel row 0..3 the slot's curve shows; anything else hides it (5 = off).
    std::array<int32_t, 16> varitemindex{};
    std::array<int32_t, 16> vartypitemindex{};
    std::array<double, 16> gnormierung{};

    TZuord() { gnormierung.fill(32768.0); }
    bool operator==(const TZuord&) const = default;
};

// The recording settings of one graphic window: the record plus the fields
// beside it.
struct GraphSettings {
    TZuord zuord;
    // Description index per chart: 0 "D", 1 "U", 2 "F", 3 "N".
    std::array<int32_t, 4> vartyp{};
    // Bit 0 manual trigger mode, bit 8 falling edge.
    uint16_t triggerFlags = 0;
    int32_t timeBase = 0;
    int32_t triggerLevel = 0;
    // Channel 1, 2, 3 and the trigger variable.
    std::array<uint16_t, 4> channelAddress{};

    static constexpr uint16_t kManualMode = 0x0001;
    static constexpr uint16_t kFallingEdge = 0x0100;

    bool operator==(const GraphSettings&) const = default;
};
