/*
 * Free dispatch functions that build Queue values and forward each call to the installed
 * scheduler. Queue ids are fixed for main (0) and the global queues (1 plus the QoS index, so 1 to
 * 5), while serial queues take ids from a process-wide atomic counter starting at 100, so no two
 * kinds share an id. Delayed work takes two steps: the scheduler's timer fires at the deadline and
 * only then submits the task to its queue, just as async does.
 */
#include "platform/dispatch/Dispatch.h"

#include "platform/dispatch/Scheduler.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform::dispatch {

namespace {
// Above the global range 1 to 5 and main's 0, so a serial id never equals a main or global one.
constexpr std::uint64_t firstSerialId = 100;
std::atomic<std::uint64_t> nextSerialId{firstSerialId};

const char* qosLabel(QoS qos) {
    switch (qos) {
    case QoS::background:
        return "background";
    case QoS::utility:
        return "utility";
    case QoS::standard:
        return "default";
    case QoS::userInitiated:
        return "user-initiated";
    case QoS::userInteractive:
        return "user-interactive";
    }
    // Reached only for a value outside the enumerators.
    return "default";
}
} // namespace

Queue mainQueue() {
    return Queue{QueueKind::main, QoS::userInteractive, "main", 0};
}

Queue globalQueue(QoS qos) {
    // For example QoS::utility (index 1) gives id 2 and label "global.utility".
    return Queue{QueueKind::global, qos, std::string("global.") + qosLabel(qos),
                 1 + static_cast<std::uint64_t>(qos)};
}

Queue serialQueue(std::string label, QoS qos) {
    return Queue{QueueKind::serial, qos, std::move(label), nextSerialId.fetch_add(1)};
}

void async(const Queue& queue, Task task) {
    scheduler().async(queue, std::move(task));
}

std::uint64_t deadlineAfter(Nanos delay) {
    const auto now = uptimeNanos();
    // Zero or negative delays give now itself; for example 400ms at uptime 1000 gives 400001000.
    return delay.count() <= 0 ? now : now + static_cast<std::uint64_t>(delay.count());
}

void asyncAt(const Queue& queue, std::uint64_t deadline, Task task) {
    auto& backend = scheduler();
    // At the deadline the timer only hands the task to the queue; the task runs later, when the
    // queue reaches it.
    backend.at(deadline, [&backend, queue, task = std::move(task)]() mutable {
        backend.async(queue, std::move(task));
    });
}

void asyncAfter(const Queue& queue, Nanos delay, Task task) {
    asyncAt(queue, deadlineAfter(delay), std::move(task));
}

void async(const Queue& queue, const std::shared_ptr<WorkItem>& item) {
    // The lambda holds its own copy of the shared pointer, so the item lives until the queue runs
    // it.
    scheduler().async(queue, [item] { item->perform(); });
}

void asyncAfter(const Queue& queue, Nanos delay, const std::shared_ptr<WorkItem>& item) {
    // Shared ownership is handed with the token to the item, so cancelling the item can withdraw
    // this timer.
    auto backend = schedulerPtr();
    auto* raw = backend.get();
    const auto token = backend->at(deadlineAfter(delay),
                                   [raw, queue, item] { raw->async(queue, [item] { item->perform(); }); });
    item->addPending(backend, token);
}

void concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) {
    // Zero iterations return at once without reaching the scheduler.
    if (count == 0) {
        return;
    }
    scheduler().concurrentPerform(count, body);
}

bool isMain() {
    return scheduler().isMainThread();
}

void assertMain() {
    if (!isMain()) {
        std::fprintf(stderr, "Corvane: main-thread code called off the main thread\n");
        std::abort();
    }
}

std::uint64_t uptimeNanos() {
    return scheduler().uptimeNanos();
}

std::chrono::system_clock::time_point wallNow() {
    return scheduler().wallNow();
}

void sleep(Nanos duration) {
    // Zero or negative durations return without calling the scheduler.
    if (duration.count() > 0) {
        scheduler().sleep(duration);
    }
}

} // namespace platform::dispatch
