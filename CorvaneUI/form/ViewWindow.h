#pragma once

#include "platform/base/Geometry.h"

class QWidget;

namespace platform::appkit {
class Window;
}

// Where a view sits in the window server: the framework stand-in knows a window by its content view; views
// need the way back.
namespace corvane::ui {

// The window whose content holds the view, if any.
platform::appkit::Window* windowOf(const QWidget* view);
// A point of the view in window-server coordinates; (0, 0) when the view is in no window.
Point globalPoint(const QWidget* view, Point local);

} // namespace corvane::ui
