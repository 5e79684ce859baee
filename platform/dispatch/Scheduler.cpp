#include "platform/dispatch/Scheduler.h"

#include "platform/dispatch/RealScheduler.h"

#include <atomic>
#include <mutex>

namespace platform {

namespace {
std::mutex installLock;
// The installed scheduler for the common read, which must stay cheap (clock reads in polling loops).
std::atomic<Scheduler*> fastPath{nullptr};
std::shared_ptr<Scheduler>& installed() {
    static std::shared_ptr<Scheduler> current;
    return current;
}
} // namespace

Scheduler::TimedToken Scheduler::newToken() {
    static std::atomic<TimedToken> next{1};
    return next.fetch_add(1);
}

void Scheduler::setMainIdleHook(std::function<void()> hook) {
    mainIdleHook_ = std::move(hook);
}

bool Scheduler::mainQueueIdle() {
    if (!mainIdleHook_) {
        return false;
    }
    // A copy: the hook may replace itself.
    auto hook = mainIdleHook_;
    hook();
    return true;
}

void installScheduler(std::shared_ptr<Scheduler> scheduler) {
    std::shared_ptr<Scheduler> previous;
    {
        std::lock_guard lock(installLock);
        previous = std::move(installed());
        installed() = std::move(scheduler);
        fastPath.store(installed().get(), std::memory_order_release);
    }
    // The previous one is released outside the lock: its destructor may join threads that still call in.
}

std::shared_ptr<Scheduler> schedulerPtr() {
    std::lock_guard lock(installLock);
    if (!installed()) {
        installed() = std::make_shared<RealScheduler>();
        fastPath.store(installed().get(), std::memory_order_release);
    }
    return installed();
}

Scheduler& scheduler() {
    // Held by the installed pointer; a test replaces the scheduler only between its own calls.
    if (auto* current = fastPath.load(std::memory_order_acquire)) {
        return *current;
    }
    return *schedulerPtr();
}

} // namespace platform
