/*
 * Builds system facts for Linux and forwards the portable queries to the installed backend.
 * osVersionString joins the kernel name and release from uname with the distribution's PRETTY_NAME
 * from os-release. crashReportsFolder derives a folder from the home found in the environment. The
 * platform::system functions leave each answer to the backend.
 */
#include "platform/system/SystemFacts.h"

#include "platform/Backend.h"

#include "platform/system/SafeFile.h"
#include "platform/system/UserFolders.h"

#include <sys/utsname.h>

#include <sstream>

namespace platform::system::host {

namespace {
constexpr std::size_t osReleaseLimit = 64 * 1024;

// PRETTY_NAME of os-release, with its quotes taken off.
std::optional<std::string> distributionName() {
    // A missing, linked, non-regular or oversized os-release answers none.
    const auto content = readRegularFile("/etc/os-release", osReleaseLimit);
    if (!content.bytes) {
        return std::nullopt;
    }
    std::istringstream lines(*content.bytes);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("PRETTY_NAME=")) {
            // 12 is the length of "PRETTY_NAME=".
            auto value = line.substr(12);
            // Only matching outer quotes are removed: "\"Example One\"" gives Example One, while a
            // value with unmatched quotes is kept as it is.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return std::nullopt;
}
} // namespace

std::string osVersionString() {
    struct utsname names {};
    // When uname fails, the text falls back to "Linux"; the distribution name is still appended
    // when found.
    std::string text = ::uname(&names) == 0 ? std::string(names.sysname) + " " + names.release : "Linux";
    if (auto name = distributionName()) {
        text += " (" + *name + ")";
    }
    return text;
}

std::optional<std::filesystem::path> crashReportsFolder() {
    const auto home = environmentHome();
    // With no home in the environment, no folder can be derived.
    if (!home) {
        return std::nullopt;
    }
    return *home / "Library" / "Logs" / "DiagnosticReports";
}

} // namespace platform::system::host

namespace platform::system {

std::string osVersionString() {
    return systemBackend().sysOSVersionString();
}

std::optional<std::filesystem::path> crashReportsFolder() {
    return systemBackend().sysCrashReportsFolder();
}

bool isDiskImage(const std::filesystem::path& volume) {
    return systemBackend().sysIsDiskImage(volume);
}

std::filesystem::path untranslocatedPath(const std::filesystem::path& bundle) {
    return systemBackend().sysUntranslocatedPath(bundle);
}

} // namespace platform::system
