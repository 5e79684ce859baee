#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::core {

// The application's one text log, "Corvane.log" in the log folder, and the helpers with which callers
// build its messages. Static operations only: the one cached file handle lives inside. `write` is for the
// main thread; every other operation is pure and may run anywhere.
struct EventLog {
    EventLog() = delete;

    // A write that leaves the file larger than this moves it to the one older generation.
    static constexpr std::uint64_t maxBytes = 2'000'000;

    // $HOME/Library/Logs/Corvane
    static std::filesystem::path directory();
    // "Corvane.log", or "Corvane-debug.log" when full.
    static std::filesystem::path file(bool full);
    // The older generation: "Corvane.1.log", "Corvane-debug.1.log".
    static std::filesystem::path olderFile(bool full);

    // Appends "time category message" as one line. The message is escaped, and its quoted titles are
    // masked unless full; a full line also goes to the system log. Never fails towards the caller.
    static void write(std::string_view category, std::string_view message, bool full);

    // A window title quoted for a message: its first 30 characters without quote marks, inside ‹ and ›.
    static std::string title(std::string_view title);
    // Every quoted title replaced by "‹제목›".
    static std::string masked(std::string_view text);
    // A coordinate or size as whole-number text, truncated towards zero; "?" when not finite or 1e15 or
    // more in magnitude (which also keeps the conversion to an integer defined).
    static std::string int_(double value);
    // Control and format characters written as escapes: "\t", "\n", "\r", otherwise "\u{HEX}".
    static std::string escaped(std::string_view text);

    // Line times are the platform's wall clock shown in the user's current time zone, unless a zone is
    // pinned here (an IANA name such as "Asia/Seoul"; none returns to the user's). Gives the one before.
    static std::optional<std::string> setTimeZone(std::optional<std::string> zone);

    // Closes and forgets the cached handle; the next write opens the file afresh.
    static void closeFile();
};

// A window title with invisible line-breaking and direction-changing characters replaced by spaces;
// nothing is removed, so the title keeps its length in scalars.
std::string plainTitle(std::string_view title);

} // namespace corvane::core
