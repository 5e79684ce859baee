#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The pure half of the move to the Applications folder: where a start calls for the offer, which volume
// to detach after the move, the script that relaunches the moved copy, and how two bundle versions compare.
namespace corvane::core {

inline constexpr std::string_view applicationsFolder = "/Applications";
inline constexpr std::string_view installedBundlePath = "/Applications/Corvane.app";
// The six X are replaced to make the staging folder unique.
inline constexpr std::string_view stagingFolderTemplate = "/Applications/.Corvane-XXXXXX";
inline constexpr std::string_view stagedBundleName = "Corvane.app";

// Whether a bundle whose path (links resolved) is `path` runs from a mounted volume or a translocated
// location, where the move is offered.
bool runsFromTemporaryPlace(std::string_view path);

// The volume of a bundle under "/Volumes/<name>/…": "/Volumes/<name>"; none elsewhere. Whether it is a disk
// image is the system's to say.
std::optional<std::string> volumeOfBundle(const std::filesystem::path& bundle);

// The script that waits until process `pid` has ended, opens its first argument and, when a second one is
// given, tries to detach that volume up to ten times, a second apart.
std::string relaunchScript(int pid);

// Whether bundle version `candidate` is newer than `than`: dot-separated parts compared in turn, as numbers
// where both are digits, else as text; a missing part counts as 0. An empty text is never newer.
bool isNewerVersion(std::string_view candidate, std::string_view than);

} // namespace corvane::core
