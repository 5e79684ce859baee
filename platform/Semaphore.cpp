/*
 * A counting semaphore built on a mutex and a condition variable. Each blocking wait marks the
 * calling thread idle, so a virtual-time scheduler is not held back by it. On virtual time the
 * timed wait first lets the other threads settle, then advances the clock by the timeout instead
 * of blocking on the condition.
 */
#include "platform/Semaphore.h"

#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

namespace platform::dispatch {

void Semaphore::signal() {
    {
        std::lock_guard lock(lock_);
        ++count_;
    }
    // The notify comes after the lock is released, so the woken waiter can take the lock at once.
    // One waiter is enough because only one count was added.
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

void Semaphore::wait() {
    if (tryWait()) {
        return;
    }
    // A thread blocked here waits for someone else; it must not hold the virtual-time harness back.
    detail::markThreadIdle(true);
    {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [&] { return count_ > 0; });
        --count_;
    }
    detail::markThreadIdle(false);
}

bool Semaphore::wait(Nanos timeout) {
    if (tryWait()) {
        return true;
    }
    auto& clock = scheduler();
    if (clock.isVirtual()) {
        detail::markThreadIdle(true);
        detail::waitForThreadsIdle();
        detail::markThreadIdle(false);
        if (tryWait()) {
            return true;
        }
        clock.sleep(timeout);
        return tryWait();
    }
    detail::markThreadIdle(true);
    bool taken = false;
    {
        std::unique_lock lock(lock_);
        if (changed_.wait_for(lock, timeout, [&] { return count_ > 0; })) {
            --count_;
            taken = true;
        }
    }
    detail::markThreadIdle(false);
    return taken;
}

} // namespace platform::dispatch
