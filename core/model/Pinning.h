#pragma once

#include "core/model/TabGroup.h"

#include <optional>

namespace corvane::core {

// Length of the leading run of pinned tabs.
int pinnedCount(const TabGroup& group);

// The group with the tab at the index pinned or unpinned and moved to the edge of the pinned run: a newly
// pinned tab becomes the last pinned one, a newly unpinned tab the first unpinned one. The active window
// stays active. Unchanged for an index out of range or a tab already in that state.
TabGroup pinning(const TabGroup& group, int index, bool pinned);

// Where a tab dragged from `from` towards `to` lands: a pinned tab stays inside the pinned run, an
// unpinned tab behind it. Nothing when `from` is not a tab of the group.
std::optional<int> reorderTarget(const TabGroup& group, int from, int to);

} // namespace corvane::core
