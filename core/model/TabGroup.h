#pragma once

#include "core/common/Json.h"
#include "core/common/Uuid.h"
#include "core/model/Split.h"
#include "core/model/Tab.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane::core {

// The indices of a split's two panes.
struct PanePair {
    int left = 0;
    int right = 0;
    friend bool operator==(const PanePair&, const PanePair&) = default;
};

// One group of windows shown in one frame, one tab (or one split pair) at a time.
//
// `active` is meant to be a valid index, but a loaded group may carry one out of range, so nothing here
// indexes `tabs` with it unchecked: reads go through activeIndex() / activeTab() / clampedActive().
struct TabGroup {
    Uuid id;
    // Strip order; pinned tabs form a leading run.
    std::vector<Tab> tabs;
    // The shown tab.
    int active = 0;
    // The top-left corner shared by every tab's frame, directly below the tab strip.
    Point anchor;
    // The largest size the group may take.
    std::optional<Size> room;
    std::optional<Split> split;

    TabGroup() = default;
    TabGroup(Uuid id, std::vector<Tab> tabs, int active, Point anchor);

    int count() const { return static_cast<int>(tabs.size()); }
    bool isValidIndex(int index) const { return index >= 0 && index < count(); }
    // The tab at the index, or nothing when the index is out of range.
    std::optional<Tab> tab(int index) const;
    // `active` when it is a valid index.
    std::optional<int> activeIndex() const;
    std::optional<Tab> activeTab() const;
    // `active` moved into 0 ... count - 1; nothing only for a group without tabs.
    std::optional<int> clampedActive() const;
    // The first tab showing the window.
    std::optional<int> indexOf(std::uint32_t windowID) const;

    // The split's two panes, or nothing when there is no split or it is inert.
    std::optional<PanePair> pairTabs() const;
    // The pane pair when both panes are awake.
    std::optional<PanePair> splitPair() const;
    // The right pane's index when the split is live: both panes awake and the left pane active.
    std::optional<int> rightIndex() const;
    // Whether a stored split can no longer be shown.
    bool splitBroken() const;
    // The index to make active when the tab at the index is chosen: the right pane of an awake pair
    // keeps the pair with its left pane in front.
    int shown(int index) const;

    friend bool operator==(const TabGroup&, const TabGroup&) = default;
};

// The awake tab to show when the tab at the index goes away; never the index itself. Nothing for an
// index out of range.
std::optional<int> neighbor(const TabGroup& group, int index);

// The group without the tab at the index, `active` and `split` repaired. Out of range: unchanged.
TabGroup removing(const TabGroup& group, int index);

// The group with the tab at `from` moved to `to`, the active window still active. Out of range or
// equal indices: unchanged.
TabGroup moving(const TabGroup& group, int from, int to);

// The group moved so that its anchor is the point: every tab's frame from before grouping moves along, so
// windows go back relative to where the group now is. Unchanged when the anchor is exactly there.
TabGroup anchoredAt(const TabGroup& group, Point anchor);

// "id", "tabs", "active", "anchor", then "room" and "split" when present.
json::Json encode(const TabGroup& group);
void decode(const json::Json& j, TabGroup& out);

} // namespace corvane::core
