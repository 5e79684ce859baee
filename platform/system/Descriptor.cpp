/*
 * Thin wrappers over POSIX descriptor calls. They retry on EINTR, refuse 64-bit sizes and offsets
 * that off_t cannot hold, and report failure as false or an empty optional.
 */
#include "platform/system/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace platform::system {

namespace {
constexpr mode_t newFileMode = 0600;
constexpr std::size_t readChunkBytes = std::size_t{64} * 1024;
} // namespace

std::optional<int> openForAppending(const std::filesystem::path& path) {
    const int fd =
        ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, newFileMode);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // A non-regular file, or one with other hard links, is closed and refused.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
        ::close(fd);
        return std::nullopt;
    }
    return fd;
}

bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write that takes nothing would otherwise be retried for ever.
        if (n <= 0) {
            return false;
        }
        // Partial writes loop until every byte is taken.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<std::string> readToEnd(int descriptor) {
    std::string out;
    char buffer[readChunkBytes];
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Any other error, EAGAIN on a non-blocking descriptor included, discards what was
            // already read.
            return std::nullopt;
        }
        if (n == 0) {
            return out;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::uint64_t> seek(int descriptor, SeekFrom from, std::uint64_t offset) {
    // An offset beyond off_t's range is refused before the cast; being unsigned, it never moves
    // backwards from current or end.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return std::nullopt;
    }
    const int whence = from == SeekFrom::start ? SEEK_SET : from == SeekFrom::current ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(descriptor, static_cast<off_t>(offset), whence);
    if (at < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(at);
}

bool truncate(int descriptor, std::uint64_t length) {
    if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return false;
    }
    return ::ftruncate(descriptor, static_cast<off_t>(length)) == 0;
}

bool closeDescriptor(int descriptor) {
    return ::close(descriptor) == 0;
}

} // namespace platform::system
