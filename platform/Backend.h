#pragma once

#include "platform/ax/AccessibilityBackend.h"
#include "platform/cg/InputBackend.h"
#include "platform/cg/WindowContentsBackend.h"
#include "platform/cg/WindowServerBackend.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/system/SystemBackend.h"
#include "platform/workspace/WorkspaceBackend.h"

#include <memory>
#include <type_traits>

// The one seam between Corvane and the desktop it runs on, one interface per family. The free functions of
// platform/ax, platform/cg and platform/workspace forward to the installed family: the simulated desktop
// (platform/sim/Desktop.h) in tests and the desk process, a desk client or a native backend elsewhere.
//
// A test double implements only the family it records and takes the others from what is installed:
//
//   auto families = platform::installed();
//   families.accessibility = std::make_shared<Recorder>(families.accessibility);
//   platform::install(families);
namespace platform {

struct Backend {
    std::shared_ptr<AccessibilityBackend> accessibility;
    std::shared_ptr<WindowServerBackend> windowServer;
    std::shared_ptr<InputBackend> input;
    std::shared_ptr<WorkspaceBackend> workspace;
    std::shared_ptr<SystemBackend> system;
    // Time, queues and threads (platform/Scheduler.h). Empty: a real scheduler made on first use.
    std::shared_ptr<Scheduler> scheduling;
    // What this application's own windows show and the input on them (platform/cg/WindowContents.h).
    // Optional: without it those calls do nothing.
    std::shared_ptr<WindowContentsBackend> windowContents;

    // Every desktop family from one object that implements them all.
    template <class Desktop>
    static Backend allFrom(const std::shared_ptr<Desktop>& desktop, std::shared_ptr<Scheduler> scheduling) {
        Backend families{desktop, desktop, desktop, desktop, desktop, std::move(scheduling)};
        if constexpr (std::is_base_of_v<WindowContentsBackend, Desktop>) {
            families.windowContents = desktop;
        }
        return families;
    }
};

// Installs every family of the process at once (at program start, or in a test fixture); `install({})`
// uninstalls them all.
void install(Backend families);
// What is installed now.
Backend installed();

// The installed family. Calling one with none installed is a programming error and aborts.
AccessibilityBackend& accessibilityBackend();
WindowServerBackend& windowServerBackend();
InputBackend& inputBackend();
WorkspaceBackend& workspaceBackend();
SystemBackend& systemBackend();
// The optional window-contents family; nullptr when none is installed.
WindowContentsBackend* windowContentsBackend();

} // namespace platform
