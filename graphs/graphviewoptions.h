#pragma once

#include <array>

// The legend and line-width options of a graphic window, with the check
// marks of their chart menu entries (the settings files carry them).
struct GraphViewOptions {
    bool legendRight = true;       // LegendePosition
    bool legendFullLength = false; // Legendetruelength
    bool legendShown = true;

    // Check marks of "Caption right", "Caption buttom", "Caption unlimited"
    // and "Caption limited"; none is checked in a new window.
    bool rightChecked = false;
    bool bottomChecked = false;
    bool unlimitedChecked = false;
    bool limitedChecked = false;

    // "Line pen width 1" .. "Line pen width 5".
    std::array<bool, 5> widthChecked{true, false, false, false, false};

    // The width of the checked entry, 1 when none is.
    int lineWidth() const {
        for (int i = 0; i < 5; ++i)
            if (widthChecked[i])
                return i + 1;
        return 1;
    }
    void checkWidth(int width) {
        for (int i = 0; i < 5; ++i)
            widthChecked[i] = i + 1 == width;
    }

    bool operator==(const GraphViewOptions&) const = default;
};
