// `corvane-desk ctl` argument parsing: one argument per line of the input; a command line parses or is
// refused with UsageError.
#include "desk/Ctl.h"
#include "fuzz/FuzzSupport.h"

#include <sstream>

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::istringstream lines{std::string(fuzz::text(data, size))};
    for (std::string arg; std::getline(lines, arg);) {
        args.push_back(arg);
    }
    try {
        const desk::CtlCommand command = desk::parseCtl(args);
        (void)command.request.dump();
    } catch (const desk::UsageError&) {
    }
    return 0;
}
