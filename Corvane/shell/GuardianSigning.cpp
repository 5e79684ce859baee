#include "Corvane/shell/GuardianSigning.h"

namespace corvane::app {

namespace signing = platform::signing;

namespace {

// Every architecture, strictly.
constexpr unsigned strictValidation = 17;

} // namespace

OwnSigning readOwnSigning() {
    const auto info = signing::ownSigningInformation();
    if (!info) {
        return {};
    }
    return {.readable = true, .team = info->teamIdentifier};
}

std::string signingRequirement(const std::string& identifier, const std::string& team) {
    return "anchor apple generic and identifier \"" + identifier +
           "\" and certificate leaf[subject.OU] = \"" + team + "\"";
}

std::string guardianRequirement(const std::string& team) {
    return signingRequirement(guardianIdentifier, team);
}

signing::LaunchRequirement guardianLaunchRequirement(const std::string& team) {
    return {
        .teamIdentifier = team,
        .signingIdentifier = guardianIdentifier,
        .categories = {signing::ValidationCategory::developerID, signing::ValidationCategory::development}};
}

std::optional<std::string> checkGuardianSignature(const std::filesystem::path& executable,
                                                  const std::optional<std::string>& team) {
    if (!signing::signingInformation(executable)) {
        return "감시 프로세스의 서명 정보를 못 읽어 띄우지 않음 " + executable.string();
    }
    if (team && signing::checkRequirement(executable, guardianRequirement(*team), strictValidation)) {
        return "감시 프로세스의 서명이 맞지 않아 띄우지 않음 (팀 " + *team + ")";
    }
    return std::nullopt;
}

} // namespace corvane::app
