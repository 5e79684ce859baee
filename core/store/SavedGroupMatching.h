#pragma once

#include "core/store/SavedGroup.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane::core {

// One window on screen offered to the matcher.
struct LiveWindow {
    std::uint32_t windowID = 0;
    std::int32_t pid = 0;
    std::string bundleID;
    // The current title, in plain text.
    std::string title;
    Rect rect;
    // The caller's ordering of the window's application; smaller is preferred.
    int appOrder = 0;
    std::optional<std::string> document;

    LiveWindow() = default;
    LiveWindow(std::uint32_t windowID, std::int32_t pid, std::string bundleID, std::string title, Rect rect,
               int appOrder, std::optional<std::string> document = std::nullopt)
        : windowID(windowID), pid(pid), bundleID(std::move(bundleID)), title(std::move(title)), rect(rect),
          appOrder(appOrder), document(std::move(document)) {}

    friend bool operator==(const LiveWindow&, const LiveWindow&) = default;
};

// One tab of a restored group.
struct RestoredTab {
    LiveWindow window;
    // Where the window goes back when its group is released: its current frame.
    Rect original;
    // The tab's own size in the group.
    Size size;
    // The index of the saved tab in its saved group.
    int savedTab = 0;

    friend bool operator==(const RestoredTab&, const RestoredTab&) = default;
};

// One saved group matched to windows, ready for the engine.
struct RestoredGroup {
    // In the saved tab order; at least two.
    std::vector<RestoredTab> tabs;
    // Index into tabs of the tab to show.
    int active = 0;
    // Index of the saved group in the list given to restoreGroups.
    int saved = 0;
    // The saved split with left and right as indices into tabs; left always present.
    std::optional<SavedSplit> split;

    friend bool operator==(const RestoredGroup&, const RestoredGroup&) = default;
};

// For each saved group, for each of its tabs, the window that is that tab, or nothing. Five passes from the
// strictest evidence to the loosest (same window within the boot, same document, same title or title hash,
// same normalised title or hash, a loose window), each over all groups before the next; a window is used
// at most once and only for a tab of its own application.
std::vector<std::vector<std::optional<LiveWindow>>>
matchTabs(const std::vector<SavedGroup>& saved, const std::vector<LiveWindow>& live, bool sameBoot,
          const std::set<std::uint32_t>& loose, const std::optional<std::string>& salt);

// The saved groups of which at least two tabs were found, mapped onto their windows, in saved order.
std::vector<RestoredGroup> restoreGroups(const std::vector<SavedGroup>& saved,
                                         const std::vector<LiveWindow>& live, bool sameBoot,
                                         const std::set<std::uint32_t>& loose,
                                         const std::optional<std::string>& salt);

} // namespace corvane::core
