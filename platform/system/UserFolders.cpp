/*
 * Finds the user's folders from environment variables, accepting only absolute values so that an
 * unset, empty or relative setting falls through to $HOME or to nothing.
 */
#include "platform/system/UserFolders.h"

#include <cstdlib>

namespace platform::system {

namespace {
std::optional<std::filesystem::path> absoluteVariable(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || !std::filesystem::path(value).is_absolute()) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}
} // namespace

std::optional<std::filesystem::path> environmentHome() {
    return absoluteVariable("HOME");
}

std::optional<std::filesystem::path> userFolder(const char* variable,
                                                const std::filesystem::path& underHome) {
    // XDG_CONFIG_HOME=config is relative and ignored, giving $HOME/.config when HOME is absolute.
    if (auto folder = absoluteVariable(variable)) {
        return folder;
    }
    if (auto home = environmentHome()) {
        return *home / underHome;
    }
    return std::nullopt;
}

} // namespace platform::system
