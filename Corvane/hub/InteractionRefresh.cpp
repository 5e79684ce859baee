// Publishing the engine's groups, their keys and the front group to the input threads.
#include "Corvane/engine/Engine.h"
#include "Corvane/hub/FrontGroupLookup.h"
#include "Corvane/hub/Interaction.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/workspace/Workspace.h"

#include <unordered_map>
#include <utility>

namespace corvane::app {

namespace dispatch = platform::dispatch;

void Interaction::scheduleRefresh() {
    dispatch::assertMain();
    // Any number of requests within one turn of the main loop give one refresh.
    if (refreshPending) {
        return;
    }
    refreshPending = true;
    // The flag is cleared before refresh runs, so a change made during the refresh schedules
    // another one.
    dispatch::async(dispatch::mainQueue(), [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->refreshPending = false;
            self->refresh();
        }
    });
}

// Renews the group keys, then publishes a map from each tab's window id and each bar's panel
// number to its group key. After that it publishes the front application's bundle id and front
// group.
void Interaction::refresh() {
    dispatch::assertMain();
    std::vector<core::Uuid> live;
    for (const auto& group : engine->groups) {
        live.push_back(group.id);
    }
    keys.refresh(live);

    std::unordered_map<std::uint32_t, int> groupOf;
    for (const auto& group : engine->groups) {
        // Every live group has a key here, because keys.refresh just ran over this same list.
        const int key = *keys.key(group.id);
        for (const auto& tab : group.tabs) {
            groupOf[tab.windowID] = key;
        }
        if (auto bar = engine->bar(group.id)) {
            groupOf[bar->panelNumber()] = key;
        }
    }
    shared->publishGroups(std::move(groupOf));

    const auto front = platform::workspace::frontmostApplication();
    const auto pid = front ? std::optional(front->pid) : std::nullopt;
    // The lambdas capture this, which holds because findFrontGroup runs before refresh returns.
    const StallCheck stalls{[this](std::int32_t p) { return engine->isStalled(p); },
                            [this](std::int32_t p) { engine->markStalled(p); }};
    auto group = findFrontGroup(engine->groups, keys, core::currentWindows(), pid, stalls);
    std::string bundle = front ? front->bundleID.value_or("") : "";
    hotkeys->withState([&](HotkeyState& state) { publishFront(state, std::move(bundle), group); });
}

} // namespace corvane::app
