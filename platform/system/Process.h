#pragma once

#include "platform/system/Signing.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Starting programs: the watchdog, and the system tools that a move of the application runs.
namespace platform::system {

// How a program ended: its exit code, or the signal that ended it (signal 0 means it exited).
struct ExitStatus {
    int code = 0;
    int signal = 0;
    bool succeeded() const { return signal == 0 && code == 0; }
    friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

struct LaunchSpec {
    // An absolute path to an executable regular file.
    std::filesystem::path executable;
    // The arguments after the program's own name.
    std::vector<std::string> arguments;
    // A symbolic link at `executable` is refused unless the caller names a system tool that is one
    // (such as /bin/sh).
    bool followLinks = false;
    // Runs in a session of its own, so that it outlives this process's terminal and process group.
    bool detached = false;
    // The program may only start when its signature meets this; a platform that cannot check it refuses
    // to start the program.
    std::optional<signing::LaunchRequirement> requirement;
};

// Runs once, when the program has ended, on a thread of no particular kind; it must return quickly
// (hand the work to a queue).
using TerminationHandler = std::function<void(int pid, ExitStatus status)>;

// A started program. The program is watched until it ends even when every handle is gone, so the
// termination handler always runs and no zombie is left behind.
class Process {
public:
    virtual ~Process() = default;
    virtual int pid() const = 0;
    // Set once the program has ended.
    virtual std::optional<ExitStatus> exitStatus() const = 0;
    // Blocks until the program has ended.
    virtual ExitStatus waitUntilExit() = 0;
};

// Exactly one of the two is set: the started program, or why it could not start.
struct LaunchResult {
    std::shared_ptr<Process> process;
    std::optional<std::string> error;
};

// Starts the program; the termination handler runs once it has ended.
LaunchResult launchProcess(const LaunchSpec& spec, TerminationHandler onExit);
// The identifiers of this user's running processes of that name, in ascending order.
std::vector<int> processIDs(std::string_view name);

} // namespace platform::system
