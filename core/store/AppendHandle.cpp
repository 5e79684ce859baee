/*
 * Wraps a descriptor from openForAppending so that one owner at a time holds it and closes it.
 * Every operation first checks for a closed handle (fd_ below 0) and then gives false or none.
 */
#include "core/store/AppendHandle.h"

#include "platform/system/Descriptor.h"

#include <utility>

namespace corvane::core {

namespace sys = platform::system;

std::optional<AppendHandle> appendHandle(const std::filesystem::path& path) {
    if (const auto fd = sys::openForAppending(path)) {
        return AppendHandle(*fd);
    }
    return std::nullopt;
}

// The source is left at -1, so its destructor and close do nothing.
AppendHandle::AppendHandle(AppendHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

AppendHandle& AppendHandle::operator=(AppendHandle&& other) noexcept {
    // Without this check, self-assignment would close the descriptor it then keeps.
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
    return sys::closeDescriptor(std::exchange(fd_, -1));
}

bool AppendHandle::write(std::string_view bytes) {
    // A closed handle refuses the write without calling the system.
    return fd_ >= 0 && sys::writeAll(fd_, bytes);
}

std::optional<std::uint64_t> AppendHandle::offset() const {
    if (fd_ < 0) {
        return std::nullopt;
    }
    return sys::seek(fd_, sys::SeekFrom::current);
}

std::optional<std::uint64_t> AppendHandle::seekToEnd() {
    if (fd_ < 0) {
        return std::nullopt;
    }
    return sys::seek(fd_, sys::SeekFrom::end);
}

bool AppendHandle::seekToStart() {
    // True only when the system reports the new position as 0.
    return fd_ >= 0 && sys::seek(fd_, sys::SeekFrom::start) == std::uint64_t{0};
}

std::optional<std::string> AppendHandle::readToEnd() {
    if (fd_ < 0) {
        return std::nullopt;
    }
    return sys::readToEnd(fd_);
}

bool AppendHandle::truncate(std::uint64_t length) {
    return fd_ >= 0 && sys::truncate(fd_, length);
}

} // namespace corvane::core
