#include "core/store/AppendHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <utility>

namespace corvane::core {

namespace {
constexpr mode_t newFileMode = 0600;
constexpr std::size_t readChunkBytes = std::size_t{64} * 1024;
} // namespace

std::optional<AppendHandle> appendHandle(const std::filesystem::path& path) {
    const int fd =
        ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, newFileMode);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
        ::close(fd);
        return std::nullopt;
    }
    return AppendHandle(fd);
}

AppendHandle::AppendHandle(AppendHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

AppendHandle& AppendHandle::operator=(AppendHandle&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

AppendHandle::~AppendHandle() {
    close();
}

bool AppendHandle::close() {
    if (fd_ < 0) {
        return false;
    }
    // The descriptor is gone after close even when it reports an error, so it is never closed twice.
    return ::close(std::exchange(fd_, -1)) == 0;
}

bool AppendHandle::write(std::string_view bytes) {
    if (fd_ < 0) {
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<std::uint64_t> AppendHandle::offset() const {
    if (fd_ < 0) {
        return std::nullopt;
    }
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(at);
}

std::optional<std::uint64_t> AppendHandle::seekToEnd() {
    if (fd_ < 0) {
        return std::nullopt;
    }
    const off_t at = ::lseek(fd_, 0, SEEK_END);
    if (at < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(at);
}

bool AppendHandle::seekToStart() {
    return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
}

std::optional<std::string> AppendHandle::readToEnd() {
    if (fd_ < 0) {
        return std::nullopt;
    }
    std::string out;
    char buffer[readChunkBytes];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            return out;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool AppendHandle::truncate(std::uint64_t length) {
    if (fd_ < 0 || length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return false;
    }
    return ::ftruncate(fd_, static_cast<off_t>(length)) == 0;
}

} // namespace corvane::core
