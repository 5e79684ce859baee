#pragma once

#include "platform/workspace/Workspace.h"

#include <QString>

#include <optional>

class QWidget;

// What the windows share of building forms and asking about the other applications. Main thread only.
namespace corvane::ui {

// The frontmost running application, unless it is this one: the application to give the front back to
// when a window of ours closes.
std::optional<platform::workspace::RunningApplication> frontmostOtherApp();

// A label's style sheet: its text in the secondary label colour of the view's appearance.
QString secondaryTextStyle(const QWidget* view);

} // namespace corvane::ui
