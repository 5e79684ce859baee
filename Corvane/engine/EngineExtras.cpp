// Operations the engine itself does not need: the windows that could be grouped or offered by a picker, and
// the strip's group commands that minimise a group or move it to another display.
#include "Corvane/engine/Engine.h"

#include "Corvane/engine/ScreenArea.h"
#include "core/model/ScreenPlacement.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Screen.h"

#include <algorithm>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace pax = platform::ax;

namespace {

// How long minimizeGroup waits before checking that its windows stayed minimised.
constexpr auto minimizeRecheckDelay = std::chrono::seconds(1);

// The process of each handle list asked once: none when the application does not answer.
std::map<std::int32_t, std::optional<std::vector<ax::AXWindow>>>
windowLists(const std::vector<std::int32_t>& pids) {
    // One map entry per pid, so each process is asked at most once.
    std::map<std::int32_t, std::optional<std::vector<ax::AXWindow>>> lists;
    for (const auto pid : pids) {
        if (!lists.contains(pid)) {
            lists[pid] = ax::AXWindow::list(pid);
        }
    }
    return lists;
}

// Nothing when the list is absent or holds no handle with that window ID.
std::optional<ax::AXWindow> handleOf(const std::optional<std::vector<ax::AXWindow>>& list,
                                     std::uint32_t window) {
    if (!list) {
        return std::nullopt;
    }
    for (const auto& handle : *list) {
        if (handle.id == window) {
            return handle;
        }
    }
    return std::nullopt;
}

// Only the entries, in the same order.
std::vector<core::WindowEntry> entriesOf(const std::vector<GroupableEntry>& records) {
    std::vector<core::WindowEntry> entries;
    entries.reserve(records.size());
    for (const auto& record : records) {
        entries.push_back(record.entry);
    }
    return entries;
}

} // namespace

// Flips the screen's visible frame using the first screen's height (zero with no screens), then
// trims one point off the height.
corvane::Rect screenArea(const platform::workspace::Screen& screen) {
    const auto screens = platform::workspace::screens();
    const double h = screens.empty() ? 0 : screens.front().frame.height();
    auto area = corvane::flipped(screen.visibleFrame, h);
    area.size.height -= 1;
    return area;
}

std::set<std::uint32_t> Engine::groupedWindowIDs() const {
    return windowsOf(groups);
}

// Keeps visible, ungrouped, layer-0 windows of other processes whose app is running and not
// stalled, limited to pids when given. Each process's handle list is fetched once per call. A
// failed fetch marks the process stalled and caches an empty list, so its windows are skipped.
// Windows with no matching handle are dropped.
std::vector<GroupableEntry> Engine::groupableWindows(const std::optional<std::set<std::int32_t>>& pids) {
    dispatch::assertMain();
    const auto grouped = groupedWindowIDs();
    const auto own = platform::workspace::currentApplication().pid;
    std::map<std::int32_t, std::vector<ax::AXWindow>> cache;
    std::vector<GroupableEntry> out;
    for (const auto& win : core::currentWindows()) {
        if (!ungroupedShown(win, grouped) || win.pid == own || (pids && !pids->contains(win.pid))) {
            continue;
        }
        const auto app = platform::workspace::runningApplication(win.pid);
        if (!app || isStalled(win.pid)) {
            continue;
        }
        auto cached = cache.find(win.pid);
        if (cached == cache.end()) {
            auto list = ax::AXWindow::list(win.pid);
            if (!list) {
                markStalled(win.pid);
            }
            cached = cache.emplace(win.pid, list.value_or(std::vector<ax::AXWindow>{})).first;
        }
        const auto& handles = cached->second;
        const auto found = std::find_if(handles.begin(), handles.end(),
                                        [&](const ax::AXWindow& h) { return h.id == win.id; });
        if (found == handles.end()) {
            continue;
        }
        auto subrole = found->subrole();
        // layer is 0 because ungroupedShown admitted only layer-0 windows; an empty subrole
        // becomes none.
        core::WindowTraits traits{.bundleID = app->bundleID.value_or(""),
                                  .subrole =
                                      subrole.empty() ? std::nullopt : std::optional(std::move(subrole)),
                                  .isFullScreen = found->isFullScreen(),
                                  .hasFullScreenButton = found->hasFullScreenButton(),
                                  .width = win.rect.width(),
                                  .layer = 0,
                                  .isMinimized = false};
        // The last field is the handle's position in its app's handle list.
        out.push_back(GroupableEntry{core::WindowEntry{win.id, win.pid, std::move(traits)}, *app, *found,
                                     win.rect, static_cast<int>(found - handles.begin())});
    }
    return out;
}

