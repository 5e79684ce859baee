#pragma once

#include "platform/base/Geometry.h"
#include "platform/cg/WindowList.h"

#include <cstdint>
#include <optional>

// This application's own windows in the window server (strip panels, previews, ordinary windows): they
// take numbers from the same space as every other window (never reused), appear in the window list under
// this process's pid and are ordered among the other windows. A new window is ordered out.
namespace platform::cg {

using WindowLevel = std::int32_t;
inline constexpr WindowLevel normalWindowLevel = 0;
inline constexpr WindowLevel floatingWindowLevel = 3;
inline constexpr WindowLevel statusWindowLevel = 25;
inline constexpr WindowLevel popUpMenuWindowLevel = 101;

WindowNumber createWindow(WindowLevel level, const corvane::Rect& frame);
void destroyWindow(WindowNumber window);

enum class WindowOrder { above, below };
// Orders the window in directly above or below `relativeTo`; with nullWindow, in front of (behind) every
// window of its level.
void orderWindow(WindowNumber window, WindowOrder order, WindowNumber relativeTo);
// In front of its level, even while this application is not active.
void orderFrontRegardless(WindowNumber window);
void orderOut(WindowNumber window);

void setWindowLevel(WindowNumber window, WindowLevel level);
void setWindowAlpha(WindowNumber window, double alpha);
void setWindowFrame(WindowNumber window, const corvane::Rect& frame);
std::optional<corvane::Rect> windowFrame(WindowNumber window);
// Moves the window's top-left corner; callable from any thread, takes effect at once. False for a window
// that is not this application's.
bool moveWindow(WindowNumber window, corvane::Point topLeft);

} // namespace platform::cg
