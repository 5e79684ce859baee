#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Crash reports of the application and its watchdog in the system's crash report folder.
namespace corvane::core {

// Whether a file name is a crash report of Corvane or CorvaneGuardian ("Corvane-….ips", "….crash").
bool isOwnCrashReport(std::string_view fileName);

// The newest of this system's crash reports in the folder modified after the cut-off (equal times: the one
// listed first); none without a cut-off, in an unreadable folder, or when none qualifies.
std::optional<std::filesystem::path> newestCrashReport(std::optional<std::filesystem::file_time_type> after,
                                                       const std::filesystem::path& folder);

// The exception, the processor and the faulting thread's first frames of a crash report's text; none when
// the text is not a report of the expected form.
std::optional<std::string> crashSummary(std::string_view text);

// Frames of the faulting thread a summary shows.
inline constexpr std::size_t crashSummaryFrames = 20;

} // namespace corvane::core
