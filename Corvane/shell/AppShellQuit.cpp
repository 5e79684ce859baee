// Quit, the termination signals and the system's power, wake and session events.
#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/shell/AppShell.h"
#include "platform/appkit/Application.h"

namespace corvane::app {

void AppShell::quit() {
    if (quitting) {
        return;
    }
    quitting = true;
    stopInput();
    autoGrouping->stop();
}

void AppShell::quitNow() {
    quit();
    platform::appkit::stopMainLoop(0);
}

} // namespace corvane::app
