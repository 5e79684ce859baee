#pragma once

#include "core/model/GroupSizes.h"
#include "core/model/TabGroup.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

// Sizes and frames of a split view: two tabs of a group shown at once, side by side or stacked.
namespace corvane::core {

// Shortest extent of a pane along the split axis, in points.
inline constexpr double minPaneWidth = 300;
inline constexpr double minPaneHeight = 150;

struct PaneSizes {
    Size left;
    Size right;
    friend bool operator==(const PaneSizes&, const PaneSizes&) = default;
};

// The two pane sizes of a live split from its stored size and ratio, the room and the tabs' minimums;
// nothing when the split is not live or the room cannot hold two panes.
std::optional<PaneSizes> splitSizes(const TabGroup& group);

// The right pane's index when the split is live and has pane sizes.
std::optional<int> rightPane(const TabGroup& group);

// Every tab's target frame, one per tab: all at the anchor except the right pane of a shown split, which
// touches the left pane.
std::vector<Rect> layoutFrames(const TabGroup& group, HiddenMode mode);

// The group after its panes were seen at `left` and `right` (absent when not read): it follows a moved
// pane, and with adoptSize takes a resized pane's size into the split. Tab sizes stay.
TabGroup splitSettled(const TabGroup& group, const Rect& left, std::optional<Rect> right, bool adoptSize);

// One on-screen window, front to back.
struct WindowFrame {
    std::uint32_t id = 0;
    Rect rect;
};

// The pane window that another window covers while the other pane is front-most, or nothing.
std::optional<std::uint32_t> paneBehind(const std::vector<WindowFrame>& order, std::uint32_t left,
                                        std::uint32_t right);

} // namespace corvane::core
