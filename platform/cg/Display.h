#pragma once

#include "platform/base/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Displays as the window server sees them, in its global top-left coordinates.
namespace platform::cg {

using DisplayId = std::uint32_t;

// The active displays, the main display first.
std::vector<DisplayId> activeDisplays();
DisplayId mainDisplay();
// The display's bounds; the zero rectangle for an unknown display.
corvane::Rect displayBounds(DisplayId display);
// The display's UUID in its upper-case string form.
std::optional<std::string> displayUUID(DisplayId display);
// The display containing the point, if any.
std::optional<DisplayId> displayAtPoint(corvane::Point point);

} // namespace platform::cg
