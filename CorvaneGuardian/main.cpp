/*
 * Checks the command line, connects to the desktop, then hands over to runGuardian, which parses
 * the arguments again itself.
 */
#include "CorvaneGuardian/CommandLine.h"
#include "CorvaneGuardian/Guardian.h"
#include "platform/desk/DeskClient.h"

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    using namespace corvane::guardian;
    // A wrong command line is told before anything else is touched.
    if (!parseCommandLine(std::vector<std::string_view>(argv, argv + argc))) {
        std::cerr << usageText << std::flush;
        return wrongCommandLineStatus;
    }
    try {
        // Any exception while installing means there is no desktop to restore windows on, and the
        // program exits with status 1.
        platform::desk::installFromEnvironment(
            std::nullopt, {.name = "CorvaneGuardian", .bundleID = "kr.halvory.corvane.guardian"});
    } catch (const std::exception& e) {
        std::cerr << "CorvaneGuardian: no desktop to work on: " << e.what() << '\n';
        return 1;
    }
    return runGuardian(argc, argv);
}
