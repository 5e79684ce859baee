/*
 * layoutSplit places the given tabs of a group and leaves any not-yet-arrived windows in late. It
 * skips sleeping tabs, caps hidden ones to the shown window's taken size, and leaves windows
 * already at their target or expected snapped frame. The remaining frames are written in one
 * applyFrames batch, and only the windows it returns are waited on.
 */
#include "Corvane/engine/Engine.h"

namespace corvane::app {

void Engine::layoutSplit(const std::vector<int>& indices, const core::TabGroup& group,
                         const std::map<std::uint32_t, Rect>& snapshot, std::optional<int> right,
                         const std::vector<Rect>& frames, std::optional<Size> shownCap,
                         std::set<std::uint32_t>& late) {
    std::vector<std::pair<ax::AXWindow, Rect>> jobs;
    std::map<std::uint32_t, Rect> targets;
    for (const int i : indices) {
        const auto& tab = group.tabs[i];
        if (!tab.isAwake()) {
            continue;
        }
        Rect target = frames[i];
        // A hidden window is never asked to be larger than the shown one turned out to be.
        if (i != group.active && i != right && shownCap) {
            target.size = core::fit(target.size, *shownCap);
        }
        const auto w = tab.windowID;
        const auto seen = snapshot.find(w);
        // A window is always rewritten if it was touched.
        if (touched.count(w) == 0 && seen != snapshot.end() &&
            (sameFrame(seen->second, target) ||
             sameFrame(seen->second, Rect(target.origin, expectedSize(w, target.size))))) {
            continue;
        }
        if (const auto handle = windows.find(w); handle != windows.end()) {
            jobs.emplace_back(handle->second, target);
            targets[w] = target;
        }
    }
    std::map<std::uint32_t, Rect> expected;
    // Only windows returned by applyFrames are expected, each at the size it is known to snap to.
    for (const auto w : applyFrames(jobs)) {
        const auto& target = targets[w];
        expected[w] = Rect(target.origin, expectedSize(w, target.size));
    }
    // Nothing is raised here, and no id list is passed.
    const auto notYet = waitSync(expected, std::nullopt, {});
    late.insert(notYet.begin(), notYet.end());
}

} // namespace corvane::app
