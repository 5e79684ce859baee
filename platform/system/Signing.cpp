/*
 * Reads signing information and checks requirements. The platform::signing functions forward to
 * the installed system backend. The standIn functions use only the file system: any readable
 * regular file counts as signed with no identifier and no team, and every requirement check fails.
 */
#include "platform/system/Signing.h"

#include "platform/Backend.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform::signing::standIn {

std::optional<SigningInfo> signingInformation(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows links, so a link to a readable regular file passes. A missing, unreadable or
    // non-regular file answers none.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), R_OK) != 0) {
        return std::nullopt;
    }
    return SigningInfo{};
}

std::optional<std::string> checkRequirement(const std::filesystem::path& path) {
    // Always a failure message; no requirement is ever met.
    return path.string() + ": code signatures cannot be checked on this platform";
}

} // namespace platform::signing::standIn

namespace platform::signing {

std::optional<SigningInfo> signingInformation(const std::filesystem::path& path) {
    return systemBackend().sysSigningInformation(path);
}

std::optional<SigningInfo> ownSigningInformation() {
    return systemBackend().sysOwnSigningInformation();
}

std::optional<std::string> checkRequirement(const std::filesystem::path& path, const std::string& requirement,
                                            unsigned flags) {
    return systemBackend().sysCheckRequirement(path, requirement, flags);
}

} // namespace platform::signing
