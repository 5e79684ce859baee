/*
 * Sends corvane-desk's first argument to serve, view or ctl with the remaining arguments, and
 * prints the usage text for anything else.
 */
#include "desk/Ctl.h"
#include "desk/Serve.h"
#include "desk/View.h"

#include <iostream>
#include <string>
#include <vector>

namespace {
constexpr const char* usage =
    "usage: corvane-desk serve [--socket PATH] [--scene FILE]\n"
    "       corvane-desk ctl [--socket PATH] COMMAND [ARGS...]   (ctl help: corvane-desk ctl help)\n"
    "       corvane-desk view [--socket PATH] [--scale S]\n";
}

int main(int argc, char** argv) {
    // std::min keeps the range valid for short command lines: argc 1 gives an empty vector, and
    // argc 3 gives argv[2] only.
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "serve") {
        return corvane::desk::runServe(args, std::cerr);
    }
    if (command == "view") {
        return corvane::desk::runView(args, std::cerr);
    }
    if (command == "ctl") {
        return corvane::desk::runCtl(args, std::cout, std::cerr);
    }
    if (command == "help" || command == "--help") {
        std::cout << usage;
        return 0;
    }
    std::cerr << usage;
    return corvane::desk::ctlUsage;
}
