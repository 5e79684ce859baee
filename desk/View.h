#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// `corvane-desk view [--socket PATH] [--scale S]`: a window showing a running desk live (desk/DeskView.h),
// until it is closed or the desk ends.
namespace corvane::desk {

struct ViewOptions {
    std::optional<std::string> socket;
    double scale = 1.0; // pixels per desk point, above 0 and at most 4
};

// Parses the arguments after "view"; UsageError (desk/Ctl.h) for a wrong command line.
ViewOptions parseView(const std::vector<std::string>& args);
// Shows the desk until the window is closed (0) or the desk ends (ctlNoDesk); the exit status.
int runView(const std::vector<std::string>& args, std::ostream& err);

} // namespace corvane::desk
