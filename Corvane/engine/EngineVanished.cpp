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
        std::optional<Pair> gone;
        for (std::size_t g = 0; g < groups.size() && !gone; ++g) {
            for (int t = 0; t < groups[g].count(); ++t) {
                if (windowGone(groups[g].tabs[t])) {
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
