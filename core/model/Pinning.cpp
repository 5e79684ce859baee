/*
 * Keeps pinned tabs as a leading run of the group. Pinning moves a tab to the run's edge, and
 * reorderTarget clamps drag destinations to the tab's own side of the run.
 */
#include "core/model/Pinning.h"

#include <algorithm>

namespace corvane::core {

int pinnedCount(const TabGroup& group) {
    // Stops at the first unpinned tab, so a pinned tab after it is not counted.
    const auto firstUnpinned =
        std::find_if(group.tabs.begin(), group.tabs.end(), [](const Tab& t) { return !t.isPinned(); });
    return static_cast<int>(firstUnpinned - group.tabs.begin());
}

TabGroup pinning(const TabGroup& group, int index, bool pinned) {
    const auto tab = group.tab(index);
    if (!tab || tab->isPinned() == pinned) {
        return group;
    }
    TabGroup out = group;
    // Builds a fresh mark that keeps the name and colour, then passes it through TabMark::tidy.
    TabMark mark;
    if (tab->mark) {
        mark.name = tab->mark->name;
        mark.color = tab->mark->color;
    }
    mark.pinned = pinned;
    out.tabs[static_cast<std::size_t>(index)].mark = TabMark::tidy(mark);
    // The run is counted on the unchanged group. Pinning with a run of 2 targets index 2, and
    // unpinning with a run of 3 targets index 2, behind the two tabs still pinned.
    const int run = pinnedCount(group);
    return moving(out, index, pinned ? run : run - 1);
}

std::optional<int> reorderTarget(const TabGroup& group, int from, int to) {
    if (!group.isValidIndex(from)) {
        return std::nullopt;
    }
    const int run = pinnedCount(group);
    // With a run of 2 in 5 tabs, a pinned tab dragged to 4 lands at 1 and an unpinned tab dragged
    // to 0 lands at 2.
    if (from < run) {
        return std::min(run - 1, std::max(0, to));
    }
    return std::min(group.count() - 1, std::max(run, to));
}

} // namespace corvane::core
