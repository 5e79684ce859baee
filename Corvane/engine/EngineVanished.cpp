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

bool Engine::pruneVanished(const std::vector<core::Win>& onScreen) {
    platform::dispatch::assertMain();
    std::set<std::uint32_t> listed;
    for (const auto& win : onScreen) {
        listed.insert(win.id);
    }
    bool removed = false;
    // One removal per scan: a removal renumbers the tabs and may end a group.
    while (true) {
        // The windows not listed asked about in one request; only those the window server does not
        // describe are looked at one by one.
        std::vector<std::uint32_t> unlisted;
        for (const auto window : windowsOf(groups)) {
            if (!listed.contains(window)) {
                unlisted.push_back(window);
            }
        }
        auto described = core::describedWindows(unlisted);
        described.insert(listed.begin(), listed.end());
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
            return removed;
        }
        removeTab(gone->first, gone->second, std::nullopt, "창이 사라짐", true);
        removed = true;
        // What the list showed may have changed with the removal's layout.
        listed.clear();
    }
}

} // namespace corvane::app
