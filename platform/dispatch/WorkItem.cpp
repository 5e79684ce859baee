/*
 * Holds a task behind a lock so it can be run or withdrawn from any thread. Delayed submissions
 * register their scheduler token through `addPending`, and `cancel` sets the flag, drops the task
 * and cancels every recorded token on its scheduler if that scheduler still exists.
 */
#include "platform/dispatch/WorkItem.h"

#include "platform/dispatch/Scheduler.h"

namespace platform::dispatch {

std::shared_ptr<WorkItem> WorkItem::make(Task task) {
    return std::make_shared<WorkItem>(std::move(task));
}

void WorkItem::perform() {
    Task task;
    {
        std::lock_guard lock(lock_);
        if (cancelled_) {
            return;
        }
        // The task runs after the lock is released; `cancel` from inside the task would otherwise
        // deadlock on the non-recursive mutex.
        task = task_;
    }
    if (task) {
        task();
    }
}

void WorkItem::cancel() {
    std::vector<std::pair<std::weak_ptr<Scheduler>, std::uint64_t>> pending;
    Task dropped;
    {
        std::lock_guard lock(lock_);
        cancelled_ = true;
        pending.swap(pending_);
        dropped.swap(task_);
    }
    // Tokens are withdrawn after the lock is released, and the dropped task is destroyed at the
    // end of the function.
    for (auto& [weakScheduler, token] : pending) {
        if (auto backend = weakScheduler.lock()) {
            backend->cancelAt(token);
        }
    }
}

bool WorkItem::isCancelled() const {
    std::lock_guard lock(lock_);
    return cancelled_;
}

void WorkItem::addPending(std::weak_ptr<Scheduler> scheduler, std::uint64_t token) {
    std::lock_guard lock(lock_);
    pending_.emplace_back(std::move(scheduler), token);
}

} // namespace platform::dispatch
