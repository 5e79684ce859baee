/*
 * Builds tab groups, adds to them and takes tabs out again. createGroup and attach check every
 * window through joining and checkGroupable against one snapshot of the on-screen windows,
 * throwing CorvaneError on the first refusal before any state changes. They then store the tabs,
 * save, register each window's accessibility notifications and lay the group out. detach and
 * removeTab write a tab's pre-group frame back; a group left with one tab is dissolved and that
 * tab restored as well. A window whose frame cannot be written back is kept in leftovers, and
 * forgetWindow undoes the caching and watching.
 */
#include "Corvane/engine/Engine.h"

#include "ax/Restore.h"
#include "core/common/CorvaneError.h"
#include "core/log/EventLog.h"
#include "core/model/ScreenPlacement.h"
#include "core/model/SplitGeometry.h"
#include "core/store/ExcludedBundleIDs.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>

namespace corvane::app {

using core::CorvaneError;
using core::EventLog;

namespace {

std::string w(std::uint32_t window) {
    return std::to_string(window);
}

// The first eight characters of the id's text, for log lines.
std::string shortID(const core::Uuid& id) {
    return id.toString().substr(0, 8);
}

} // namespace

// Refuses, in this order: a window already grouped, one still in leftovers, one not in the
// snapshot or whose process isn't a running application, an excluded bundle, a stalled
// application, a window accessibility can't find, full screen, and an unreadable frame.
std::pair<core::Tab, ax::AXWindow> Engine::checkGroupable(std::uint32_t window,
                                                          const std::vector<core::Win>& onScreen) {
    if (locateWindow(window)) {
        throw CorvaneError(w(window) + " 는 이미 묶음 안");
    }
    if (leftoverWindows().count(window) > 0) {
        throw CorvaneError(w(window) + " 는 아직 묶기 전 크기로 못 돌린 창");
    }
    const auto entry = std::find_if(onScreen.begin(), onScreen.end(),
                                    [&](const core::Win& win) { return win.id == window; });
    const auto app =
        entry == onScreen.end() ? std::nullopt : platform::workspace::runningApplication(entry->pid);
    if (!app) {
        throw CorvaneError(w(window) + " 창 없음");
    }
    const std::string bundle = app->bundleID.value_or("");
    if (core::excludedBundleIDs.count(bundle) > 0) {
        throw CorvaneError(w(window) + " 는 묶지 않는 앱(" + bundle + ")");
    }
    if (isStalled(entry->pid)) {
        throw CorvaneError(w(window) + " 앱이 답하지 않음");
    }
    const auto handle = ax::AXWindow::find(entry->pid, window);
    if (!handle) {
        throw CorvaneError(w(window) + " 를 손쉬운 사용으로 못 찾음");
    }
    if (handle->isFullScreen()) {
        throw CorvaneError(w(window) + " 는 전체 화면");
    }
    const auto frame = handle->frame();
    if (!frame) {
        throw CorvaneError(w(window) + " 앱이 준 자리 · 크기가 수가 아님");
    }
    // The tab's original frame is the window's frame at joining time.
    return {core::Tab(entry->pid, window, bundle, handle->title(), *frame), *handle};
}

// For a window that closed remembers from an earlier group, the original frame becomes the one
// from before it was first grouped. Detaching then returns it there rather than to its last
// grouped place.
void Engine::rememberOriginals(std::vector<core::Tab>& tabs) {
    for (auto& tab : tabs) {
        if (const auto first = closed.original(tab.windowID, tab.pid, tab.original)) {
            tab.original = *first;
            log("다시 묶인 창 " + w(tab.windowID) + ": 되돌릴 자리를 처음 묶이기 전 " +
                EventLog::int_(first->x()) + "," + EventLog::int_(first->y()) + " " +
                EventLog::int_(first->width()) + "x" + EventLog::int_(first->height()) + " 로");
        }
    }
}

Engine::Joining Engine::joining(const std::vector<std::uint32_t>& windows,
                                const std::map<std::uint32_t, Point>& origins) {
    // Every window is checked against one snapshot before anything changes; the first refusal is thrown.
    const auto onScreen = core::currentWindows();
    Joining joined;
    for (const auto window : windows) {
        auto [tab, handle] = checkGroupable(window, onScreen);
        // An entry in origins replaces only the original's origin; the size read from the window
        // stays.
        if (const auto origin = origins.find(window); origin != origins.end()) {
            tab.original.origin = origin->second;
        }
        joined.tabs.push_back(tab);
        joined.handles.push_back(handle);
    }
    return joined;
}

// tabs[i] pairs with handles[i] because joining fills both in the same step.
void Engine::watchAll(const Joining& joined) {
    for (std::size_t i = 0; i < joined.tabs.size(); ++i) {
        watchWindow(joined.tabs[i], joined.handles[i]);
    }
}

core::Uuid Engine::createGroup(const std::vector<std::uint32_t>& windows, int active,
                               const std::optional<std::vector<Size>>& sizes,
                               const std::optional<core::SavedSplit>& split,
                               const std::map<std::uint32_t, Point>& origins) {
    platform::dispatch::assertMain();
    const std::set<std::uint32_t> distinct(windows.begin(), windows.end());
    // Fewer than two windows or any repeated number is refused before the snapshot is read.
    if (windows.size() < 2 || distinct.size() != windows.size()) {
        throw CorvaneError("서로 다른 창 번호 둘 이상");
    }
    const auto joined = joining(windows, origins);
    auto tabs = joined.tabs;
    const int count = static_cast<int>(tabs.size());
    // Sizes are used only when there is exactly one per window; otherwise they are ignored.
    const bool sizesGiven = sizes && static_cast<int>(sizes->size()) == count;
    if (sizesGiven) {
        for (int i = 0; i < count; ++i) {
            tabs[i].size = (*sizes)[i];
        }
    }
    // Taken before rememberOriginals, so the anchor comes from the first window's frame at
    // joining, not from an older original.
    const Rect first = tabs.front().original;
    rememberOriginals(tabs);
    // Example: active 5 with three windows becomes 2, and -1 becomes 0.
    active = std::clamp(active, 0, count - 1);
    const Point anchor = core::groupAnchor(first, usableArea(first).minY(), barHeight);
    core::TabGroup group(core::Uuid::random(), tabs, active, anchor);
    // The shared size is the active tab's given size, or else the first tab's size as read.
    if (!perTabSize) {
        group = core::sized(group, sizesGiven ? group.tabs[active].size : group.tabs.front().size);
    }
    group.room = roomAt(anchor);
    // The split is kept only when both indices fall inside the group; left defaults to the active
    // tab.
    if (split && split->right >= 0 && split->right < count) {
        const int left = split->left.value_or(active);
        if (left >= 0 && left < count) {
            group.split = core::Split(group.tabs[left].windowID, group.tabs[split->right].windowID,
                                      split->size, split->ratio, split->rows);
        }
    }
    groups.push_back(group);
    save();
    watchAll(joined);
    // Without a factory function, the group has no bar.
    auto made = barFactory_.make ? barFactory_.make() : nullptr;
    if (made) {
        bars[group.id] = made;
        if (onBarCreated) {
            onBarCreated(group.id, made);
        }
    }
    layout(group.id, true, 0);
    log("묶음 " + shortID(group.id) + " " + std::to_string(count) + "탭");
    return group.id;
}

// Adds windows to the end of group id and shows the last one added.
void Engine::attach(const std::vector<std::uint32_t>& windows, const core::Uuid& id,
                    const std::map<std::uint32_t, Point>& origins) {
    platform::dispatch::assertMain();
    if (!groupIndex(id) || windows.empty()) {
        throw CorvaneError("없는 묶음");
    }
    const auto joined = joining(windows, origins);
    auto tabs = joined.tabs;
    rememberOriginals(tabs);
    // Looked up after joining, which can throw and leave the group untouched.
    auto& group = groups[*groupIndex(id)];
    // When size is shared, new tabs take the shown tab's size.
    if (!perTabSize) {
        if (const auto shown = group.activeTab()) {
            for (auto& tab : tabs) {
                tab.size = shown->size;
            }
        }
    }
    group.tabs.insert(group.tabs.end(), tabs.begin(), tabs.end());
    group.active = group.count() - 1;
    save();
    watchAll(joined);
    layout(id, true, 0);
    log("붙이기 " + std::to_string(tabs.size()) + "탭 → " + shortID(id));
}

// Clears any closed record for the window, caches its handle and watches its process. It then
// registers each window notification, but only when the process has an observer.
void Engine::watchWindow(const core::Tab& tab, const ax::AXWindow& handle) {
    closed.forget(tab.windowID);
    windows[tab.windowID] = handle;
    watch->watch(tab.pid);
    if (const auto observer = watch->observer(tab.pid)) {
        for (const auto name : WindowWatch::windowNotifications) {
            observer->addNotification(handle.element, name);
        }
    }
}

// Writes back the tab's pre-group frame, moved to to when given, then raises the window.
void Engine::detach(const core::Uuid& id, int index, std::optional<Point> to) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi || !groups[*gi].isValidIndex(index)) {
        throw CorvaneError("없는 탭");
    }
    const core::Tab tab = groups[*gi].tabs[index];
    const std::string refused = "앱이 답하지 않아 떼지 않음 (묶기 전 크기로 못 돌림)";
    if (isStalled(tab.pid)) {
        throw CorvaneError(refused);
    }
    const auto found = windows.find(tab.windowID);
    const auto handle = found == windows.end() ? std::nullopt : std::optional(found->second);
    const Rect frame(to.value_or(tab.original.origin), tab.original.size);
    removeTab(*gi, index, frame, "떼기", true);
    // removeTab returns early when the application refuses the frame; the tab still being in this
    // group is the sign.
    if (const auto still = locateWindow(tab.windowID); still && groups[still->first].id == id) {
        // The strip already shows the tab gone: show it again so later clicks name the right window.
        syncBar(id);
        throw CorvaneError(refused);
    }
    // The raise happens only when a handle was cached and the application still answers.
    if (!isStalled(tab.pid) && handle) {
        handle->raise(activate);
    }
}

