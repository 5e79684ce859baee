#pragma once

#include "platform/system/Process.h"

// Programs started as child processes of this one (posix_spawn). Every signal starts at its default
// disposition in the child, so a program started by a process that ignores SIGTERM still ends on it.
namespace platform::system {

LaunchResult spawnChild(const LaunchSpec& spec, TerminationHandler onExit);

// Why `path` cannot be started as an executable, or none when it can.
std::optional<std::string> executableProblem(const std::filesystem::path& path, bool followLinks);

} // namespace platform::system
