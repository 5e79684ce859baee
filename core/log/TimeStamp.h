#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// The one formatter of the logs' time stamps, on ICU.
namespace corvane::core {

inline constexpr std::string_view utcZone = "UTC";

// The moment written with an ICU date pattern ("yyyy-MM-dd HH:mm:ss.SSS") in the root locale, in `zone` (a
// zone identifier such as "Asia/Seoul" or utcZone) or the system's zone when none. When ICU cannot build the
// formatter the pattern's shape comes back in zeros, so a log line keeps its form and loses only the time.
std::string formatTime(std::chrono::system_clock::time_point at, std::string_view pattern,
                       const std::optional<std::string>& zone = std::nullopt);

// The same text as formatTime(at, secondsPattern + ".SSS", zone) for a pattern of whole seconds, for a
// writer of many lines a second: ICU writes the whole second once per second, pattern and zone, and the
// milliseconds are added by hand. Zone offsets are whole seconds, so the milliseconds never move a field.
std::string formatTimeWithMillis(std::chrono::system_clock::time_point at, std::string_view secondsPattern,
                                 const std::optional<std::string>& zone = std::nullopt);

} // namespace corvane::core
