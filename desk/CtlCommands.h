#pragma once

// The table of ctl commands: for each, the options it takes and how it builds its request.
#include "desk/CtlParse.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace corvane::desk {

using Build = std::function<void(const Words&, CtlCommand&)>;
struct Spec {
    std::vector<std::string> valueOptions;
    std::vector<std::string> flagOptions;
    Build build;
};

const std::map<std::string, Spec>& commands();

} // namespace corvane::desk
