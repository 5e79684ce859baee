/*
 * Reads a whole file into memory with a status that separates a missing file from one that exists
 * but cannot be read, and replaces a file by writing a temporary sibling and renaming it over the
 * target. writeFileAtomically calls readWholeFile first and will not overwrite a path that exists
 * but is unreadable; its failures are thrown as CorvaneError carrying the system's message.
 */
#include "core/AtomicFile.h"

#include "core/CorvaneError.h"
#include "core/Uuid.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace corvane::core {

namespace {

std::string lastError() {
    return std::generic_category().message(errno);
}

FileRead unreadable(std::string why) {
    return FileRead{FileRead::Status::unreadable, {}, std::move(why)};
}

} // namespace

FileRead readWholeFile(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // Checked before ec, so an absent file is reported as missing whatever error code status also
    // set.
    if (status.type() == fs::file_type::not_found) {
        return FileRead{FileRead::Status::missing, {}, {}};
    }
    if (ec) {
        return unreadable(ec.message());
    }
    // A folder, a pipe or a device in place of the file is not a file we can read (and a pipe would block).
    if (status.type() != fs::file_type::regular) {
        return unreadable("not a regular file");
    }
    // Cleared so that an errno left by earlier calls is not reported as the cause of this open.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return unreadable(errno != 0 ? lastError() : "cannot be opened");
    }
    std::ostringstream content;
    content << in.rdbuf();
    // Only bad() counts as failure: copying an empty file sets failbit on content without any
    // error, and such a file still reads as an empty string.
    if (in.bad() || content.bad()) {
        return unreadable(errno != 0 ? lastError() : "read error");
    }
    return FileRead{FileRead::Status::read, std::move(content).str(), {}};
}

void writeFileAtomically(const fs::path& file, std::string_view bytes) {
    const fs::path folder = file.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            throw CorvaneError("cannot create folder " + folder.string() + ": " + ec.message());
        }
    }
    // A path that exists but is a folder or cannot be read is left alone; a missing or readable
    // file may be replaced.
    if (const FileRead existing = readWholeFile(file); existing.status == FileRead::Status::unreadable) {
        throw CorvaneError("refusing to replace unreadable " + file.string() + ": " + existing.error);
    }

    // Same folder as the target so the rename stays on one file system; the leading dot hides it
    // from plain listings and the random UUID keeps concurrent writers from clashing on the name.
    const fs::path temp =
        folder / ("." + file.filename().string() + "." + Uuid::random().toString() + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw CorvaneError("cannot create " + temp.string() + ": " + lastError());
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check so a failure while flushing the buffered bytes is caught too.
        out.close();
        if (!out) {
            // Taken before remove, which may change errno.
            const std::string why = lastError();
            fs::remove(temp, ec);
            throw CorvaneError("cannot write " + temp.string() + ": " + why);
        }
    }
    // rename replaces an existing target in one step, so a reader sees either the old or the new
    // content, never a partial write.
    fs::rename(temp, file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw CorvaneError("cannot replace " + file.string() + ": " + ec.message());
    }
}

} // namespace corvane::core
