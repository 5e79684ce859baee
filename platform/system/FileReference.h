#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

// File references: an item named by its identity on its volume rather than by its path, so that a
// remembered document is opened under its current path. Linux cannot find a path from an identity, so a
// reference here resolves only while the item still stands at the path it was made from: one that was
// moved, or replaced by another item, does not resolve.
namespace platform::system {

struct FileReference {
    dev_t device = 0;
    ino_t inode = 0;
    std::filesystem::path path;
};

// The reference of the item at `path` (not following a link at the path itself); none when nothing is there.
std::optional<FileReference> fileReference(const std::filesystem::path& path);
// The item's current path; none when it cannot be found.
std::optional<std::filesystem::path> filePath(const FileReference& reference);

} // namespace platform::system
