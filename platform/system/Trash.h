#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The user's Trash. On Linux the XDG home trash: "<data>/Trash/files" with one
// ".trashinfo" record per item in "<data>/Trash/info", where <data> is $XDG_DATA_HOME when absolute, else
// $HOME/.local/share.
namespace platform::system {

// Exactly one is set: where the item now lies in the Trash, or why it could not be moved there.
struct TrashResult {
    std::optional<std::filesystem::path> trashed;
    std::optional<std::string> error;
};

// Moves the item (a link is moved as the link itself) into the Trash under a name not yet taken there.
TrashResult moveToTrash(const std::filesystem::path& item);

} // namespace platform::system
