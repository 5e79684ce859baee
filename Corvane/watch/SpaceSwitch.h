#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Moving the display of a window to that window's Space with synthetic dock-swipe gestures.
namespace corvane::app {

// The outcome of switchToSpace: already there, switched, or failed with a fixed Korean text.
struct SpaceSwitch {
    enum class Kind { already, switched, failed };
    Kind kind = Kind::already;
    std::string text; // why it failed; empty otherwise

    static SpaceSwitch already() { return {Kind::already, {}}; }
    static SpaceSwitch switched() { return {Kind::switched, {}}; }
    static SpaceSwitch failed(std::string why) { return {Kind::failed, std::move(why)}; }
    friend bool operator==(const SpaceSwitch&, const SpaceSwitch&) = default;
};

// One display of the window server's managed display list.
struct DisplaySpaces {
    std::string identifier;
    std::vector<std::uint64_t> spaces;
    std::uint64_t current = 0; // 0 when the display does not say
    friend bool operator==(const DisplaySpaces&, const DisplaySpaces&) = default;
};

// The engine waits this long for the display to show the window's Space.
inline constexpr double spaceSwitchTimeoutSeconds = 0.25;

SpaceSwitch switchToSpace(std::uint32_t window, double timeoutSeconds);
std::vector<DisplaySpaces> displaySpaces();
std::optional<std::string> pointerDisplayUUID();
// From major version 27 the gesture is built from a serialised event with raw records appended.
bool isMacOS27();
// One gesture: phases 1 (begin), 2 (change) and 4 (end).
bool swipeOnce(bool forward, int steps);
bool postDockSwipe(std::uint8_t phase, int steps, double direction);

} // namespace corvane::app
