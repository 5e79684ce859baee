#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::core {

// The log of tab switches that took noticeably long, "slow-switch.log" in the data folder. Static
// operations without state; the file keeps under its cap by dropping its older half.
struct SlowLog {
    SlowLog() = delete;

    // A switch is logged when its total time is above this (exactly 150 ms is not).
    static constexpr double thresholdMs = 150;
    static constexpr std::int64_t maxBytes = 200'000;

    // $HOME/Library/Application Support/Corvane/slow-switch.log
    static std::filesystem::path file();

    // Whether a switch of this total time belongs in the log; a time that is not a number does not.
    static bool isSlow(double totalMs);

    // One line without its line feed. The wait is present only for switches started by a key. The bundle
    // identifiers are escaped; the steps text is the caller's, unchanged.
    static std::string line(std::chrono::system_clock::time_point at, double totalMs, double stepsMs,
                            std::optional<double> waitMs, std::string_view from, std::string_view to,
                            std::int64_t tabs, std::int64_t relayouts, std::string_view steps);

    // Appends the line and a line feed; when the file then holds more than maxBytes, keeps only its
    // newer lines within maxBytes / 2. A negative cap counts as 0. Never fails towards the caller.
    static void append(std::string_view line, const std::filesystem::path& to, std::int64_t maxBytes);

    // What trimming keeps of a file's bytes: the last maxBytes / 2 of them, from just after their first
    // line feed when they hold one.
    static std::string trimmed(std::string_view bytes, std::int64_t maxBytes);
};

} // namespace corvane::core
