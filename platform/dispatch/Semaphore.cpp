#include "platform/dispatch/Semaphore.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"

#include <algorithm>

namespace platform::dispatch {

void Semaphore::signal() {
    // Notified under the lock: a waiter may destroy the semaphore as soon as it has it.
    std::lock_guard lock(lock_);
    ++count_;
    if (!waiters_.empty()) {
        // The woken thread counts as busy from now on, before it even runs (virtual-time harness).
        detail::unblock(waiters_.front());
        waiters_.pop_front();
    }
    changed_.notify_one();
}

bool Semaphore::tryWait() {
    std::lock_guard lock(lock_);
    if (count_ > 0) {
        --count_;
        return true;
    }
    return false;
}

// Under lock_.
std::shared_ptr<void> Semaphore::enterWait() {
    auto token = detail::block();
    if (token) {
        waiters_.push_back(token);
    }
    return token;
}

// Under lock_.
void Semaphore::leaveWait(const std::shared_ptr<void>& token) {
    if (token) {
        waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), token), waiters_.end());
        detail::unblock(token);
    }
}

void Semaphore::wait() {
    std::unique_lock lock(lock_);
    if (count_ == 0) {
        // A thread blocked here waits for someone else; it must not hold the virtual-time harness back.
        auto token = enterWait();
        changed_.wait(lock, [&] { return count_ > 0; });
        leaveWait(token);
    }
    --count_;
}

bool Semaphore::wait(Nanos timeout) {
    if (tryWait()) {
        return true;
    }
    auto& clock = scheduler();
    if (clock.isVirtual()) {
        // Let every thread finish what it was doing, then, if nobody signalled, let the time pass.
        auto token = detail::block();
        detail::waitForThreadsIdle();
        detail::unblock(token);
        if (tryWait()) {
            return true;
        }
        clock.sleep(timeout);
        return tryWait();
    }
    std::unique_lock lock(lock_);
    auto token = enterWait();
    const bool taken = changed_.wait_for(lock, timeout, [&] { return count_ > 0; });
    leaveWait(token);
    if (taken) {
        --count_;
    }
    return taken;
}

} // namespace platform::dispatch
