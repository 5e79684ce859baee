#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// The user's folders as the environment names them. A relative value is ignored, so that nothing is ever
// read or written relative to the working folder.
namespace platform::system {

// $HOME, when it is an absolute path.
std::optional<std::filesystem::path> environmentHome();

// The folder in `variable` (such as XDG_CONFIG_HOME) when it is an absolute path, otherwise `underHome`
// inside environmentHome(); absent when neither is set.
std::optional<std::filesystem::path> userFolder(const char* variable, const std::filesystem::path& underHome);

} // namespace platform::system
