#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Plain file descriptors for the few callers above the platform that keep a file open (the logs).
namespace platform::system {

// Opens read and write, appending, created with mode 0600 when missing, never through a symbolic link in the
// last component, closed on exec. None unless the path is a regular file with exactly one link, so a planted
// link or a second name of another file is never opened.
std::optional<int> openForAppending(const std::filesystem::path& path);

// Writes all the bytes, going on after interruptions; false when the system refuses part of them.
bool writeAll(int descriptor, std::string_view bytes);
// Reads from the current position to the end of the file.
std::optional<std::string> readToEnd(int descriptor);

enum class SeekFrom { start, current, end };
// Moves to `offset` from `from`; the new position, or none when the system refuses.
std::optional<std::uint64_t> seek(int descriptor, SeekFrom from, std::uint64_t offset = 0);
bool truncate(int descriptor, std::uint64_t length);
// False when closing reports an error; the descriptor is gone either way.
bool closeDescriptor(int descriptor);

} // namespace platform::system
