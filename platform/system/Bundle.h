#pragma once

#include "platform/cf/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Application bundles: the application's own, and others by their location.
//
// On Linux an install prefix stands in for the application bundle: the program in "<prefix>/bin", its
// information keys in "<prefix>/share/corvane/Info.json" (a JSON object of the keys the bundle's
// information dictionary would hold), its resources beside that file. The build tree is laid out the same
// way ("build/<preset>/bin", "build/<preset>/share/corvane"); a program found elsewhere (a test program)
// runs outside an application bundle.
namespace platform::bundle {

struct Bundle {
    // The bundle's folder (the install prefix), or the executable's folder outside a bundle.
    std::filesystem::path path;
    std::filesystem::path executableFolder;
    std::filesystem::path resourcesFolder;
    // Whether this is an application bundle (on Linux: its information file was found).
    bool isApplication = false;
    // The information dictionary ("CFBundleIdentifier", "CFBundleShortVersionString", "CFBundleVersion", …);
    // empty outside a bundle.
    cf::Dictionary info;

    // The value under `key` when it is text.
    std::optional<std::string> infoString(std::string_view key) const;
    std::optional<std::string> identifier() const { return infoString("CFBundleIdentifier"); }
    // The resource file of that name ("MenuBarTemplate.png") when a regular file of that name is there.
    std::optional<std::filesystem::path> resource(std::string_view name) const;
};

// The application's own bundle.
Bundle mainBundle();

// The bundle whose folder is `root`; none when no information file is there.
std::optional<Bundle> bundleAt(const std::filesystem::path& root);
// The bundle of the program at `executable`: its install prefix when that is a bundle, otherwise a plain
// folder that is no application bundle.
Bundle bundleOfExecutable(const std::filesystem::path& executable);
// The program this process runs.
std::optional<std::filesystem::path> runningExecutable();

} // namespace platform::bundle
