#include "core/log/DebugFlag.h"

#include <atomic>

namespace corvane::core {

namespace {
// One word holds both "set yet" and the value, so a reader never sees a half-made setting.
enum State : int { unset = 0, off = 1, on = 2 };
std::atomic<int> state{unset};
} // namespace

bool debugFlag() {
    return state.load(std::memory_order_acquire) == on;
}

bool setDebugFlag(bool value) {
    int expected = unset;
    return state.compare_exchange_strong(expected, value ? on : off, std::memory_order_acq_rel);
}

} // namespace corvane::core
