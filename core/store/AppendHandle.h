#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::core {

// An open descriptor for appending to a log file. It owns the descriptor and closes it when released.
// Every write goes to the end of the file, wherever the position stands.
class AppendHandle {
public:
    AppendHandle(AppendHandle&& other) noexcept;
    AppendHandle& operator=(AppendHandle&& other) noexcept;
    AppendHandle(const AppendHandle&) = delete;
    AppendHandle& operator=(const AppendHandle&) = delete;
    ~AppendHandle();

    // Writes all the bytes; false when the system refuses part of them.
    bool write(std::string_view bytes);
    // The current position, which after a write is the file's size.
    std::optional<std::uint64_t> offset() const;
    std::optional<std::uint64_t> seekToEnd();
    bool seekToStart();
    // Reads from the current position to the end of the file.
    std::optional<std::string> readToEnd();
    bool truncate(std::uint64_t length);
    // Closes now rather than on release; false when closing fails or the handle was closed already.
    bool close();

private:
    friend std::optional<AppendHandle> appendHandle(const std::filesystem::path& path);
    explicit AppendHandle(int descriptor) : fd_(descriptor) {}
    int fd_ = -1;
};

// The one way log files are opened: read and write, appending, created with mode 0600 when missing, never
// through a symbolic link in the last component, closed on exec. Gives none unless the path is a regular
// file with exactly one link, so a planted link or a second name of another file is never written.
std::optional<AppendHandle> appendHandle(const std::filesystem::path& path);

} // namespace corvane::core
