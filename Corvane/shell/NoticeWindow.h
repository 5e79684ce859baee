#pragma once

namespace platform::appkit {
class Alert;
}

namespace corvane::app {

// Shows an alert as an ordinary window, never modally: laid out, centred, the application activated and
// the window brought to the front even when another application is active. The caller wires the buttons.
void bringUpNotice(platform::appkit::Alert& alert);

} // namespace corvane::app
