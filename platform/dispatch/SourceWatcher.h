#pragma once

#include "platform/dispatch/DispatchTypes.h"

#include <memory>

// Internal to the real scheduler: one process-wide thread that watches signals (through a self-pipe filled
// by the signal handler) and process ends (through Linux pidfds). `onEvent` runs on that thread.
namespace platform::detail {

std::shared_ptr<void> watchSignal(int signal, dispatch::Task onEvent);
std::shared_ptr<void> watchProcessExit(int pid, dispatch::Task onEvent);
// The signal comes to the watcher from now on; an arrival before any watch for it is kept for the first one.
void holdSignal(int signal);

} // namespace platform::detail
