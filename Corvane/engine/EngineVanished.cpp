#include "Corvane/engine/Engine.h"

#include "platform/dispatch/Dispatch.h"

namespace corvane::app {

void Engine::refitAfterScreens() {
    pruneVanished();
    std::vector<core::Uuid> ids;
    for (const auto& group : groups) {
        ids.push_back(group.id);
    }
    for (const auto& id : ids) {
        follow(id, true);
    }
}

void Engine::pruneVanished() {
    platform::dispatch::assertMain();
    // One removal per scan: a removal renumbers the tabs and may end a group.
    while (true) {
        // Every tab's window asked about in one request; only those the window server does not describe
        // are looked at one by one.
        const auto all = windowsOf(groups);
        const auto described = core::describedWindows({all.begin(), all.end()});
        std::optional<Pair> gone;
        for (std::size_t g = 0; g < groups.size() && !gone; ++g) {
            for (int t = 0; t < groups[g].count(); ++t) {
                const auto& tab = groups[g].tabs[t];
                if (!described.contains(tab.windowID) && windowGone(tab)) {
                    gone = Pair{static_cast<int>(g), t};
                    break;
                }
            }
        }
        if (!gone) {
            return;
        }
        removeTab(gone->first, gone->second, std::nullopt, "창이 사라짐", true);
    }
}

} // namespace corvane::app
