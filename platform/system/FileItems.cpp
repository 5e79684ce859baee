/*
 * Carries out FileItems on this machine's own file system. Each operation maps to one
 * standard-library or POSIX call and turns a failure into an error string or a fallback answer
 * instead of throwing.
 */
#include "platform/system/FileItems.h"

#include "platform/Backend.h"
#include "platform/system/Bundle.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::system {

FileItems& fileItems() {
    return systemBackend().sysFileItems();
}

std::filesystem::path HostFileItems::resolved(const std::filesystem::path& path) {
    std::error_code ec;
    auto real = std::filesystem::weakly_canonical(path, ec);
    // When resolution fails, the path comes back unchanged.
    return ec ? path : real;
}

FolderResult HostFileItems::makeUniqueFolder(const std::string& pathTemplate) {
    // mkdtemp rewrites the six X in place, so it needs a writable, NUL-terminated copy of the
    // template.
    std::vector<char> name(pathTemplate.begin(), pathTemplate.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        return {std::nullopt, pathTemplate + ": " + std::strerror(errno)};
    }
    return {std::filesystem::path(name.data()), std::nullopt};
}

bool HostFileItems::exists(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow a link, so a dangling link still counts; an error yields a
    // status that exists reports as false.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::optional<std::string> HostFileItems::move(const std::filesystem::path& from,
                                               const std::filesystem::path& to) {
    // RENAME_NOREPLACE makes the rename fail with EEXIST rather than replace an item at `to`.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        return from.string() + " -> " + to.string() + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

void HostFileItems::remove(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

TrashResult HostFileItems::trash(const std::filesystem::path& path) {
    return moveToTrash(path);
}

std::optional<cf::Dictionary> HostFileItems::bundleInfo(const std::filesystem::path& bundle) {
    auto found = bundle::bundleAt(bundle);
    return found ? std::optional(std::move(found->info)) : std::nullopt;
}

} // namespace platform::system
