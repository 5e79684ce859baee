#pragma once

#include "core/decide/HotkeyDecision.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace corvane::app {

// The front window's group as the shortcut tap sees it: its key, its tab count and the tab the shortcuts
// move from (the active tab, or the right pane when that pane is the front window).
struct FrontGroup {
    int key = 0;
    int count = 0;
    int active = 0;
    friend bool operator==(const FrontGroup&, const FrontGroup&) = default;
};

// What the main thread last published for the shortcut decisions. The settings are the decision's own
// fields of the settings, so that deciding a key copies nothing.
struct HotkeySnapshot {
    core::HotkeySettings settings;
    std::string frontBundleID;
    std::optional<FrontGroup> frontGroup;
    friend bool operator==(const HotkeySnapshot&, const HotkeySnapshot&) = default;
};

// Everything the shortcut tap and the main thread share; lives only inside HotkeyInput's lock.
struct HotkeyState {
    HotkeySnapshot snapshot;
    // Presses handed to the main queue and not yet delivered.
    int inFlight = 0;
    // Presses handed over so far; the newest press's sequence number.
    int issued = 0;
    // Keys whose key-down was swallowed and whose key-up is still to come.
    std::set<std::uint16_t> swallowed;
};

// The snapshot after a refresh published the front application and group. While presses are in flight, a
// refresh taken before they ran keeps the active index they already moved the snapshot to.
void publishFront(HotkeyState& state, std::string frontBundleID, std::optional<FrontGroup> frontGroup);

} // namespace corvane::app
