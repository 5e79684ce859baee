/*
 * Moves an item into the XDG home trash by first reserving a free name with an exclusively created
 * .trashinfo record, then renaming the item into "files" under that name. The path is made
 * absolute and normalised but not resolved, so a link is trashed as itself. Each failure after the
 * record exists removes that record again. A name clash in "files" moves on to the next candidate
 * name; any other failure ends the attempt with a message.
 */
#include "platform/system/Trash.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/system/Descriptor.h"
#include "platform/system/UserFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform::system {

namespace {
// Names tried for one item before giving up ("name", "name.2", … "name.1000").
constexpr int namesTried = 1000;

// Absent when neither XDG_DATA_HOME nor HOME holds an absolute path.
std::optional<std::filesystem::path> trashFolder() {
    const auto data = userFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
    return data ? std::optional(*data / "Trash") : std::nullopt;
}

// The Path key's escaping: every byte outside the unreserved set and "/" as %XX.
std::string percentEncoded(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble, then low nibble: a space (0x20) becomes "%20", so "/a b" is recorded as
            // "/a%20b".
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

std::string deletionDate() {
    // Local time to the second with no zone suffix, from dispatch::wallNow().
    const auto now = std::chrono::system_clock::to_time_t(dispatch::wallNow());
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

TrashResult failed(std::string why) {
    return TrashResult{std::nullopt, std::move(why)};
}
} // namespace

TrashResult moveToTrash(const std::filesystem::path& item) {
    std::error_code ec;
    // "a/../b" becomes "<cwd>/b"; symlink_status below does not follow a final link, so a dangling
    // link still counts as present.
    const auto original = std::filesystem::absolute(item, ec).lexically_normal();
    if (ec || !std::filesystem::exists(std::filesystem::symlink_status(original, ec))) {
        return failed(item.string() + ": no such item");
    }
    const auto trash = trashFolder();
    if (!trash) {
        return failed("no home folder for the Trash");
    }
    // An existing folder is no error here.
    std::filesystem::create_directories(*trash / "files", ec);
    std::filesystem::create_directories(*trash / "info", ec);
    if (ec) {
        return failed("cannot create the Trash: " + ec.message());
    }
    const std::string base = original.filename().string();
    const std::string record =
        "[Trash Info]\nPath=" + percentEncoded(original.string()) + "\nDeletionDate=" + deletionDate() + "\n";
    for (int n = 1; n <= namesTried; ++n) {
        // Candidates run "report.txt", "report.txt.2", "report.txt.3" and so on.
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const auto info = *trash / "info" / (name + ".trashinfo");
        // The record is made first and exclusively: it reserves the name.
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // The record name is taken; try the next one.
            if (errno == EEXIST) {
                continue;
            }
            return failed(info.string() + ": " + std::strerror(errno));
        }
        const bool written = writeAll(fd, record);
        ::close(fd);
        const auto target = *trash / "files" / name;
        // rename would silently replace an existing target, so a taken name in "files" is checked
        // first. An item on another file system cannot be renamed here and fails with that error.
        if (written && !std::filesystem::exists(std::filesystem::symlink_status(target, ec)) &&
            ::rename(original.c_str(), target.c_str()) == 0) {
            return TrashResult{target, std::nullopt};
        }
        // Saved before unlink can overwrite errno.
        const int error = errno;
        ::unlink(info.c_str());
        // Only a clash in "files" moves on to the next name; a failed write or rename ends the
        // attempt.
        if (written && std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
            continue;
        }
        return failed(original.string() + ": " +
                      (written ? std::strerror(error) : "cannot write the record"));
    }
    // Reached after all 1000 candidate names were taken.
    return failed(original.string() + ": no free name in the Trash");
}

} // namespace platform::system
