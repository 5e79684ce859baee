/*
 * Simulates a file system as an ordered map from normalized paths to DiskItem records, guarded by
 * one mutex that each public method takes once. Folders need not be stored: has treats any path
 * with stored descendants as present, and under finds a subtree as the unbroken run of keys that
 * starts at the path. Copying, moving and trashing are built from copyTree and removeTree. move,
 * trash, makeUniqueFolder and checkOf first consult failures_, so a chosen operation on a chosen
 * path can be made to fail once or every time. runTool emulates two command-line tools against the
 * same map.
 */
#include "platform/sim/SimDisk.h"

#include <cstdio>

namespace platform::sim {

namespace {
constexpr std::string_view uniqueMarker = "XXXXXX";

// Normalizes lexically and drops a trailing slash except for the root, so "/a/b/" and "/a/./b"
// both become the key "/a/b".
std::filesystem::path normal(const std::filesystem::path& path) {
    auto out = path.lexically_normal();
    const auto text = out.string();
    return text.size() > 1 && text.back() == '/' ? std::filesystem::path(text.substr(0, text.size() - 1))
                                                 : out;
}

bool isAtOrBelow(const std::filesystem::path& item, const std::filesystem::path& top) {
    const auto& text = item.native();
    const auto& prefix = top.native();
    // True for the path itself or a descendant. The separator check keeps "/ab" from counting as
    // below "/a", and a top ending in '/' (the root) accepts every longer path with that prefix.
    return text == prefix || (text.starts_with(prefix) && text.size() > prefix.size() &&
                              (prefix.back() == '/' || text[prefix.size()] == '/'));
}
} // namespace

void SimDisk::put(const std::filesystem::path& path, DiskItem item) {
    std::lock_guard guard(lock_);
    // Whatever lies at or below the path is removed first, so putting a file over a folder
    // discards the folder's contents.
    removeTree(normal(path));
    items_[normal(path)] = std::move(item);
}

std::optional<DiskItem> SimDisk::item(const std::filesystem::path& path) const {
    std::lock_guard guard(lock_);
    const auto it = items_.find(normal(path));
    return it == items_.end() ? std::nullopt : std::optional(it->second);
}

std::vector<std::filesystem::path> SimDisk::itemsUnder(const std::filesystem::path& path) const {
    std::lock_guard guard(lock_);
    return under(normal(path));
}

void SimDisk::failAt(DiskOperation operation, const std::filesystem::path& path,
                     std::optional<std::string> error, bool once) {
    std::lock_guard guard(lock_);
    if (error) {
        // A nullopt error clears the failure for that operation and path.
        failures_[{operation, normal(path)}] = {std::move(*error), once};
    } else {
        failures_.erase({operation, normal(path)});
    }
}

void SimDisk::setHasApplicationsFolder(bool has) {
    std::lock_guard guard(lock_);
    hasApplicationsFolder_ = has;
}

std::optional<system::ExitStatus> SimDisk::runTool(const system::LaunchSpec& spec) {
    std::lock_guard guard(lock_);
    const auto& args = spec.arguments;
    constexpr system::ExitStatus failed{.code = 1};
    if (spec.executable == "/usr/bin/ditto") {
        // Requires exactly a source and a destination, and an existing source; copyTree replaces
        // the destination subtree.
        if (args.size() != 2 || !has(normal(args[0]))) {
            return failed;
        }
        copyTree(normal(args[0]), normal(args[1]));
        return system::ExitStatus{};
    }
    if (spec.executable == "/usr/bin/xattr") {
        // Only the form -r -d name path is accepted.
        if (args.size() != 4 || args[0] != "-r" || args[1] != "-d" || !has(normal(args[3]))) {
            return failed;
        }
        // Only the quarantine attribute is modelled; deleting any other name succeeds and changes
        // nothing.
        if (args[2] == "com.apple.quarantine") {
            for (const auto& path : under(normal(args[3]))) {
                // Every path from under is already a key, so operator[] only updates an existing
                // item here.
                items_[path].quarantined = false;
            }
        }
        return system::ExitStatus{};
    }
    // Any other executable gives nullopt, which is distinct from a failed exit status.
    return std::nullopt;
}

std::optional<std::optional<signing::SigningInfo>>
SimDisk::signingOf(const std::filesystem::path& path) const {
    std::lock_guard guard(lock_);
    const auto it = items_.find(normal(path));
    // The outer nullopt means no item, or an item without bundle info; the inner optional is the
    // signing info, which can itself be empty.
    if (it == items_.end() || !it->second.info) {
        return std::nullopt;
    }
    return it->second.signing;
}

std::optional<std::optional<std::string>> SimDisk::checkOf(const std::filesystem::path& path) {
    std::lock_guard guard(lock_);
    const auto it = items_.find(normal(path));
    if (it == items_.end() || !it->second.info) {
        return std::nullopt;
    }
    // An injected failure wins over the item's own state; an empty inner optional means the check
    // passed.
    if (auto refused = failure(DiskOperation::check, it->first)) {
        return std::optional<std::string>(*refused);
    }
    if (!it->second.signing) {
        return std::optional<std::string>(path.string() + ": the code's signature cannot be read");
    }
    if (!it->second.meetsRequirements) {
        return std::optional<std::string>(path.string() + ": the code does not satisfy the requirement");
    }
    return std::optional<std::string>();
}

bool SimDisk::hasApplicationsFolder() {
    std::lock_guard guard(lock_);
    return hasApplicationsFolder_;
}

std::filesystem::path SimDisk::resolved(const std::filesystem::path& path) {
    return normal(path);
}

system::FolderResult SimDisk::makeUniqueFolder(const std::string& pathTemplate) {
    std::lock_guard guard(lock_);
    const auto parent = normal(std::filesystem::path(pathTemplate).parent_path());
    // The template must end with the six-character marker.
    if (!pathTemplate.ends_with(uniqueMarker)) {
        return {std::nullopt, pathTemplate + ": Invalid argument"};
    }
    if (auto refused = failure(DiskOperation::makeFolder, parent)) {
        return {std::nullopt, *refused};
    }
    if (!has(parent)) {
        return {std::nullopt, pathTemplate + ": No such file or directory"};
    }
    const std::string stem = pathTemplate.substr(0, pathTemplate.size() - uniqueMarker.size());
    for (;;) {
        char unique[16];
        // The marker becomes s plus five digits from a wrapping counter, skipping names that are
        // taken. Example: "/tmp/dXXXXXX" with nextUnique_ 7 gives "/tmp/ds00007".
        std::snprintf(unique, sizeof unique, "s%05d", nextUnique_++ % 100000);
        const std::filesystem::path folder = stem + unique;
        if (!has(folder)) {
            items_[folder] = DiskItem{};
            return {folder, std::nullopt};
        }
    }
}

bool SimDisk::exists(const std::filesystem::path& path) {
    std::lock_guard guard(lock_);
    return has(normal(path));
}

std::optional<std::string> SimDisk::move(const std::filesystem::path& fromPath,
                                         const std::filesystem::path& toPath) {
    std::lock_guard guard(lock_);
    const auto from = normal(fromPath);
    const auto to = normal(toPath);
    // The injected failure is looked up by the destination, not by the source.
    if (auto refused = failure(DiskOperation::move, to)) {
        return refused;
    }
    if (!has(from)) {
        return from.string() + ": No such file or directory";
    }
    if (has(to)) {
        return to.string() + ": File exists";
    }
    // A destination directly under the root needs no existing parent.
    if (to.parent_path() != to.root_path() && !has(to.parent_path())) {
        return to.parent_path().string() + ": No such file or directory";
    }
    copyTree(from, to);
    removeTree(from);
    return std::nullopt;
}

void SimDisk::remove(const std::filesystem::path& path) {
    std::lock_guard guard(lock_);
    removeTree(normal(path));
}

system::TrashResult SimDisk::trash(const std::filesystem::path& path) {
    std::lock_guard guard(lock_);
    const auto item = normal(path);
    if (auto refused = failure(DiskOperation::trash, item)) {
        return {std::nullopt, refused};
    }
    if (!has(item)) {
        return {std::nullopt, item.string() + ": no such item"};
    }
    const std::filesystem::path folder = trashFolder;
    // try_emplace adds the trash folder only when it is missing and leaves an existing entry
    // untouched.
    items_.try_emplace(folder);
    for (int n = 1;; ++n) {
        // Clashing names get a counter suffix: a second "a.app" becomes "a.app 2", then "a.app 3".
        const auto name = item.filename().string() + (n == 1 ? "" : " " + std::to_string(n));
        if (!has(folder / name)) {
            copyTree(item, folder / name);
            removeTree(item);
            return {folder / name, std::nullopt};
        }
    }
}

std::optional<cf::Dictionary> SimDisk::bundleInfo(const std::filesystem::path& bundle) {
    std::lock_guard guard(lock_);
    const auto it = items_.find(normal(bundle));
    return it == items_.end() ? std::nullopt : it->second.info;
}

bool SimDisk::has(const std::filesystem::path& path) const {
    if (items_.count(path)) {
        return true;
    }
    // A folder that holds items exists even when the test did not put it.
    const auto next = items_.upper_bound(path);
    // The first key after path is its first descendant when it has any, so checking that one key
    // decides whether the folder is implied.
    return next != items_.end() && isAtOrBelow(next->first, path);
}

std::optional<std::string> SimDisk::failure(DiskOperation operation, const std::filesystem::path& path) {
    const auto it = failures_.find({operation, path});
    if (it == failures_.end()) {
        return std::nullopt;
    }
    auto error = it->second.error;
    if (it->second.once) {
        // A one-shot failure is used up by the first operation that hits it.
        failures_.erase(it);
    }
    return error;
}

std::vector<std::filesystem::path> SimDisk::under(const std::filesystem::path& path) const {
    std::vector<std::filesystem::path> found;
    for (auto it = items_.lower_bound(path); it != items_.end(); ++it) {
        // Paths order component by component, so what lies below a path follows it without a gap.
        if (!isAtOrBelow(it->first, path)) {
            break;
        }
        found.push_back(it->first);
    }
    return found;
}

void SimDisk::copyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The destination subtree is cleared first so no stale items remain under it.
    removeTree(to);
    for (const auto& path : under(from)) {
        const auto rest = path.native().substr(from.native().size());
        // Each key keeps its suffix after from and gets to as its prefix: copying "/x" to "/y"
        // maps "/x/a" to "/y/a".
        items_[std::filesystem::path(to.native() + rest)] = items_.at(path);
    }
}

void SimDisk::removeTree(const std::filesystem::path& path) {
    // under collects all keys before any is erased, so the erasing does not disturb the walk.
    for (const auto& found : under(path)) {
        items_.erase(found);
    }
}

} // namespace platform::sim
