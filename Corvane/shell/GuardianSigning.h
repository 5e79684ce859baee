#pragma once

#include "platform/system/Signing.h"

#include <filesystem>
#include <optional>
#include <string>

// What the application checks of its watchdog's signature, and the requirement texts of its own copies.
namespace corvane::app {

inline constexpr const char* guardianIdentifier = "kr.halvory.corvane.guardian";
inline constexpr const char* appIdentifier = "kr.halvory.corvane";

// The application's own signing information: whether it could be read, and its team when it has one.
struct OwnSigning {
    bool readable = false;
    std::optional<std::string> team;
};
OwnSigning readOwnSigning();

// "anchor apple generic and identifier "<identifier>" and certificate leaf[subject.OU] = "<team>"".
std::string signingRequirement(const std::string& identifier, const std::string& team);
std::string guardianRequirement(const std::string& team);
platform::signing::LaunchRequirement guardianLaunchRequirement(const std::string& team);

// The log line that refuses the watchdog at `executable`, or none when it may start: its signing information
// must be readable and, with a team, meet the watchdog's requirement.
std::optional<std::string> checkGuardianSignature(const std::filesystem::path& executable,
                                                  const std::optional<std::string>& team);

} // namespace corvane::app
