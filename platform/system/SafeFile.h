#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whole-file reads and writes for the platform's own small files (the autostart entry, the updater's
// settings). Neither follows a symbolic link at the file itself.
namespace platform::system {

struct FileContent {
    std::optional<std::string> bytes; // the content, when read
    std::string error;                // why not, otherwise ("" for a missing file)
    bool missing = false;
};

// Reads a regular file smaller than `limit` bytes; a link, a folder or a larger file is refused.
FileContent readRegularFile(const std::filesystem::path& file, std::size_t limit);

// Creates the folder with its parents, writes a temporary file beside `file` and renames it over `file`
// (a link at `file` is replaced, never followed). Answers the error, or none on success.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

} // namespace platform::system
