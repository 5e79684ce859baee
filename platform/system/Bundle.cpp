/*
 * Builds bundle descriptions from an install prefix. bundleAt reads the JSON information file
 * under share/corvane, capped at infoLimit bytes, into a dictionary of its plain top-level values.
 * bundleOfExecutable uses it when the program sits in a folder named "bin", and otherwise falls
 * back to a non-application bundle rooted at the program's folder.
 */
#include "platform/system/Bundle.h"

#include "platform/Backend.h"

#include "platform/system/SafeFile.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace platform::bundle {

namespace {
constexpr std::size_t infoLimit = 256 * 1024;

std::filesystem::path resourcesOf(const std::filesystem::path& root) {
    return root / "share" / "corvane";
}

// Only the plain values of the top level: the keys a bundle's information dictionary is read for.
cf::Dictionary infoFromJson(const nlohmann::json& json) {
    cf::Dictionary info;
    // Arrays, objects, null and non-integer numbers are dropped.
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) {
            info.emplace(key, value.get<std::string>());
        } else if (value.is_boolean()) {
            info.emplace(key, value.get<bool>());
        } else if (value.is_number_integer()) {
            info.emplace(key, value.get<std::int64_t>());
        }
    }
    return info;
}
} // namespace

std::optional<std::string> Bundle::infoString(std::string_view key) const {
    const auto it = info.find(key);
    return it == info.end() ? std::nullopt : it->second.asString();
}

std::optional<std::filesystem::path> Bundle::resource(std::string_view name) const {
    // Empty names, dot names and names holding a separator are refused, so the lookup stays
    // directly inside resourcesFolder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    const auto file = resourcesFolder / std::string(name);
    struct stat info {};
    // lstat does not follow links, so a symbolic link is refused even when it points at a regular
    // file.
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return file;
}

std::optional<Bundle> bundleAt(const std::filesystem::path& root) {
    const auto content = system::readRegularFile(resourcesOf(root) / "Info.json", infoLimit);
    if (!content.bytes) {
        return std::nullopt;
    }
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // gives no bundle; a top-level array is refused the same way.
    const auto json = nlohmann::json::parse(*content.bytes, nullptr, /*allow_exceptions*/ false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    return Bundle{.path = root,
                  .executableFolder = root / "bin",
                  .resourcesFolder = resourcesOf(root),
                  .isApplication = true,
                  .info = infoFromJson(json)};
}

Bundle bundleOfExecutable(const std::filesystem::path& executable) {
    const auto folder = executable.parent_path();
    if (folder.filename() == "bin") {
        if (auto bundle = bundleAt(folder.parent_path())) {
            // Keeps the folder the program was actually found in.
            bundle->executableFolder = folder;
            return *bundle;
        }
    }
    // Outside a bundle, all three folders are the program's folder, isApplication stays false and
    // info is empty.
    return Bundle{.path = folder, .executableFolder = folder, .resourcesFolder = folder};
}

std::optional<std::filesystem::path> runningExecutable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return std::nullopt;
    }
    return path;
}

} // namespace platform::bundle

namespace platform::bundle {

Bundle mainBundle() {
    return systemBackend().sysMainBundle();
}

} // namespace platform::bundle
