/*
 * Blocks the caller while polling the window server's list. It returns when every written window
 * has the frame asked for and the front window is first among the group, or when syncLimitMs has
 * passed.
 */
#include "Corvane/engine/Engine.h"

#include "platform/dispatch/Dispatch.h"

#include <algorithm>

namespace corvane::app {

namespace dispatch = platform::dispatch;

// Returns the windows still off at exit, empty once all match. A written window missing from the
// list is not waited for. front counts as late when no group window is listed or another one comes
// first. Returns at once when sync is off or there is nothing to wait for.
std::vector<std::uint32_t> Engine::waitSync(const std::map<std::uint32_t, Rect>& frames,
                                            std::optional<std::uint32_t> front,
                                            const std::vector<std::uint32_t>& among) {
    if (!useSync || (frames.empty() && !front)) {
        return {};
    }
    // The deadline is checked only after a scan, so at least one scan runs and the last may end
    // just past the limit.
    const auto deadline = dispatch::uptimeNanos() + static_cast<std::uint64_t>(syncLimitMs * 1'000'000);
    // The written and front windows are added so the list includes them even when they are outside
    // among.
    std::set<std::uint32_t> watched(among.begin(), among.end());
    for (const auto& entry : frames) {
        watched.insert(entry.first);
    }
    if (front) {
        watched.insert(*front);
    }
    while (true) {
        const auto list = windowList_.currentWindowsAmong(watched);
        std::vector<std::uint32_t> notYet;
        for (const auto& entry : frames) {
            const auto window = entry.first;
            const auto& want = entry.second;
            const auto seen = std::find_if(list.begin(), list.end(),
                                           [window](const core::Win& win) { return win.id == window; });
            if (seen != list.end() && !sameFrame(seen->rect, want)) {
                notYet.push_back(window);
            }
        }
        if (front) {
            // The first listed window that is in among is the one compared with front.
            const auto first = std::find_if(list.begin(), list.end(), [&among](const core::Win& win) {
                return std::find(among.begin(), among.end(), win.id) != among.end();
            });
            if (first == list.end() || first->id != *front) {
                notYet.push_back(*front);
            }
        }
        if (notYet.empty() || dispatch::uptimeNanos() > deadline) {
            return notYet;
        }
        dispatch::sleep(syncPoll);
    }
}

} // namespace corvane::app
