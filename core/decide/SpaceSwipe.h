#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The pure pieces of a synthetic dock swipe: how many Spaces lie between two, the window server's 16.16
// fixed-point numbers and the raw field records appended to a serialised gesture event.
namespace corvane::core {

// Index of `to` minus index of `from` in the display's Space list (positive: towards later Spaces);
// no value when either is missing from the list.
std::optional<int> spaceSteps(const std::vector<std::uint64_t>& spaces, std::uint64_t from, std::uint64_t to);

// 16.16 fixed point, clamped to +-32767; a non-zero value never rounds to 0.
std::int32_t fixed1616(double x);

// The raw records of one gesture phase (layout: platform/cg/DockSwipe.h): the header and a body of 68 bytes,
// or 96 bytes when a velocity is given.
std::vector<std::uint8_t> dockSwipeTail(std::uint8_t phase, double progress, std::optional<double> velocity,
                                        std::uint64_t timestamp);

} // namespace corvane::core
