#include "CorvaneGuardian/GuardianLog.h"

#include "core/store/AppendHandle.h"
#include "core/log/EventLog.h"
#include "core/store/SavedState.h"
#include "platform/dispatch/Dispatch.h"

#include "platform/workspace/Workspace.h"
#include <ctime>
#include <iostream>

namespace corvane::guardian {

std::filesystem::path logURL() {
    return core::SavedState::directory() / "guardian.log";
}

void trimLogAtStart() {
    std::error_code error;
    const auto size = std::filesystem::file_size(logURL(), error);
    if (!error && size > logLimitBytes) {
        std::filesystem::remove(logURL(), error);
    }
}

std::string logLine(std::string_view text, std::chrono::system_clock::time_point now, int ownPid) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return std::string(stamp) + " [guardian " + std::to_string(ownPid) + "] " +
           core::EventLog::escaped(text) + "\n";
}

void guardianLog(std::string_view text) {
    const std::string line =
        logLine(text, platform::dispatch::wallNow(), platform::workspace::currentApplication().pid);
    std::cerr << line << std::flush;
    if (auto handle = core::appendHandle(logURL())) {
        handle->write(line);
        handle->close();
    }
}

} // namespace corvane::guardian