// Returns the cached handle, else searches the process's window list. A list that can't be read
// stalls the process.
std::optional<ax::AXWindow> Engine::lookUp(const core::Tab& tab) {
    if (const auto found = windows.find(tab.windowID); found != windows.end()) {
        return found->second;
    }
    if (isStalled(tab.pid)) {
        return std::nullopt;
    }
    const auto listed = ax::AXWindow::list(tab.pid);
    if (!listed) {
        stall(tab.pid);
        return std::nullopt;
    }
    for (const auto& window : *listed) {
        if (window.id == tab.windowID) {
            return window;
        }
    }
    return std::nullopt;
}

// A one-tab group in leftovers keeps the window's original frame, and checkGroupable refuses that
// window meanwhile.
void Engine::keepLeftover(const core::Tab& tab, Point anchor) {
    leftovers.emplace_back(core::Uuid::random(), std::vector<core::Tab>{tab}, 0, anchor);
}

// With a frame, the window is put back before removal. Without one, it is treated as gone and its
// place is remembered in closed.
void Engine::removeTab(int g, int i, std::optional<Rect> frame, const std::string& reason, bool raise) {
    platform::dispatch::assertMain();
    const core::TabGroup group = groups[g];
    const core::Tab tab = group.tabs[i];
    bumpOurs();
    if (frame) {
        const auto handle = lookUp(tab);
        // A stalled application, or one that refuses the frame, is marked stalled and the tab
        // stays in the group. With no handle at all, removal goes on.
        if (isStalled(tab.pid) || (handle && !handle->setFrame(ax::onScreen(*frame)))) {
            stall(tab.pid);
            log("앱이 답하지 않아 탭을 빼지 않음(" + reason + "): " + EventLog::title(tab.title));
            return;
        }
        if (!handle) {
            // Nowhere to write the frame: the window keeps its way back through the state file.
            keepLeftover(tab, group.anchor);
        }
    }
    log(reason + ": 탭 " + std::to_string(i) + " " + EventLog::title(tab.title));
    if (!frame) {
        if (onWindowGone) {
            onWindowGone(group);
        }
        const auto left = core::layoutFrames(group, hiddenMode);
        // closed keeps the frame the tab had in the layout and its original, for a later regroup.
        closed.remember(tab.windowID, tab.pid, left[static_cast<std::size_t>(i)], tab.original);
    }
    forgetWindow(tab);
    const core::TabGroup rest = core::removing(group, i);
    if (rest.count() >= 2) {
        groups[g] = rest;
        save();
        const auto shown = rest.activeTab();
        // The group is raised only if the removed tab was the shown one and the new shown tab is
        // awake.
        layout(rest.id, raise && i == group.active && shown && shown->isAwake(), 0);
        return;
    }
    // A group with one tab left is dissolved: the bar and per-group records go, and the last tab
    // is put back at its original frame or kept as a leftover.
    groups.erase(groups.begin() + g);
    retireBar(group.id);
    lastRight.erase(group.id);
    pairFronted.erase(group.id);
    for (const auto& last : rest.tabs) {
        const auto handle = lookUp(last);
        if (isStalled(last.pid) || !handle || !handle->setFrame(ax::onScreen(last.original))) {
            // Only a window that was found and refused its frame stalls the process.
            if (handle) {
                stall(last.pid);
            }
            keepLeftover(last, group.anchor);
        }
        forgetWindow(last);
        log("탭이 하나 남아 묶음 풂: " + EventLog::title(last.title));
    }
    save();
    if (onChange) {
        onChange();
    }
}

void Engine::retireBar(const core::Uuid& id) {
    endMoves(id, std::nullopt);
    const auto found = bars.find(id);
    if (found == bars.end()) {
        return;
    }
    auto retired = found->second;
    bars.erase(found);
    // The capture keeps the bar alive until the main queue runs this empty block.
    retired->orderOut();
    // The bar may be the caller of this very change; it goes only once the main queue turns.
    platform::dispatch::async(platform::dispatch::mainQueue(), [retired] {});
}

void Engine::forgetWindow(const core::Tab& tab) {
    endMoves(std::nullopt, tab.windowID);
    misplaced.erase(tab.windowID);
    touched.erase(tab.windowID);
    const auto found = windows.find(tab.windowID);
    if (found == windows.end()) {
        return;
    }
    const auto handle = found->second;
    windows.erase(found);
    // Notifications are removed only while the application answers.
    if (!isStalled(tab.pid)) {
        watch->unwatchWindow(handle.element, tab.pid);
    }
}

} // namespace corvane::app
