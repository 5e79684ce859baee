#pragma once

#include "platform/dispatch/DispatchTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class Scheduler;
}

namespace platform::dispatch {

// A cancellable unit of work. Submit it with async/asyncAfter (platform/dispatch/Dispatch.h); once cancelled
// it does nothing when its turn comes, and its pending delayed submissions are withdrawn. Cancelling from
// inside the running work stops nothing already running. Thread-safe.
class WorkItem : public std::enable_shared_from_this<WorkItem> {
public:
    static std::shared_ptr<WorkItem> make(Task task);

    // Runs the task now on the calling thread unless cancelled.
    void perform();
    // Cancels: the task is dropped (releasing what it captured) and will not run.
    void cancel();
    bool isCancelled() const;

    // Internal: remembers a pending delayed submission so that cancel() can withdraw it.
    void addPending(std::weak_ptr<Scheduler> scheduler, std::uint64_t token);

    explicit WorkItem(Task task) : task_(std::move(task)) {}

private:
    mutable std::mutex lock_;
    Task task_;
    bool cancelled_ = false;
    std::vector<std::pair<std::weak_ptr<Scheduler>, std::uint64_t>> pending_;
};

} // namespace platform::dispatch
