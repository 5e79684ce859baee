/*
 * Sends each log line to one replaceable sink kept in a mutex-guarded static; with none set, lines
 * go to syslog at notice level and to standard error.
 */
#include "platform/system/SystemLog.h"

#include <syslog.h>

#include <iostream>
#include <mutex>

namespace platform::system {

namespace {
std::mutex sinkLock;
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

void defaultSink(std::string_view line) {
    const std::string text(line);
    ::syslog(LOG_NOTICE, "%s", text.c_str());
    std::cerr << text << '\n';
}
} // namespace

void log(std::string_view line) {
    // The sink is copied under the lock and called after it is released, so a sink may itself call
    // setLogSink without deadlock.
    LogSink sink;
    {
        std::lock_guard lock(sinkLock);
        sink = currentSink();
    }
    if (sink) {
        sink(line);
    } else {
        defaultSink(line);
    }
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(sinkLock);
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace platform::system
