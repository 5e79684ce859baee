#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::core {

// The facts about a window that decide whether it may become a tab.
struct WindowTraits {
    std::string bundleID;
    // Absent when the window has none or an empty one.
    std::optional<std::string> subrole;
    bool isFullScreen = false;
    // Or an enabled zoom button, as the accessibility layer reports it.
    bool hasFullScreenButton = false;
    double width = 0;
    // The window server's layer; 0 is the normal layer.
    int layer = 0;
    bool isMinimized = false;
    friend bool operator==(const WindowTraits&, const WindowTraits&) = default;
};

// The first reason a window may not be grouped.
enum class NotGroupable { excludedApp, minimized, fullScreen, notNormalLayer, dialog, tooNarrow };

inline constexpr std::array<NotGroupable, 6> allNotGroupable{
    NotGroupable::excludedApp,    NotGroupable::minimized, NotGroupable::fullScreen,
    NotGroupable::notNormalLayer, NotGroupable::dialog,    NotGroupable::tooNarrow};

std::string toString(NotGroupable reason);
std::optional<NotGroupable> notGroupableFromString(std::string_view text);

// Whether a new window can be judged for grouping now.
enum class Readiness { ready, notYet, never };

std::string toString(Readiness readiness);

// One window of the window list together with its traits.
struct WindowEntry {
    std::uint32_t id = 0;
    std::int32_t pid = 0;
    WindowTraits traits;
    friend bool operator==(const WindowEntry&, const WindowEntry&) = default;
};

// Windows narrower than this (in points) are not grouped.
inline constexpr double minGroupableWidth = 300;

using BundleIDSet = std::set<std::string>;
using WindowNumberSet = std::set<std::uint32_t>;

// The first reason the window may not be grouped, or none. `excluded` is the user's set; the built-in
// excludedBundleIDs are tested as well. A width that is not a finite number counts as too narrow.
std::optional<NotGroupable> whyNotGroupable(const WindowTraits& traits, const BundleIDSet& excluded);

// Absent traits (not readable yet) are notYet; reasons that may go away as a new window settles are notYet.
Readiness readiness(const std::optional<WindowTraits>& traits, const BundleIDSet& excluded);

// The groupable entries not yet grouped, in their given order.
std::vector<WindowEntry> groupable(const std::vector<WindowEntry>& entries, const WindowNumberSet& grouped,
                                   const BundleIDSet& excluded);

// The window numbers of the application's groupable, ungrouped windows; empty unless there are two or more.
std::vector<std::uint32_t> appWindowsToGroup(const std::vector<WindowEntry>& entries, std::int32_t app,
                                             const WindowNumberSet& grouped, const BundleIDSet& excluded);

} // namespace corvane::core
