#pragma once

#include "core/model/TabGroup.h"
#include "platform/base/Geometry.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Sizes of a group's frame and of its tabs' windows, and the small rules that learn a window's minimum
// size and the size it snapped to.
//
// A group whose `active` is out of range (possible after loading) is sized as if its nearest tab
// (clampedActive) were shown; a group without tabs has no sizes.
namespace corvane::core {

// How the windows of hidden tabs are sized: `fit` keeps each tab's own size within the group's frame,
// `park` makes them no larger than the smallest awake tab.
enum class HiddenMode { fit, park };

inline constexpr std::array<HiddenMode, 2> allHiddenModes{HiddenMode::fit, HiddenMode::park};

std::string toString(HiddenMode m);
std::optional<HiddenMode> hiddenModeFromString(std::string_view text);

// The group's frame before the shown tab's own minimum is applied: at least every other awake tab's
// minimum, at most the room.
Size visibleSize(const TabGroup& group);
// The smallest size among the awake tabs, capped by the room; the shown tab's size when none is awake.
Size parkSize(const TabGroup& group);
// The size every tab's window should have, one per tab in tab order (resting tabs included).
std::vector<Size> layoutSizes(const TabGroup& group, HiddenMode mode);

// The tab's new minimum size after its window, asked for `want`, was read back at `own`; nothing when it
// does not change. `original` is the size of the tab's frame from before grouping, `slack` the tolerance.
std::optional<Size> learnedMinSize(Size want, std::optional<Size> own, std::optional<Size> known,
                                   Size original, double slack);
// A lowered minimum when the window was seen smaller than the known minimum, or nothing.
std::optional<Size> relaxedMinSize(Size known, Size seen);
// The size a window that only takes sizes in steps stopped at instead of the one asked for, or nothing.
std::optional<Size> snappedSize(const Rect& want, const Rect& seen);

// The smaller of the two, component by component.
Size fit(Size size, Size cap);
// The larger of the two when the floor is present, else the size.
Size atLeast(Size size, std::optional<Size> floor);

} // namespace corvane::core
