#pragma once

#include "platform/base/Geometry.h"
#include "platform/workspace/Screen.h"

namespace corvane::app {

// The visible frame of a screen in window-server coordinates, one point less high.
corvane::Rect screenArea(const platform::workspace::Screen& screen);

} // namespace corvane::app
