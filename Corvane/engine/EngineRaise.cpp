/*
 * Brings a group's shown tab to the front, together with its right pane when the group is split,
 * and wakes tabs that are resting. raise sends a full-screen tab to its own Space, hands any other
 * resting tab to wake, and raises awake panes one after another, waiting for each one to land.
 * wake undoes the rest, chooses the active tab, lays the group out, and calls raise again when the
 * woken tab is the right pane.
 */
#include "Corvane/engine/Engine.h"

#include "core/log/EventLog.h"
#include "core/model/SplitGeometry.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

namespace corvane::app {

void Engine::raise(const core::Uuid& id, bool rightOnTop) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi || groups[*gi].tabs.empty()) {
        return;
    }
    const core::TabGroup g = groups[*gi];
    // Falls back to tab 0 when there is no valid active index; the empty check above makes that
    // index exist.
    const int a = g.clampedActive().value_or(0);
    const auto& t = g.tabs[a];
    if (isStalled(t.pid)) {
        return;
    }
    if (t.rest == core::Rest::fullScreen) {
        // The window stays in full screen on its own Space: bring it forward there, the tab keeps resting.
        if (const auto handle = windows.find(t.windowID); handle != windows.end()) {
            bumpOurs();
            if (!handle->second.raise(activate)) {
                stall(t.pid);
            }
        }
        syncBar(id);
        return;
    }
    if (t.rest) {
        wake(*gi, a, true);
        return;
    }
    bumpOurs();
    // Panes are raised in this order, so the last one ends up on top; rightOnTop puts the right
    // pane last.
    std::vector<int> order{a};
    if (const auto right = core::rightPane(g)) {
        order = rightOnTop ? std::vector<int>{a, *right} : std::vector<int>{*right, a};
    }
    const auto ids = windowIDs(g);
    for (const int i : order) {
        const auto& tab = g.tabs[i];
        if (isStalled(tab.pid)) {
            continue;
        }
        if (const auto handle = windows.find(tab.windowID); handle != windows.end()) {
            // A raise that fails marks the application stalled, so the steps below and later calls
            // skip it.
            if (!handle->second.raise(activate)) {
                stall(tab.pid);
            }
        }
        if (const auto b = bar(id)) {
            b->orderFront();
        }
        // An application that does not answer is never waited for.
        if (!isStalled(tab.pid)) {
            // Waits for this window to reach its place before raising the next pane, so the order
            // holds.
            waitSync({}, tab.windowID, ids);
        }
    }
    syncBar(id);
}

void Engine::wake(int gi, int ti, bool show) {
    platform::dispatch::assertMain();
    // A copy is taken because the rest is cleared below while the old rest and title are still
    // needed.
    const core::Tab t = groups[gi].tabs[ti];
    if (t.rest == core::Rest::hidden) {
        if (const auto app = platform::workspace::runningApplication(t.pid); app && app->hidden) {
            platform::workspace::unhide(t.pid);
        }
    } else if (t.rest == core::Rest::minimized) {
        if (const auto handle = windows.find(t.windowID);
            handle != windows.end() && handle->second.isMinimized()) {
            handle->second.unminimize();
        }
    }
    auto& group = groups[gi];
    group.tabs[ti].rest.reset();
    log("깨움: " + core::EventLog::title(t.title));
    const auto id = group.id;
    const auto shown = group.activeTab();
    // When no show is asked for and the shown tab is awake, the view stays as it is: only the
    // active index is recomputed and the group is laid out without raising.
    if (!show && shown && shown->isAwake()) {
        groups[gi].active = activeAfterWake(gi);
        save();
        layout(id, false, 0);
        return;
    }
    group.active = group.shown(ti);
    pairWasShown.erase(id);
    save();
    layout(id, true, 0);
    // The group is looked up again after layout. If the woken tab is now the right pane, it is
    // raised with the right pane on top.
    if (const auto again = groupIndex(id); again && core::rightPane(groups[*again]) == ti) {
        raise(id, true);
    }
}

} // namespace corvane::app
