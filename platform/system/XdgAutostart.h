#pragma once

#include "platform/system/LoginItem.h"

#include <filesystem>
#include <optional>
#include <string>

// The login item on Linux: an XDG autostart entry, "<config>/autostart/<name>.desktop", where <config> is
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
namespace platform::system::xdg {

std::optional<std::filesystem::path> autostartFile(std::string_view name);

// The entry's text for the program at `executable`; none when the path cannot be written into an Exec
// line (not absolute, or holding a line break or a control character).
std::optional<std::string> autostartEntry(const std::filesystem::path& executable, std::string_view name);

// Enabled when a regular file stands there that no "Hidden=true" or disabling key switches off.
LoginItemStatus autostartStatus(const std::filesystem::path& file);
// Each answers the error's description, or none on success.
std::optional<std::string> writeAutostart(const std::filesystem::path& file,
                                          const std::filesystem::path& executable, std::string_view name);
std::optional<std::string> removeAutostart(const std::filesystem::path& file);

} // namespace platform::system::xdg
