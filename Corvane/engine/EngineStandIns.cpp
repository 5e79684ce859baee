/*
 * Routes accessibility notifications and keeps groups in step after screen changes. handleAX
 * passes a created window to onWindowCreated and removes the tab whose element was destroyed.
 * markResting rests every awake tab of a pid, and afterScreenChange removes tabs whose windows are
 * gone before making every group follow its shown window. follow fits the group to its shown
 * window's frame and lays it out.
 */
#include "Corvane/engine/Engine.h"

#include "core/log/EventLog.h"
#include "core/model/ScreenPlacement.h"
#include "core/model/SplitGeometry.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>

// The plainest sound form of the operations the engine's second half (notifications, front check, resting,
// press tracking and live follow, Spaces) owns in full. The event dispatch and the checks call them; each
// does the least that keeps the groups right, and its family's own file replaces it.
namespace corvane::app {

void Engine::handleAX(const std::string& name, std::int32_t pid, const platform::ax::ElementRef& element) {
    // Only window creation and element destruction are acted on; every other notification name is
    // ignored.
    if (name == "AXWindowCreated") {
        if (const auto handle = ax::AXWindow::make(element, pid); handle && onWindowCreated) {
            onWindowCreated(*handle);
        }
    } else if (name == "AXUIElementDestroyed") {
        if (const auto found = locateElement(element, pid)) {
            removeTab(found->first, found->second, std::nullopt, "창 닫힘", true);
        }
    }
}

void Engine::scheduleFrontCheck(std::chrono::nanoseconds) {}

void Engine::checkFront(bool) {}

// Each affected group is laid out once, however many of its tabs were marked, and saving happens
// only when at least one tab changed.
void Engine::markResting(std::int32_t pid, core::Rest rest) {
    std::vector<core::Uuid> touchedGroups;
    for (auto& group : groups) {
        for (auto& tab : group.tabs) {
            if (tab.pid == pid && tab.isAwake()) {
                tab.rest = rest;
                log("쉼(" + core::toString(rest) + "): " + core::EventLog::title(tab.title));
                if (std::find(touchedGroups.begin(), touchedGroups.end(), group.id) == touchedGroups.end()) {
                    touchedGroups.push_back(group.id);
                }
            }
        }
    }
    for (const auto& id : touchedGroups) {
        layout(id, false, 0);
    }
    if (!touchedGroups.empty()) {
        save();
    }
}

int Engine::pairActive(int gi) {
    const auto& group = groups[gi];
    const auto pair = group.splitPair();
    if (!pair) {
        return group.active;
    }
    // Removing the mark consumes it: with the mark the shown tab is kept, and without it the
    // pair's left pane is returned.
    if (pairWasShown.erase(group.id) > 0) {
        return group.shown(group.active);
    }
    return pair->left;
}

void Engine::pressBegan(Point) {}

void Engine::followStep(const core::Uuid&) {}

void Engine::pressEnded() {}

void Engine::checkSpaces() {}

void Engine::afterScreenChange() {
    // The scan restarts from the first group after each removal, because removeTab can shift
    // indices; the loop ends on a pass that finds no gone window.
    while (true) {
        std::optional<Pair> gone;
        for (std::size_t g = 0; g < groups.size() && !gone; ++g) {
            for (int t = 0; t < groups[g].count() && !gone; ++t) {
                if (windowGone(groups[g].tabs[t])) {
                    gone = Pair{static_cast<int>(g), t};
                }
            }
        }
        if (!gone) {
            break;
        }
        removeTab(gone->first, gone->second, std::nullopt, "창이 사라짐", true);
    }
    // The ids are copied because follow can change groups.
    std::vector<core::Uuid> ids;
    for (const auto& group : groups) {
        ids.push_back(group.id);
    }
    for (const auto& id : ids) {
        follow(id, true);
    }
}

void Engine::follow(const core::Uuid& id, bool adoptSize) {
    // Any pending settle for this group is dropped first. Nothing happens when the shown tab is
    // missing, resting or stalled.
    settleWork.erase(id);
    const auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    const core::TabGroup g = groups[*gi];
    const auto t = g.activeTab();
    if (!t || t->rest || isStalled(t->pid)) {
        return;
    }
    // A frame one point wide or less is not adopted. The group is saved only when settled returns
    // something different, but the layout always runs.
    if (const auto info = core::windowInfo(t->windowID); info && info->rect.width() > 1) {
        const auto moved = core::settled(g, info->rect, adoptSize, !perTabSize);
        if (moved != g) {
            groups[*gi] = moved;
            save();
        }
    }
    layout(id, false, 0);
}

} // namespace corvane::app
