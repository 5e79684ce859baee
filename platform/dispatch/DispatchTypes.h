#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// Small value types shared by the scheduling seam (platform/dispatch/Scheduler.h) and the dispatch functions
// (platform/dispatch/Dispatch.h). Product code includes platform/dispatch/Dispatch.h, which includes this.
namespace platform::dispatch {

using Task = std::function<void()>;
using Nanos = std::chrono::nanoseconds;

// Quality of service, lowest first. Global queues exist once per level; threads and serial queues carry one.
enum class QoS { background, utility, standard, userInitiated, userInteractive };

enum class QueueKind { main, global, serial };

// Where work runs: the main queue (the main run loop), a global concurrent queue of one quality of service,
// or a serial queue. A plain value; two copies name the same queue when their `id`s are equal. Ids are
// unique in the process, so a queue can be made before any scheduler is installed (e.g. a static member)
// and used with whichever scheduler is installed later.
struct Queue {
    QueueKind kind = QueueKind::main;
    QoS qos = QoS::standard;
    std::string label;
    std::uint64_t id = 0;

    bool operator==(const Queue& other) const { return id == other.id; }
};

} // namespace platform::dispatch
