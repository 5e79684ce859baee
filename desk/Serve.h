#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// `corvane-desk serve [--socket PATH] [--scene FILE]`: one simulated desktop on real time, served until
// SIGTERM or SIGINT.
namespace corvane::desk {

struct ServeOptions {
    std::optional<std::string> socket;
    std::optional<std::string> scene;
};

// Parses the arguments after "serve"; UsageError (desk/Ctl.h) for a wrong command line.
ServeOptions parseServe(const std::vector<std::string>& args);
// Serves until a stop signal; the exit status.
int runServe(const std::vector<std::string>& args, std::ostream& err);

} // namespace corvane::desk
