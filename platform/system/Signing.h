#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Code signing as the application checks its watchdog and its own copies: the signing information of
// the code at a path, a check against a requirement text, and a requirement for launching a program.
namespace platform::signing {

struct SigningInfo {
    std::optional<std::string> identifier;
    // Absent for code signed without a team (ad hoc or development builds).
    std::optional<std::string> teamIdentifier;
    friend bool operator==(const SigningInfo&, const SigningInfo&) = default;
};

enum class ValidationCategory { developerID, development };

// The program may only start when its signature has this team, this identifier and one of the categories.
struct LaunchRequirement {
    std::string teamIdentifier;
    std::string signingIdentifier;
    std::vector<ValidationCategory> categories;
};

// The signing information of the code at `path`; none when it cannot be read.
std::optional<SigningInfo> signingInformation(const std::filesystem::path& path);
// The same for this process's own code.
std::optional<SigningInfo> ownSigningInformation();
// Checks the code at `path` against a requirement text ("anchor apple generic and identifier …") with the
// validation flags given; answers the failure, or none when the code satisfies it.
std::optional<std::string> checkRequirement(const std::filesystem::path& path, const std::string& requirement,
                                            unsigned flags);

// Linux has no code signatures. The stand-in reads any regular file as signed without a team, so the
// application starts its watchdog unchecked, as a build without a team does; a requirement can never be
// checked, so a check refuses.
namespace standIn {
std::optional<SigningInfo> signingInformation(const std::filesystem::path& path);
std::optional<std::string> checkRequirement(const std::filesystem::path& path);
} // namespace standIn

} // namespace platform::signing
