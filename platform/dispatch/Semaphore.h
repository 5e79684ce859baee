#pragma once

#include "platform/dispatch/DispatchTypes.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace platform::dispatch {

// A counting semaphore, as used to wait for a thread to have started. wait() blocks for real (the signal
// comes from another real thread). wait(timeout) measures the timeout on the scheduler's clock: on virtual
// time it first lets every thread's run loop go idle, then, if the count is still zero, sleeps `timeout`
// virtually and tries once more, so the result never depends on real timing.
class Semaphore {
public:
    explicit Semaphore(int initial = 0) : count_(initial) {}

    void signal();
    void wait();
    // True when the semaphore was taken before the timeout.
    bool wait(Nanos timeout);
    bool tryWait();

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::shared_ptr<void> enterWait();
    void leaveWait(const std::shared_ptr<void>& token);

    int count_;
    // Block tokens of waiting threads (see detail::block in platform/dispatch/RunLoop.h), oldest first.
    std::deque<std::shared_ptr<void>> waiters_;
};

} // namespace platform::dispatch
