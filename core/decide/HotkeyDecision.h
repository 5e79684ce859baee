#pragma once

#include "core/store/Modifier.h"
#include "core/store/Settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace corvane::core {

// Virtual key codes of the shortcuts, those of the ANSI layout, so the physical keys count whatever the
// layout.
struct KeyCode {
    static constexpr std::uint16_t left = 123;
    static constexpr std::uint16_t right = 124;
    static constexpr std::uint16_t backslash = 42;
    // The digit keys 1 to 9, in that order.
    static constexpr std::array<std::uint16_t, 9> digits{18, 19, 20, 21, 23, 22, 26, 28, 25};
};

// What one key press asks for.
struct HotkeyAction {
    // Switch the front group to the tab at this index.
    struct Select {
        int index = 0;
        friend bool operator==(const Select&, const Select&) = default;
    };
    // Not a shortcut here: let the key through.
    struct Pass {
        friend bool operator==(const Pass&, const Pass&) = default;
    };
    // A shortcut with nothing to do: swallow the key.
    struct Consume {
        friend bool operator==(const Consume&, const Consume&) = default;
    };
    struct ToggleSplit {
        friend bool operator==(const ToggleSplit&, const ToggleSplit&) = default;
    };

    std::variant<Select, Pass, Consume, ToggleSplit> value;

    static HotkeyAction select(int index) { return {Select{index}}; }
    static HotkeyAction pass() { return {Pass{}}; }
    static HotkeyAction consume() { return {Consume{}}; }
    static HotkeyAction toggleSplit() { return {ToggleSplit{}}; }
    friend bool operator==(const HotkeyAction&, const HotkeyAction&) = default;
};

std::string toString(const HotkeyAction& action);

// The settings the shortcut decision reads, copied for the input thread.
struct HotkeySettings {
    ModifierSet hotkeyModifiers{Modifier::option};
    bool numberKeysEnabled = true;
    std::set<std::string> passthroughApps;
    friend bool operator==(const HotkeySettings&, const HotkeySettings&) = default;
};

// The fields of the settings that the shortcut decision reads.
HotkeySettings hotkeySettings(const Settings& settings);

// The front group as the shortcut decision sees it: its tab count and the index of the tab shown (for the
// right pane of a split view, that pane's tab).
struct FrontGroup {
    int count = 0;
    int active = 0;
    friend bool operator==(const FrontGroup&, const FrontGroup&) = default;
};

// Whether one key press is a tab shortcut and what it asks for. Pure; safe on any thread.
// An `active` outside [0, count) is taken as it comes: arrows still land on a valid index, digits select.
HotkeyAction hotkeyAction(std::uint16_t keyCode, const ModifierSet& modifiers, bool isRepeat,
                          const HotkeySettings& settings, const std::string& frontBundleID,
                          const std::optional<FrontGroup>& frontGroup);
HotkeyAction hotkeyAction(std::uint16_t keyCode, const ModifierSet& modifiers, bool isRepeat,
                          const Settings& settings, const std::string& frontBundleID,
                          const std::optional<FrontGroup>& frontGroup);

} // namespace corvane::core
