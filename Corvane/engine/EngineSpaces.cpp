/*
 * Brings the groups in line with the windows on the current Space. For each group, in turn, it
 * marks tabs that went full screen, minimized or hidden as resting and detaches split panes that
 * are on another Space. It then wakes one tab that has left full screen, or makes the frontmost
 * tab the shown one while the shown tab is full screen. The whole check is put off while a press
 * or drag is going on.
 */
#include "Corvane/engine/Engine.h"

#include "core/model/ScreenPlacement.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

namespace corvane::app {

namespace {

// A Space check that meets a press or a drag looks again this much later.
constexpr std::chrono::milliseconds spaceRetry{200};

} // namespace

// True for a tab other than the active one that rests in full screen, is on this Space, has a
// handle, belongs to an answering application and is no longer full screen.
bool Engine::leftFullScreen(int ti, int gi, const std::set<std::uint32_t>& here) const {
    const auto& group = groups[gi];
    if (!group.isValidIndex(ti) || ti == group.active) {
        return false;
    }
    const auto& tab = group.tabs[ti];
    const auto handle = windows.find(tab.windowID);
    // A stalled application is not asked: the read would hold the main thread for the messaging timeout.
    return tab.rest == core::Rest::fullScreen && here.count(tab.windowID) > 0 && handle != windows.end() &&
           !isStalled(tab.pid) && !handle->second.isFullScreen();
}

void Engine::checkSpaces() {
    platform::dispatch::assertMain();
    // Tries again after spaceRetry, as long as the press or drag lasts.
    if (press || dragging) {
        later(spaceRetry, [](Engine& e) { e.checkSpaces(); });
        return;
    }
    std::vector<std::uint32_t> order;
    for (const auto& win : core::currentWindows()) {
        order.push_back(win.id);
    }
    const std::set<std::uint32_t> here(order.begin(), order.end());
    // The ids are copied, and each group is looked up again after every step, because resting,
    // removing and waking change groups.
    std::vector<core::Uuid> ids;
    for (const auto& group : groups) {
        ids.push_back(group.id);
    }
    for (const auto& id : ids) {
        auto gi = groupIndex(id);
        if (!gi) {
            continue;
        }
        const core::TabGroup group = groups[*gi];
        const bool away = !core::splitAway(group, here).empty();
        for (const auto& tab : group.tabs) {
            // Resting and stalled tabs are skipped. Tabs present here are skipped too, unless a
            // split pane is away, in which case every awake tab is checked.
            if (!tab.isAwake() || (!away && here.count(tab.windowID) > 0) || isStalled(tab.pid)) {
                continue;
            }
            const auto window = tab.windowID;
            const auto byWindow = [window](const core::Tab& t) { return t.windowID == window; };
            const auto handle = windows.find(window);
            const auto app = platform::workspace::runningApplication(tab.pid);
            // Full screen is checked before minimized; a hidden application rests all of its tabs
            // through its pid.
            if (handle != windows.end() && handle->second.isFullScreen()) {
                markResting(core::Rest::fullScreen, byWindow);
            } else if (handle != windows.end() && handle->second.isMinimized()) {
                markResting(core::Rest::minimized, byWindow);
            } else if (app && app->hidden) {
                markResting(tab.pid, core::Rest::hidden);
            }
        }
        gi = groupIndex(id);
        if (!gi) {
            continue;
        }
        for (const auto window : core::splitAway(groups[*gi], here)) {
            const auto found = locateWindow(window);
            if (!found) {
                continue;
            }
            const core::TabGroup& now = groups[found->first];
            const core::Tab& tab = now.tabs[found->second];
            const auto info = core::windowInfo(window);
            // The detached window keeps its current origin when that can be read, otherwise the
            // group's anchor, and takes the tab's original size.
            const Rect frame(info ? info->rect.origin : now.anchor, tab.original.size);
            removeTab(found->first, found->second, frame, "묶음이 스페이스 둘로 갈라짐, 떼어 냄", false);
        }
        gi = groupIndex(id);
        if (!gi) {
            continue;
        }
        bool woke = false;
        // At most one tab is woken per group per check; wake lays out the group, so the front-tab
        // step is skipped.
        for (int t = 0; t < groups[*gi].count(); ++t) {
            if (leftFullScreen(t, *gi, here)) {
                wake(*gi, t, true);
                woke = true;
                break;
            }
        }
        if (woke) {
            continue;
        }
        if (const auto front = core::frontWhileFullScreen(groups[*gi], order)) {
            groups[*gi].active = *front;
            log("보이는 탭이 전체 화면: 여기 맨 앞 탭을 보이는 탭으로");
            save();
            layout(id, false, 0);
        } else {
            syncBar(id);
        }
    }
}

} // namespace corvane::app
