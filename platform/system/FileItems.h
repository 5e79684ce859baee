#pragma once

#include "platform/cf/Value.h"
#include "platform/system/Trash.h"

#include <filesystem>
#include <optional>
#include <string>

// Items of the file system as the move to the Applications folder handles them: a unique folder made from
// a template, items moved, removed and put into the Trash, and the information keys of a bundle at a path.
// The installed backend answers: this machine's own files, or the simulated desktop's disk.
namespace platform::system {

// Exactly one is set: the folder made, or why it could not be made.
struct FolderResult {
    std::optional<std::filesystem::path> folder;
    std::optional<std::string> error;
};

class FileItems {
public:
    virtual ~FileItems() = default;

    // Whether the system has an Applications folder that applications are moved into. Linux has none, so a
    // move is never offered there.
    virtual bool hasApplicationsFolder() = 0;
    // The path with every symbolic link resolved (as far as it exists).
    virtual std::filesystem::path resolved(const std::filesystem::path& path) = 0;
    // Makes a folder from a path whose name ends in "XXXXXX", the six X replaced to make it unique.
    virtual FolderResult makeUniqueFolder(const std::string& pathTemplate) = 0;
    // Whether anything is at the path (a link counts as itself).
    virtual bool exists(const std::filesystem::path& path) = 0;
    // Moves the item; fails rather than replace something at `to`. Answers why it failed.
    virtual std::optional<std::string> move(const std::filesystem::path& from,
                                            const std::filesystem::path& to) = 0;
    // Removes the item with everything in it; errors are ignored.
    virtual void remove(const std::filesystem::path& path) = 0;
    virtual TrashResult trash(const std::filesystem::path& path) = 0;
    // The information keys of the bundle at the path; none when it is no bundle.
    virtual std::optional<cf::Dictionary> bundleInfo(const std::filesystem::path& bundle) = 0;
};

// The installed backend's.
FileItems& fileItems();

// This machine's own files.
class HostFileItems : public FileItems {
public:
    bool hasApplicationsFolder() override { return false; }
    std::filesystem::path resolved(const std::filesystem::path& path) override;
    FolderResult makeUniqueFolder(const std::string& pathTemplate) override;
    bool exists(const std::filesystem::path& path) override;
    std::optional<std::string> move(const std::filesystem::path& from,
                                    const std::filesystem::path& to) override;
    void remove(const std::filesystem::path& path) override;
    TrashResult trash(const std::filesystem::path& path) override;
    std::optional<cf::Dictionary> bundleInfo(const std::filesystem::path& bundle) override;
};

} // namespace platform::system
