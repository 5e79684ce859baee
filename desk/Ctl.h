#pragma once

#include "platform/desk/Wire.h"

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// `corvane-desk ctl [--socket PATH] COMMAND ARGS...`: drives and inspects a running desk (see
// desk/README.md).
namespace corvane::desk {

// Exit statuses of ctl.
inline constexpr int ctlOk = 0;
inline constexpr int ctlFailed = 1; // the desk refused the command
inline constexpr int ctlUsage = 2;  // a wrong command line
inline constexpr int ctlNoDesk = 3; // no desk answers at the socket

struct UsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// What a command line asks of the desk.
struct CtlCommand {
    std::optional<std::string> socket;
    platform::desk::Json request;
    // How the answer is shown: "none", a member of the answer to print, or a part of the state.
    std::string show = "none";
    std::optional<std::string> snapshotFile;
    double snapshotScale = 1.0;
    bool help = false; // prints the usage; needs no desk
};

// Parses the arguments after "ctl"; UsageError for a wrong command line.
CtlCommand parseCtl(const std::vector<std::string>& args);
const char* ctlUsageText();
// Runs ctl: parses, asks the desk, prints the answer. Returns the exit status.
int runCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace corvane::desk
