#include "Corvane/engine/Engine.h"

#include "platform/dispatch/Dispatch.h"

#include <algorithm>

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
    // Sorted numbers rather than sets: hundreds of tabs are looked up after every switch.
    std::vector<std::uint32_t> listed;
    listed.reserve(onScreen.size());
    for (const auto& win : onScreen) {
        listed.push_back(win.id);
    }
    std::sort(listed.begin(), listed.end());
    const auto isListed = [&listed](std::uint32_t window) {
        return std::binary_search(listed.begin(), listed.end(), window);
    };
    bool removed = false;
    // One removal per scan: a removal renumbers the tabs and may end a group.
    while (true) {
        // The windows not listed asked about in one request; only those the window server does not
        // describe are looked at one by one.
        std::vector<std::uint32_t> unlisted;
        for (const auto& group : groups) {
            for (const auto& tab : group.tabs) {
                if (!isListed(tab.windowID)) {
                    unlisted.push_back(tab.windowID);
                }
            }
        }
        if (unlisted.empty()) {
            // Every tab's window is on the list just read: none is gone.
            return removed;
        }
        std::sort(unlisted.begin(), unlisted.end());
        unlisted.erase(std::unique(unlisted.begin(), unlisted.end()), unlisted.end());
        const auto described = core::describedWindows(unlisted);
        std::optional<Pair> gone;
        for (std::size_t g = 0; g < groups.size() && !gone; ++g) {
            for (int t = 0; t < groups[g].count(); ++t) {
                const auto& tab = groups[g].tabs[t];
                if (!isListed(tab.windowID) && !described.contains(tab.windowID) && windowGone(tab)) {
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
