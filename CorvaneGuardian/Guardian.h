#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace corvane::guardian {

using Log = std::function<void(std::string_view)>;

inline constexpr std::chrono::seconds retryInterval{2};
// 1800 passes two seconds apart: an hour or more of looking for windows on other Spaces.
inline constexpr int maxAttempts = 1800;

// How the restore ended: the closing line, and whether the enhanced interface must be switched back on.
struct RestoreEnd {
    std::string message;
    bool unquiet = true;
};

// The restore passes after the application `pid` ended: puts the windows of the state file back, writes
// back what is left, retries every two seconds, and stops as soon as a new application owns the file.
// Blocks the calling (main) thread throughout, sleeping through the platform's clock.
RestoreEnd restorePasses(std::int32_t pid, const Log& log);

// restorePasses, then the closing line and the switch back of the enhanced interface.
void restoreAfterExit(std::int32_t pid, const Log& log);

// The whole program after the backend and scheduler are installed: parses the command line, waits for the
// application's end and restores. Returns the exit status.
int runGuardian(int argc, const char* const* argv);

} // namespace corvane::guardian
