#pragma once

#include "platform/system/FileItems.h"
#include "platform/system/Process.h"
#include "platform/system/Signing.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The simulated desktop's disk, as far as a move of the application touches it: folders and application
// bundles by path (a bundle's insides are not modelled), the Trash, and the system tools that copy a bundle
// ("/usr/bin/ditto SOURCE TARGET") and take the quarantine mark off it ("/usr/bin/xattr -r -d
// com.apple.quarantine PATH"). A test lays out the disk, makes single operations fail and reads the result.
namespace platform::sim {

struct DiskItem {
    // A bundle's information keys ("CFBundleIdentifier", "CFBundleVersion"); none for a plain folder.
    std::optional<cf::Dictionary> info;
    // Downloaded and not yet cleared: the quarantine mark.
    bool quarantined = false;
    // The signature of a bundle; default: readable, without a team.
    std::optional<signing::SigningInfo> signing = signing::SigningInfo{};
    // Whether it passes requirement checks.
    bool meetsRequirements = false;
};

enum class DiskOperation {
    makeFolder, // making a unique folder inside the path
    move,       // moving an item to the path
    trash,      // putting the item at the path into the Trash
    check,      // checking the code at the path against a requirement
};

class SimDisk : public system::FileItems {
public:
    // The folder that trashed items go to.
    static constexpr const char* trashFolder = "/Users/me/.Trash";

    // Puts an item at the path, replacing what was there (and what it held).
    void put(const std::filesystem::path& path, DiskItem item = {});
    std::optional<DiskItem> item(const std::filesystem::path& path) const;
    // Every item at or below the path, in path order.
    std::vector<std::filesystem::path> itemsUnder(const std::filesystem::path& path) const;
    // The operation on that path fails with this text: at every try until cleared with none, or only at the
    // next one.
    void failAt(DiskOperation operation, const std::filesystem::path& path, std::optional<std::string> error,
                bool once = false);
    void setHasApplicationsFolder(bool has);

    // Runs a system tool that the desktop's program list let start and end with success; answers the
    // status it ends with instead (1 when it cannot do its work), or none when it is no tool of the disk.
    std::optional<system::ExitStatus> runTool(const system::LaunchSpec& spec);
    // The signature of a bundle on the disk and its check; none when no bundle is at the path.
    std::optional<std::optional<signing::SigningInfo>> signingOf(const std::filesystem::path& path) const;
    std::optional<std::optional<std::string>> checkOf(const std::filesystem::path& path);

    // FileItems.
    bool hasApplicationsFolder() override;
    std::filesystem::path resolved(const std::filesystem::path& path) override;
    system::FolderResult makeUniqueFolder(const std::string& pathTemplate) override;
    bool exists(const std::filesystem::path& path) override;
    std::optional<std::string> move(const std::filesystem::path& from,
                                    const std::filesystem::path& to) override;
    void remove(const std::filesystem::path& path) override;
    system::TrashResult trash(const std::filesystem::path& path) override;
    std::optional<cf::Dictionary> bundleInfo(const std::filesystem::path& bundle) override;

private:
    // With lock_ held.
    bool has(const std::filesystem::path& path) const;
    std::optional<std::string> failure(DiskOperation operation, const std::filesystem::path& path);
    std::vector<std::filesystem::path> under(const std::filesystem::path& path) const;
    void copyTree(const std::filesystem::path& from, const std::filesystem::path& to);
    void removeTree(const std::filesystem::path& path);

    mutable std::mutex lock_;
    std::map<std::filesystem::path, DiskItem> items_;
    struct Failure {
        std::string error;
        bool once = false;
    };
    std::map<std::pair<DiskOperation, std::filesystem::path>, Failure> failures_;
    bool hasApplicationsFolder_ = true;
    int nextUnique_ = 1;
};

} // namespace platform::sim
