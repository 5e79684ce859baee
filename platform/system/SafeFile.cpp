/*
 * Reads and writes the platform's small files whole, through raw descriptors. readRegularFile
 * opens without following a link and without blocking, checks the opened descriptor's type and
 * size, then reads until end of file under the same limit. writeFileAtomically writes a hidden
 * temporary file in the target's own folder, makes it durable, then renames it over the target, so
 * a reader sees either the old content or the new content.
 */
#include "platform/system/SafeFile.h"

#include "platform/system/Descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::system {

namespace {
constexpr mode_t fileMode = 0644;

std::string describe(const std::filesystem::path& file, int error) {
    return file.string() + ": " + std::strerror(error);
}
} // namespace

FileContent readRegularFile(const std::filesystem::path& file, std::size_t limit) {
    // O_NONBLOCK keeps the open from stalling on a FIFO or device. The fstat below then refuses
    // anything that is not a regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            // A missing file is not an error: bytes stay empty, error is "" and missing is true.
            return FileContent{std::nullopt, "", true};
        }
        // O_NOFOLLOW makes a link at the path fail with ELOOP, which gets its own wording.
        return FileContent{std::nullopt,
                           error == ELOOP ? file.string() + ": a symbolic link" : describe(file, error)};
    }
    FileContent result;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = describe(file, errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.error = file.string() + ": not a regular file";
    } else if (static_cast<std::size_t>(info.st_size) >= limit) {
        result.error = file.string() + ": larger than " + std::to_string(limit) + " bytes";
    } else {
        std::string bytes;
        char buffer[16384];
        for (;;) {
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                result.error = describe(file, errno);
                break;
            }
            if (n == 0) {
                result.bytes = std::move(bytes);
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
            // The file may grow after the fstat, so the limit is checked again against the bytes
            // actually read.
            if (bytes.size() >= limit) {
                result.error = file.string() + ": grew beyond " + std::to_string(limit) + " bytes";
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        return "cannot create folder " + file.parent_path().string() + ": " + ec.message();
    }
    // The temporary file sits in the target's folder, so the rename stays on one filesystem. The
    // leading dot hides it; for "settings" it is ".settings.XXXXXX".
    std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return describe(temp, errno);
    }
    // mkostemp creates the file with owner-only access, so fchmod widens it to 0644. fsync puts
    // the content on disk before the rename makes it visible.
    const bool written = writeAll(fd, bytes) && ::fchmod(fd, fileMode) == 0 && ::fsync(fd) == 0;
    // errno is saved before close, which could overwrite it.
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        return describe(file, writeError);
    }
    // rename replaces whatever entry stands at `file`, a link included, instead of writing through
    // it.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return describe(file, error);
    }
    return std::nullopt;
}

} // namespace platform::system
