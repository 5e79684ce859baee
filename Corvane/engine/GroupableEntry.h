#pragma once

#include "ax/AXWindow.h"
#include "core/decide/WindowEligibility.h"
#include "platform/base/Geometry.h"
#include "platform/workspace/Workspace.h"

namespace corvane::app {

// An on-screen window that may be offered for grouping, with what the pickers and grouping need of it.
struct GroupableEntry {
    core::WindowEntry entry;
    platform::workspace::RunningApplication app;
    ax::AXWindow window;
    // From the window server's list.
    corvane::Rect frame;
    // The window's place in its application's accessibility window list (0 = first).
    int order = 0;
};

} // namespace corvane::app
