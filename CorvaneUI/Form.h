#pragma once

#include "platform/workspace/Workspace.h"

#include <optional>

// What the windows share of building forms and asking about the other applications. Main thread only.
namespace corvane::ui {

// The frontmost running application, unless it is this one: the application to give the front back to
// when a window of ours closes.
std::optional<platform::workspace::RunningApplication> frontmostOtherApp();

} // namespace corvane::ui
