#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform::system {

// What the file system tells of a regular file without reading it: its identity on its volume, its size and
// the times of its last change of content and of status. A file whose stamp is the one taken right after it
// was written is, for all practical purposes, still that file with those bytes: replacing, editing,
// truncating or changing its permissions all change the stamp.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNanos = 0;
    std::int64_t changedNanos = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at `path` (a link at the path itself is not followed); none when nothing,
// or something other than a regular file, is there.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path);

} // namespace platform::system
