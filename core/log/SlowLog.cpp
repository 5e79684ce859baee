/*
 * Builds and stores lines about slow tab switches. SlowLog::line assembles one line from the time,
 * the durations, the escaped bundle identifiers and the caller's steps text. SlowLog::append opens
 * the file on every call, writes the line, and only when the file has then passed its cap rereads
 * it and rewrites just what trimmed keeps. No handle or other state outlives a call.
 */
#include "core/log/SlowLog.h"

#include "core/log/DataSuffix.h"
#include "core/log/EventLog.h"
#include "core/log/TimeStamp.h"
#include "core/store/AppendHandle.h"
#include "core/store/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

namespace corvane::core {

namespace {

// ISO 8601 internet time in UTC without fractional seconds, such as 2026-03-01T12:34:56Z.
constexpr std::string_view internetTimePattern = "yyyy-MM-dd'T'HH:mm:ss'Z'";

// "%.0f" rounds to the nearest whole number, so 150.6 is written as "151".
std::string wholeMs(double ms) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", ms);
    return text;
}

} // namespace

std::filesystem::path SlowLog::file() {
    return paths::dataFolder() / "slow-switch.log";
}

bool SlowLog::isSlow(double totalMs) {
    // A NaN compares false here, so it is never slow.
    return totalMs > thresholdMs;
}

std::string SlowLog::line(std::chrono::system_clock::time_point at, double totalMs, double stepsMs,
                          std::optional<double> waitMs, std::string_view from, std::string_view to,
                          std::int64_t tabs, std::int64_t relayouts, std::string_view steps) {
    // Added only when a wait was measured; otherwise the parentheses close right after the
    // relayout count.
    const std::string wait = waitMs ? ", 키 뒤 대기 " + wholeMs(*waitMs) + "ms" : "";
    return formatTime(at, internetTimePattern, std::string(utcZone)) + " 전환 " + wholeMs(totalMs) +
           "ms (단계 " + wholeMs(stepsMs) + "ms, 다시 배치 " + std::to_string(relayouts) + "번" + wait +
           ") " + EventLog::escaped(from) + " → " + EventLog::escaped(to) + " 탭 " + std::to_string(tabs) +
           ": " + std::string(steps);
}

std::string SlowLog::trimmed(std::string_view bytes, std::int64_t maxBytes) {
    // With maxBytes 200000 the last 100000 bytes are kept, then everything up to and including
    // their first line feed goes, so the file never starts with a cut line.
    std::string kept = dataSuffix(std::max<std::int64_t>(maxBytes, 0) / 2, bytes);
    if (const auto lineFeed = kept.find('\n'); lineFeed != std::string::npos) {
        kept.erase(0, lineFeed + 1);
    }
    return kept;
}

void SlowLog::append(std::string_view line, const std::filesystem::path& to, std::int64_t maxBytes) {
    // Comparing a file size with a negative cap would wrap it to a huge one; treat it as 0.
    const auto cap = static_cast<std::uint64_t>(std::max<std::int64_t>(maxBytes, 0));
    std::error_code ignored;
    std::filesystem::create_directories(to.parent_path(), ignored);
    auto handle = appendHandle(to);
    if (!handle) {
        return;
    }
    std::string bytes(line);
    bytes += '\n';
    // The new line is written before the size check, so a trim that follows keeps it among the
    // newest bytes.
    if (!handle->write(bytes)) {
        return;
    }
    const auto size = handle->offset();
    if (!size || *size <= cap) {
        return;
    }
    if (!handle->seekToStart()) {
        return;
    }
    const auto whole = handle->readToEnd();
    if (!whole) {
        return;
    }
    const std::string kept = trimmed(*whole, maxBytes);
    // The whole file is read back before it is emptied; when the read fails, nothing is truncated
    // and the file stays over its cap until a later append.
    handle->truncate(0);
    handle->write(kept);
}

} // namespace corvane::core
