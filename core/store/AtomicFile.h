#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::core {

// What reading a whole stored file gave. A file that exists but cannot be read (a folder in its place,
// no permission, an input error) is told apart from a missing one, so that callers never mistake it for
// "nothing saved" and write over it.
struct FileRead {
    enum class Status { read, missing, unreadable };
    Status status = Status::missing;
    std::string bytes; // the whole content, when read
    std::string error; // why it could not be read, when unreadable
};

FileRead readWholeFile(const std::filesystem::path& file);

// Creates the file's folder with its parents, writes the bytes to a temporary file in that folder and
// renames it over `file`, so that a reader finds either the old or the new file whole. An item at `file`
// that exists but cannot be read is never replaced: it may be the only copy of what the user had.
// Failures throw CorvaneError and leave the old file as it was.
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// As writeFileAtomically, for a writer that knows the file at `file` is the one it wrote itself, unchanged
// since (its FileStamp says so), and so readable: neither the folder nor the old file is looked at first.
void replaceOwnFileAtomically(const std::filesystem::path& file, std::string_view bytes);

} // namespace corvane::core
