/*
 * Works out which tab group, and which tab in it, the shortcut keys act on. findFrontGroup
 * collects the windows of awake tabs. It hands core::keyWindow and core::keyWindowChecked the
 * window list, the front process, a tab test and two accessibility probes: isReal tells real
 * windows from sheets and bubbles, and focused asks for the front application's focused window. A
 * key window found is mapped through groupOfWindow to its group's key, tab count and active index;
 * otherwise groupResting looks for a focused full-screen tab of the front application. Every
 * accessibility query checks StallCheck first, and a failed window listing marks that process
 * stalled.
 */
#include "Corvane/hub/FrontGroupLookup.h"

#include "ax/AXWindow.h"
#include "core/model/SplitGeometry.h"
#include "core/windowserver/WindowServerView.h"

#include <set>

namespace corvane::app {

namespace {

// A StallCheck without an isStalled function treats every process as answering.
bool stalled(const StallCheck& stalls, std::int32_t pid) {
    return stalls.isStalled && stalls.isStalled(pid);
}

// Whether a window-list entry is a real window rather than a sheet or a bubble; none when its application
// does not answer.
std::optional<bool> isReal(const core::Win& win, const StallCheck& stalls) {
    // A process known to be stalled is not asked again, so the answer is unknown rather than
    // false.
    if (stalled(stalls, win.pid)) {
        return std::nullopt;
    }
    const auto windows = ax::AXWindow::list(win.pid);
    // A failed window listing counts as the application not answering: it is marked stalled so
    // later lookups skip it.
    if (!windows) {
        if (stalls.markStalled) {
            stalls.markStalled(win.pid);
        }
        return std::nullopt;
    }
    for (const auto& handle : *windows) {
        if (handle.id == win.id) {
            auto subrole = handle.subrole();
            // An empty subrole is passed as none, together with whether the window has a
            // full-screen button.
            return core::isRealWindowSubrole(subrole.empty() ? std::nullopt
                                                             : std::optional(std::move(subrole)),
                                             handle.hasFullScreenButton());
        }
    }
    // The application answered but lists no window with this id, so the entry is not a real
    // window.
    return false;
}

// Returns none both when no group holds the window and when the first group holding it has no key;
// in that second case, later groups are not searched.
std::optional<FrontGroup> groupOfWindow(const std::vector<core::TabGroup>& groups, const GroupKeys& keys,
                                        std::uint32_t window) {
    for (const auto& group : groups) {
        const auto index = group.indexOf(window);
        if (!index) {
            continue;
        }
        const auto key = keys.key(group.id);
        if (!key) {
            return std::nullopt;
        }
        int active = group.active;
        // The arrows move from the right pane when it is the window in front.
        if (const auto right = group.rightIndex();
            right && core::splitSizes(group) && group.tabs[*right].windowID == window) {
            active = *right;
        }
        // For example, a split group with active 0, whose right pane at index 1 is the front
        // window, reports active 1.
        return FrontGroup{*key, group.count(), active};
    }
    return std::nullopt;
}

// The fallback when no key window is found. A front-application tab resting in full screen that is
// still on the on-screen list counts only when it is that application's focused window.
std::optional<FrontGroup> groupResting(const std::vector<core::TabGroup>& groups, const GroupKeys& keys,
                                       const std::vector<core::Win>& list, std::int32_t frontPid) {
    // On-screen ids go into a set, so each tab check is a lookup rather than a scan of the list.
    std::set<std::uint32_t> listed;
    for (const auto& win : list) {
        listed.insert(win.id);
    }
    for (const auto& group : groups) {
        for (int i = 0; i < group.count(); ++i) {
            const auto& tab = group.tabs[i];
            if (tab.pid != frontPid || tab.rest != core::Rest::fullScreen || !listed.contains(tab.windowID)) {
                continue;
            }
            // The focused window is asked once for each matching tab, which is an accessibility
            // call each time.
            if (ax::AXWindow::focusedID(frontPid) == tab.windowID) {
                if (const auto key = keys.key(group.id)) {
                    return FrontGroup{*key, group.count(), i};
                }
            }
            // Only the first matching tab of each group is tried; a mismatch, or a group without a
            // key, moves on to the next group.
            break;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<FrontGroup> findFrontGroup(const std::vector<core::TabGroup>& groups, const GroupKeys& keys,
                                         const std::vector<core::Win>& list,
                                         std::optional<std::int32_t> frontPid, const StallCheck& stalls) {
    // Only the windows of awake tabs are reported as tabs to the key-window search.
    std::set<std::uint32_t> awake;
    for (const auto& group : groups) {
        for (const auto& tab : group.tabs) {
            if (tab.isAwake()) {
                awake.insert(tab.windowID);
            }
        }
    }
    const auto isTab = [&](std::uint32_t window) { return awake.contains(window); };
    // This is passed as a function, so the accessibility call happens only if keyWindowChecked
    // asks for it. It gives none with no front process or a stalled one.
    const auto focused = [&]() -> std::optional<std::uint32_t> {
        if (!frontPid || stalled(stalls, *frontPid)) {
            return std::nullopt;
        }
        return ax::AXWindow::focusedID(*frontPid);
    };
    const auto candidate =
        core::keyWindow(list, frontPid, isTab, [&](const core::Win& win) { return isReal(win, stalls); });
    if (const auto front = core::keyWindowChecked(candidate, list, frontPid, isTab, focused)) {
        return groupOfWindow(groups, keys, front->id);
    }
    // Without a front process, or with one not answering, the full-screen fallback is skipped,
    // because it would ask that process for its focused window.
    if (!frontPid || stalled(stalls, *frontPid)) {
        return std::nullopt;
    }
    return groupResting(groups, keys, list, *frontPid);
}

} // namespace corvane::app
