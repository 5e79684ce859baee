#pragma once

// Shared by the tests of the stored files: a captured system log, a fixed "now" and the fixture folder.

#include "platform/system/SystemLog.h"
#include "support/TempHome.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::test {

// Collects the system log's lines while it lives.
class LogCapture {
public:
    LogCapture() {
        previous_ = platform::system::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { platform::system::setLogSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

private:
    platform::system::LogSink previous_;
};

inline constexpr std::int64_t fixedNowSeconds = 1700000000;
inline const std::chrono::system_clock::time_point fixedNow{std::chrono::seconds(fixedNowSeconds)};

std::filesystem::path fixture(const std::string& name);

inline std::string fixtureText(const std::string& name) {
    auto text = readFile(fixture(name));
    if (!text) {
        throw std::runtime_error("missing fixture " + name);
    }
    return *text;
}

} // namespace corvane::test
