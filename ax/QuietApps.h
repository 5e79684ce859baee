#pragma once

#include "platform/ax/Accessibility.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

// The process-wide registry of applications whose enhanced user interface this process holds off while
// it writes window frames: off once for a burst of writes, back on one second after the burst.
namespace corvane::ax {

// How long after the last write of a burst the enhanced interface comes back on.
inline constexpr std::chrono::milliseconds quietReleaseDelay{1000};

struct QuietEntry {
    int count = 0; // writes that entered and have not left
    int token = 0; // grows with every write that enters
    friend bool operator==(const QuietEntry&, const QuietEntry&) = default;
};

// Runs `write` on a window of `pid` with the application's enhanced interface held off when it is on.
platform::ax::Error quietly(std::int32_t pid, const std::function<platform::ax::Error()>& write);
// Switches the enhanced interface back on when nothing entered since `token` was taken and nothing runs.
void quietRelease(std::int32_t pid, int token);
// Switches every held application back on and empties the registry.
void unquietAll();
// The registry's entry for `pid`, for diagnostics and tests.
std::optional<QuietEntry> quietEntry(std::int32_t pid);

} // namespace corvane::ax
