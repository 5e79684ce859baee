/*
 * Records an item's device and inode with its absolute path, and later gives that path back only
 * while lstat there finds the same device and inode.
 */
#include "platform/system/FileReference.h"

#include <sys/stat.h>

namespace platform::system {

std::optional<FileReference> fileReference(const std::filesystem::path& path) {
    struct stat info {};
    // A relative path is refused, since it depends on the working folder.
    if (!path.is_absolute() || ::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileReference{info.st_dev, info.st_ino, path};
}

std::optional<std::filesystem::path> filePath(const FileReference& reference) {
    struct stat info {};
    if (::lstat(reference.path.c_str(), &info) != 0 || info.st_dev != reference.device ||
        info.st_ino != reference.inode) {
        return std::nullopt;
    }
    return reference.path;
}

} // namespace platform::system
