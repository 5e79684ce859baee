/*
 * Writes the guardian's log lines, each stamped in UTC with its own process id, to standard error
 * and to a file in the data folder that is trimmed once at start.
 */
#include "CorvaneGuardian/GuardianLog.h"

#include "core/log/EventLog.h"
#include "core/log/TimeStamp.h"
#include "core/store/AppendHandle.h"
#include "core/store/SavedState.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

#include <iostream>

namespace corvane::guardian {

namespace {
// UTC with the offset written out, such as 2026-06-16 08:55:12 +0000.
constexpr std::string_view stampPattern = "yyyy-MM-dd HH:mm:ss '+0000'";
} // namespace

std::filesystem::path logURL() {
    return core::SavedState::directory() / "guardian.log";
}

void trimLogAtStart() {
    std::error_code error;
    // A missing file sets the error and is left alone. Only a file over the limit is removed, and
    // a failed removal is ignored.
    const auto size = std::filesystem::file_size(logURL(), error);
    if (!error && size > logLimitBytes) {
        std::filesystem::remove(logURL(), error);
    }
}

std::string logLine(std::string_view text, std::chrono::system_clock::time_point now, int ownPid) {
    return core::formatTime(now, stampPattern, std::string(core::utcZone)) + " [guardian " +
           std::to_string(ownPid) + "] " + core::EventLog::escaped(text) + "\n";
}

void guardianLog(std::string_view text) {
    const std::string line =
        logLine(text, platform::dispatch::wallNow(), platform::workspace::currentApplication().pid);
    std::cerr << line << std::flush;
    // When the file cannot be opened, the line has still reached standard error.
    if (auto handle = core::appendHandle(logURL())) {
        handle->write(line);
        handle->close();
    }
}

} // namespace corvane::guardian
