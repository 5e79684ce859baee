/*
 * Returns the frontmost application only when it is another process, and nullopt when there is
 * none or it is this one.
 */
#include "CorvaneUI/Form.h"

namespace corvane::ui {

namespace workspace = platform::workspace;

std::optional<workspace::RunningApplication> frontmostOtherApp() {
    auto front = workspace::frontmostApplication();
    if (!front || front->pid == workspace::currentApplication().pid) {
        return std::nullopt;
    }
    return front;
}

} // namespace corvane::ui
