#pragma once

#include "platform/dispatch/DispatchTypes.h"
#include "platform/dispatch/EventSource.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/dispatch/Thread.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/dispatch/WorkItem.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Queues, deferred work and the clock, forwarded to the installed scheduler (platform/dispatch/Scheduler.h).
// Product code uses only these for threads, time and sleeping.
//
//   using namespace platform::dispatch;
//   async(mainQueue(), [] { ... });
//   asyncAfter(mainQueue(), 400ms, [weak] { if (auto self = weak.lock()) self->recheck(); });
//   auto item = WorkItem::make([] { ... }); asyncAfter(mainQueue(), 20ms, item); item->cancel();
//   concurrentPerform(n, [&](size_t i) { results[i] = work(i); });   // returns when all are done
//
// On virtual time (tests) every queue is a FIFO that the harness runs on the test thread; see
// platform/sim/VirtualScheduler.h for the exact order.
namespace platform::dispatch {

// The main queue: work on the main thread, in order (the main run loop).
Queue mainQueue();
// The shared concurrent queue of one quality of service.
Queue globalQueue(QoS qos = QoS::standard);
// A new serial queue: its work runs one at a time, in order, off the main thread. Each call makes a new
// queue; keep the value.
Queue serialQueue(std::string label, QoS qos = QoS::standard);

void async(const Queue& queue, Task task);
// Runs `task` on `queue` once `delay` has passed (a negative delay counts as zero).
void asyncAfter(const Queue& queue, Nanos delay, Task task);
// Same with an absolute deadline in uptime nanoseconds.
void asyncAt(const Queue& queue, std::uint64_t deadline, Task task);
// Work items: a cancelled item does nothing when its turn comes; cancelling also withdraws its pending
// delayed submissions.
void async(const Queue& queue, const std::shared_ptr<WorkItem>& item);
void asyncAfter(const Queue& queue, Nanos delay, const std::shared_ptr<WorkItem>& item);

// Runs body(0) ... body(count - 1), possibly in parallel on worker threads; the caller takes part and
// returns only when every iteration has returned. Each iteration must touch only its own data.
// On virtual time the iterations run in order on the caller.
void concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body);

// The main thread (main-queue work, or the test thread outside other queues' work on virtual time).
bool isMain();
// Aborts with a message when not on the main thread: the entry points of main-thread components call it.
void assertMain();

// Clock: system uptime in nanoseconds (monotonic, the unit of every engine time field), the wall clock,
// and sleeping the calling thread (on virtual time: moves the clock, runs no queued work).
std::uint64_t uptimeNanos();
std::chrono::system_clock::time_point wallNow();
void sleep(Nanos duration);

// Uptime nanoseconds `delay` from now (never before now).
std::uint64_t deadlineAfter(Nanos delay);

} // namespace platform::dispatch
