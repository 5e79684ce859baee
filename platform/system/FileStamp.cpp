/*
 * Builds a FileStamp from one lstat of a regular file, with both times flattened to nanoseconds so
 * stamps compare as plain integers.
 */
#include "platform/system/FileStamp.h"

#include <sys/stat.h>

namespace platform::system {

namespace {

constexpr std::int64_t nanosPerSecond = 1'000'000'000;

std::int64_t nanos(const timespec& time) {
    // For example, 5 seconds and 250 nanoseconds give 5000000250.
    return std::int64_t(time.tv_sec) * nanosPerSecond + time.tv_nsec;
}

} // namespace

std::optional<FileStamp> fileStamp(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileStamp{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::uint64_t(info.st_size),
                     nanos(info.st_mtim), nanos(info.st_ctim)};
}

} // namespace platform::system
