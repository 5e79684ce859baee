/*
 * Marks tabs as resting (hidden, minimized or full screen) and moves each group's view off the
 * tabs that went to rest. For each group that had a tab marked, markResting pins the split's left
 * pane and records when a whole shown pair went to rest. It then picks a new active tab from the
 * awake partner or a neighbor, lays the group out or syncs its bar, and saves once at the end.
 */
#include "Corvane/engine/Engine.h"

#include "core/log/EventLog.h"
#include "platform/dispatch/Dispatch.h"

namespace corvane::app {

// Returns the other pane when the active tab is one side of the pair and that pane is valid and
// awake. With pair {1, 3} and active 3 it returns 1 if tab 1 is awake; with active 2 it returns
// nullopt.
std::optional<int> Engine::awakePartner(core::PanePair pair, const core::TabGroup& group) const {
    std::optional<int> other;
    if (group.active == pair.left) {
        other = pair.right;
    } else if (group.active == pair.right) {
        other = pair.left;
    }
    if (!other || !group.isValidIndex(*other) || !group.tabs[*other].isAwake()) {
        return std::nullopt;
    }
    return other;
}

void Engine::markResting(std::int32_t pid, core::Rest rest) {
    markResting(rest, [pid](const core::Tab& tab) { return tab.pid == pid; });
}

void Engine::markResting(core::Rest rest, const std::function<bool(const core::Tab&)>& which) {
    platform::dispatch::assertMain();
    const std::size_t count = groups.size();
    // The loop stops at the starting group count, and also at the current size if layout shrinks
    // the list along the way.
    for (std::size_t g = 0; g < count && g < groups.size(); ++g) {
        auto& group = groups[g];
        // Pinned now, so the left pane stays the window the user saw there whichever tab becomes active.
        if (group.split && !group.split->left) {
            if (const auto shown = group.activeTab()) {
                group.split->left = shown->windowID;
            }
        }
        bool marked = false;
        const int tabs = group.count();
        for (int i = 0; i < tabs; ++i) {
            auto& tab = group.tabs[i];
            if (tab.isAwake() && which(tab)) {
                tab.rest = rest;
                marked = true;
                log("쉼(" + core::toString(rest) + "): " + core::EventLog::title(tab.title));
            }
        }
        if (!marked) {
            continue;
        }
        // A copy is taken, so the pair and active checks below read the state as it was before
        // active changes.
        const core::TabGroup now = group;
        const auto pair = now.pairTabs();
        const auto candidate = pair ? awakePartner(*pair, now) : std::nullopt;
        // Both panes of the shown pair are now resting for a reason other than full screen. The
        // group is remembered so that activeAfterWake returns to the pair's left pane on wake.
        if (pair && (now.active == pair->left || now.active == pair->right) &&
            !now.tabs[pair->left].isAwake() && !now.tabs[pair->right].isAwake() &&
            rest != core::Rest::fullScreen) {
            pairWasShown.insert(now.id);
        }
        const auto shown = now.activeTab();
        // A full-screen rest keeps active where it is, because that window is still shown on its
        // own Space.
        if (shown && !shown->isAwake() && rest != core::Rest::fullScreen) {
            if (const auto next = candidate ? candidate : core::neighbor(now, now.active)) {
                groups[g].active = *next;
                layout(now.id, true, 0);
                continue;
            }
        }
        if (now.split) {
            layout(now.id, false, 0);
        } else {
            syncBar(now.id);
        }
    }
    save();
}

} // namespace corvane::app
