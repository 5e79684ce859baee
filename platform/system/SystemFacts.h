#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Facts about the system and about where the application runs from.
namespace platform::system {

// The operating system's version as one line, for problem reports ("Version 14.5 (Build 23F79)"; on
// Linux the kernel's release and the distribution's name).
std::string osVersionString();

// The folder the system writes crash reports into: $HOME/Library/Logs/DiagnosticReports.
std::optional<std::filesystem::path> crashReportsFolder();

// Whether the volume mounted at `volume` is a disk image. Linux mounts no disk images for applications.
bool isDiskImage(const std::filesystem::path& volume);
// The location a translocated bundle was started from; the path itself when it was not translocated
// (Linux never translocates).
std::filesystem::path untranslocatedPath(const std::filesystem::path& bundle);

namespace host {
// The Linux answers behind the functions above: the kernel's release and the distribution's name from
// uname and /etc/os-release; $HOME's crash report folder.
std::string osVersionString();
std::optional<std::filesystem::path> crashReportsFolder();
} // namespace host

} // namespace platform::system
