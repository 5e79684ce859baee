#pragma once

#include <functional>
#include <string>
#include <string_view>

// The system log: one line per call, such as "Corvane: 설정 저장 실패 …". The default sink writes to
// syslog and standard error; tests install a sink of their own to capture lines.
namespace platform::system {

void log(std::string_view line);

using LogSink = std::function<void(std::string_view)>;
// Replaces the sink; an empty function restores the default. Returns the previous sink.
LogSink setLogSink(LogSink sink);

} // namespace platform::system
