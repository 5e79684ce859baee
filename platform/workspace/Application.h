#pragma once

#include "platform/workspace/Workspace.h"

#include <functional>

// This application as the system sees it: its activation policy, and the requests the system makes of it
// (open again, terminate).
namespace platform::workspace {

// Accessory: no Dock icon and no menu bar of its own while other applications are active.
void setActivationPolicy(ActivationPolicy policy);

enum class TerminateReply { now, cancel, later };

// The application's answers to the system's requests. Each runs on the main queue; one not set answers
// as the system's default (reopen: true, terminate: now).
struct ApplicationDelegate {
    // The application was opened again while it runs; answers whether the system should go on with its
    // own handling.
    std::function<bool(bool hasVisibleWindows)> shouldHandleReopen;
    std::function<TerminateReply()> shouldTerminate;
};
// Replaces the delegate (one per process).
void setApplicationDelegate(ApplicationDelegate delegate);

} // namespace platform::workspace
