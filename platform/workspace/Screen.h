#pragma once

#include "platform/base/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

// Screens in the application framework's form: bottom-left origin (y up) from the bottom-left corner of
// the main screen; convert with corvane::flipped and the main screen's height.
namespace platform::workspace {

struct Screen {
    corvane::Rect frame;
    corvane::Rect visibleFrame; // without the menu bar and the Dock
    std::uint32_t number = 0;   // the display id
    std::string localizedName;
    double backingScaleFactor = 1.0;

    friend bool operator==(const Screen&, const Screen&) = default;
};

// The screens; the first is the main one (the one with the menu bar).
std::vector<Screen> screens();

} // namespace platform::workspace
