#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane::guardian {

inline constexpr std::string_view usageText = "쓰는 법: CorvaneGuardian <본체 pid>\n";
inline constexpr int wrongCommandLineStatus = 2;

// The watched application's process identifier from the command line (the program's path first): exactly
// one argument, a 32-bit signed decimal integer with an optional sign and nothing else, and above 0 —
// signalling 0 or a negative number would address a process group, never one application.
std::optional<std::int32_t> parseCommandLine(const std::vector<std::string_view>& arguments);

} // namespace corvane::guardian