// Visible means alpha above zero; grouped windows and other layers are excluded.
bool Engine::ungroupedShown(const core::Win& win, const std::set<std::uint32_t>& grouped) {
    return win.layer == 0 && win.alpha > 0 && !grouped.contains(win.id);
}

// core::groupable decides which windows are offered; candidates keep the order from
// groupableWindows.
std::vector<ui::WindowCandidate> Engine::pickerCandidates(const core::BundleIDSet& excluded) {
    dispatch::assertMain();
    const auto all = groupableWindows(std::nullopt);
    std::set<std::uint32_t> offered;
    for (const auto& entry : core::groupable(entriesOf(all), groupedWindowIDs(), excluded)) {
        offered.insert(entry.id);
    }
    std::vector<ui::WindowCandidate> out;
    for (const auto& record : all) {
        if (offered.contains(record.entry.id)) {
            out.push_back(ui::WindowCandidate{.id = record.entry.id,
                                              .appName = record.app.localizedName,
                                              .title = record.window.title(),
                                              .icon = apps->icon(record.entry.pid)});
        }
    }
    return out;
}

// Nothing when there is no front app, the front app is this process, or none of its windows
// qualify; otherwise its name and the IDs to group.
std::optional<std::pair<std::string, std::vector<std::uint32_t>>>
Engine::frontAppCandidates(const core::BundleIDSet& excluded) {
    dispatch::assertMain();
    const auto front = platform::workspace::frontmostApplication();
    if (!front || front->pid == platform::workspace::currentApplication().pid) {
        return std::nullopt;
    }
    const auto entries = entriesOf(groupableWindows(std::set<std::int32_t>{front->pid}));
    auto ids = core::appWindowsToGroup(entries, front->pid, groupedWindowIDs(), excluded);
    if (ids.empty()) {
        return std::nullopt;
    }
    return std::pair{front->localizedName, std::move(ids)};
}

void Engine::minimizeGroup(const core::Uuid& id) {
    dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    const core::TabGroup group = groups[*gi];
    const auto active = group.activeTab();
    std::vector<core::Tab> awake;
    for (const auto& tab : group.tabs) {
        if (tab.isAwake()) {
            awake.push_back(tab);
        }
    }
    if (awake.empty()) {
        return;
    }
    // Any stalled app cancels the whole command before anything is marked.
    for (const auto& tab : awake) {
        if (isStalled(tab.pid)) {
            return;
        }
    }
    // The first application that does not answer ends the command: the next would cost another timeout.
    std::map<std::int32_t, std::optional<std::vector<ax::AXWindow>>> lists;
    for (const auto& tab : awake) {
        if (lists.contains(tab.pid)) {
            continue;
        }
        auto list = ax::AXWindow::list(tab.pid);
        if (!list) {
            markStalled(tab.pid);
            return;
        }
        lists[tab.pid] = std::move(list);
    }
    std::set<std::uint32_t> asked;
    for (const auto& tab : awake) {
        asked.insert(tab.windowID);
    }
    // Every awake tab is marked minimised up front; unmarkMinimized unmarks the failures below.
    markResting(core::Rest::minimized, [&](const core::Tab& tab) { return asked.contains(tab.windowID); });

    // The shown window goes last, so the group does not flash another tab on its way down.
    std::stable_partition(awake.begin(), awake.end(),
                          [&](const core::Tab& tab) { return !active || tab.windowID != active->windowID; });
    // A window fails when it has no handle, its app stalled during the loop, or setting
    // AXMinimized returned an error. An error that did not reach the app also marks the app
    // stalled.
    std::set<std::uint32_t> failed;
    for (const auto& tab : awake) {
        // Rechecked per tab, since a failure earlier in the loop may have stalled this tab's app.
        const auto handle = isStalled(tab.pid) ? std::nullopt : handleOf(lists[tab.pid], tab.windowID);
        if (!handle) {
            failed.insert(tab.windowID);
            continue;
        }
        const auto error = pax::setAttribute(handle->element, "AXMinimized", platform::cf::Value(true));
        if (error == pax::success) {
            continue;
        }
        if (!ax::AXWindow::reached(error)) {
            markStalled(tab.pid);
        }
        failed.insert(tab.windowID);
    }
    unmarkMinimized(id, failed);
    // A second look after minimizeRecheckDelay unmarks windows that are not minimised after all.
    later(minimizeRecheckDelay, [id, asked](Engine& engine) { engine.recheckMinimized(id, asked); });
}

