#pragma once

#include "core/model/TabGroup.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// Placing groups and windows on the displays. Frames are in global top-left coordinates; an area is a
// rectangle of usable screen space, normally a display's visible frame. `barHeight` is the height of the
// tab strip above a group's frame.
namespace corvane::core {

// The anchor of a new group: the first window's position, pushed down when its top would leave no room
// for the strip below the top of the visible area.
Point groupAnchor(const Rect& first, double visibleTop, double barHeight);

// The display holding most of the window's top edge, else the nearest one; nothing without displays.
std::optional<int> screenIndex(const Rect& window, const std::vector<Rect>& frames);

// The frame moved down below the strip line of its area, shortened to the area's bottom but never below
// 100 points.
Rect belowBar(const Rect& frame, const Rect& area, double barHeight);

// The group after its shown window was seen at `frame`: the whole group follows it, and with adoptSize a
// changed size becomes the shown tab's size (every tab's with oneSize). An active index out of range
// counts as its nearest tab.
TabGroup settled(const TabGroup& group, const Rect& frame, bool adoptSize, bool oneSize);

// Every tab's size set to one size.
TabGroup sized(const TabGroup& group, Size size);

// A frame at the first area's top-left for a group (with its strip) that lies on no area; nothing while
// it is still reachable or without areas.
std::optional<Rect> relocated(Point anchor, Size size, const std::vector<Rect>& areas, double barHeight);

// The frame shrunk to fit the area and pushed into it from the side it crosses.
Rect fitInside(const Rect& frame, const Rect& area);

// One usable area per display: the first visible frame lying wholly inside it, else the display itself.
std::vector<Rect> usableAreas(const std::vector<Rect>& displays, const std::vector<Rect>& visible);

// A group frame (without strip) carried from one display's area to another's, keeping its relative
// position and its size, shrunk only as far as the target needs, with room for the strip.
Rect movedToScreen(const Rect& frame, const Rect& from, const Rect& to, double barHeight);

// The windows to take out of a group whose awake windows are spread over two Spaces: the smaller part,
// on a tie the part without the shown window. Empty when the group is not spread.
std::vector<std::uint32_t> splitAway(const TabGroup& group, const std::set<std::uint32_t>& here);

// The awake tab whose window is front-most in `order` (front to back) while the shown tab's window is in
// full screen on a Space of its own; nothing otherwise.
std::optional<int> frontWhileFullScreen(const TabGroup& group, const std::vector<std::uint32_t>& order);

} // namespace corvane::core
