#pragma once

#include "platform/cf/Value.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The window server's list of windows, as an array of dictionaries (one per window, front to back). It is
// read without asking any application and may be read from any thread at any time.
namespace platform::cg {

using WindowNumber = std::uint32_t;
inline constexpr WindowNumber nullWindow = 0;

using ListOptions = std::uint32_t;
inline constexpr ListOptions listAll = 0;
inline constexpr ListOptions listOnScreenOnly = 1;
inline constexpr ListOptions listOnScreenAboveWindow = 2; // on-screen windows in front of `relativeTo`
inline constexpr ListOptions listOnScreenBelowWindow = 4; // on-screen windows behind `relativeTo`
inline constexpr ListOptions listIncludingWindow = 8;     // with 2 or 4: `relativeTo` itself too
inline constexpr ListOptions listExcludeDesktopElements = 16;

// Keys of an entry.
inline constexpr std::string_view windowNumberKey = "kCGWindowNumber";     // integer
inline constexpr std::string_view windowOwnerPIDKey = "kCGWindowOwnerPID"; // integer
inline constexpr std::string_view windowLayerKey = "kCGWindowLayer";       // integer, 0 for document windows
inline constexpr std::string_view windowAlphaKey = "kCGWindowAlpha";       // real, 0 to 1
inline constexpr std::string_view windowBoundsKey = "kCGWindowBounds"; // dictionary, cf::rectFromDictionary
inline constexpr std::string_view windowIsOnscreenKey = "kCGWindowIsOnscreen"; // boolean, only when on screen
inline constexpr std::string_view windowOwnerNameKey = "kCGWindowOwnerName";   // string

// Windows chosen by `options`; `relativeTo` only matters with listOnScreenAbove/BelowWindow and
// listIncludingWindow. Empty when the window server does not answer. Keep the answer in a variable before
// looping over it: `for (auto& e : *windowList(...))` would loop over a destroyed temporary.
std::optional<cf::Array> windowList(ListOptions options, WindowNumber relativeTo);

// One entry for each given window number the window server knows, also for windows off screen (minimised,
// on another Space, of a hidden application); nothing for an unknown number.
std::optional<cf::Array> describeWindows(const std::vector<WindowNumber>& numbers);

} // namespace platform::cg
