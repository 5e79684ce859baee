#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::guardian {

// "guardian.log" in the data folder.
std::filesystem::path logURL();

// A log larger than this is deleted at start; the next line starts a new one.
inline constexpr std::uintmax_t logLimitBytes = 1'000'000;
void trimLogAtStart();

// "2026-12-16 08:55:12 +0000 [guardian 4242] text\n", the text escaped so a line never breaks.
std::string logLine(std::string_view text, std::chrono::system_clock::time_point now, int ownPid);

// Writes one line to standard error and appends it to the log, opening and closing the file each time.
// Every failure is ignored.
void guardianLog(std::string_view text);

} // namespace corvane::guardian