// Clears the minimised rest only for listed windows still marked that way. If the shown tab is
// then not awake, the first awake tab of a responsive app becomes active, else the first awake
// tab; with none awake the index is kept. Empty input or a missing group skips saving and layout.
void Engine::unmarkMinimized(const core::Uuid& id, const std::set<std::uint32_t>& windows) {
    if (windows.empty()) {
        return;
    }
    const auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    auto& group = groups[*gi];
    for (auto& tab : group.tabs) {
        if (windows.contains(tab.windowID) && tab.rest == core::Rest::minimized) {
            tab.rest.reset();
        }
    }
    if (const auto shown = group.activeTab(); shown && !shown->isAwake()) {
        std::optional<int> next;
        std::optional<int> firstAwake;
        for (int i = 0; i < group.count(); ++i) {
            if (!group.tabs[i].isAwake()) {
                continue;
            }
            firstAwake = firstAwake ? firstAwake : i;
            if (!isStalled(group.tabs[i].pid)) {
                next = i;
                break;
            }
        }
        if (next || firstAwake) {
            group.active = next ? *next : *firstAwake;
        }
    }
    save();
    layout(id, true, 0);
}

// Re-asks only still-marked tabs of responsive apps. A failed list marks the app stalled, a handle
// reporting not minimised unmarks its tab, and a missing handle leaves the tab marked.
void Engine::recheckMinimized(const core::Uuid& id, const std::set<std::uint32_t>& asked) {
    const auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    std::vector<core::Tab> candidates;
    std::vector<std::int32_t> pids;
    for (const auto& tab : groups[*gi].tabs) {
        if (asked.contains(tab.windowID) && tab.rest == core::Rest::minimized && !isStalled(tab.pid)) {
            candidates.push_back(tab);
            pids.push_back(tab.pid);
        }
    }
    auto lists = windowLists(pids);
    std::set<std::uint32_t> stillOpen;
    for (const auto& tab : candidates) {
        const auto& list = lists[tab.pid];
        if (!list) {
            markStalled(tab.pid);
            continue;
        }
        if (const auto handle = handleOf(list, tab.windowID); handle && !handle->isMinimized()) {
            stillOpen.insert(tab.windowID);
        }
    }
    unmarkMinimized(id, stillOpen);
}

// Moves only the shown tab's window, and only when it is awake, its app answers and the display
// number exists; the group then follows it.
void Engine::moveGroupToDisplay(const core::Uuid& id, std::uint32_t display) {
    dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    const auto tab = groups[*gi].activeTab();
    if (!tab || !tab->isAwake() || isStalled(tab->pid)) {
        return;
    }
    const auto screens = platform::workspace::screens();
    const auto target =
        std::find_if(screens.begin(), screens.end(),
                     [&](const platform::workspace::Screen& s) { return s.number == display; });
    if (target == screens.end()) {
        return;
    }
    const auto info = core::windowInfo(tab->windowID);
    if (!info) {
        return;
    }
    // A failed handle list marks the app stalled; a window missing from the list just ends the
    // command.
    const auto list = ax::AXWindow::list(tab->pid);
    if (!list) {
        markStalled(tab->pid);
        return;
    }
    const auto handle = handleOf(list, tab->windowID);
    if (!handle) {
        return;
    }
    // The screen holding most of the window; the first one when none does.
    std::size_t current = 0;
    double best = 0;
    // Example: overlaps of 200x100 with screen 0 and 600x400 with screen 1 pick screen 1. Only a
    // strictly larger area wins, so ties keep the earlier screen.
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const auto overlap = screenArea(screens[i]).intersection(info->rect);
        const double size = overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
        if (size > best) {
            best = size;
            current = i;
        }
    }
    // Already on the target display, so nothing moves.
    if (screens.begin() + static_cast<std::ptrdiff_t>(current) == target) {
        return;
    }
    const auto moved =
        core::movedToScreen(info->rect, screenArea(screens[current]), screenArea(*target), barHeight);
    // On success the group follows without adopting the window's size; a refused frame marks the
    // app stalled.
    if (handle->setFrame(moved)) {
        follow(id, false);
    } else {
        markStalled(tab->pid);
    }
}

} // namespace corvane::app
