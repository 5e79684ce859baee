#pragma once

#include "platform/dispatch/DispatchTypes.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// The scheduling seam: every call of platform/dispatch/Dispatch.h (queues, timers, clocks, sleep, sources)
// ends in the process-wide Scheduler installed here. Two implementations exist:
//  - platform::RealScheduler (platform/dispatch/RealScheduler.h): real threads, the real clock; the
//  production
//    binaries and the real-time smoke tests;
//  - platform::sim::VirtualScheduler (platform/sim/VirtualScheduler.h): virtual time for tests; logical
//    queues run on the test thread in a fixed order.
// platform::install(Backend) installs it together with the desktop families; installScheduler alone.
namespace platform {

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Clock. Uptime in nanoseconds since an arbitrary start (monotonic); wall time is the calendar clock.
    virtual std::uint64_t uptimeNanos() = 0;
    virtual std::chrono::system_clock::time_point wallNow() = 0;
    // Blocks the calling thread for `d` on this scheduler's clock. On virtual time it moves the clock and
    // applies desktop effects that fall due, but runs no queued work.
    virtual void sleep(dispatch::Nanos d) = 0;
    // Whether the caller runs on the main thread, inside main-queue work or outside any queue's work
    // (work of a global or serial queue is never "main", even where it shares the thread).
    virtual bool isMainThread() = 0;
    // True for virtual time: blocking waits must not use the real clock (see Semaphore).
    virtual bool isVirtual() const = 0;

    // Queues. `async` puts the task at the end of the queue; it runs on the queue's thread(s) later,
    // never inside this call.
    virtual void async(const dispatch::Queue& queue, dispatch::Task task) = 0;

    // The timed primitive under asyncAfter, timers and run-loop timers: `fire` runs once the clock reaches
    // `deadline` (uptime nanoseconds). It runs in the scheduler's own timer context (a timer thread, or the
    // thread that moves virtual time), so it must only hand work on (async, RunLoop::perform) and return.
    // Returns a token for cancelAt; cancelling a fired or unknown token does nothing.
    using TimedToken = std::uint64_t;
    virtual TimedToken at(std::uint64_t deadline, dispatch::Task fire) = 0;
    virtual void cancelAt(TimedToken token) = 0;

    // Runs body(0..count-1), possibly in parallel, the caller taking part; returns when every iteration has
    // returned.
    virtual void concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) = 0;

    // Event sources. `onEvent` runs in the scheduler's own context (like `fire` above) each time the signal
    // arrives / once when the process has ended; it must only hand work on. The watch lasts as long as the
    // returned registration is alive.
    virtual std::shared_ptr<void> watchSignal(int signal, dispatch::Task onEvent) = 0;
    virtual std::shared_ptr<void> watchProcessExit(int pid, dispatch::Task onEvent) = 0;

    // The main run loop: runMain() serves the main queue until stopMain() (the Guardian hands its main
    // thread over for good; the virtual scheduler runs until no work is left or stopMain()).
    virtual void runMain() = 0;
    virtual void stopMain() = 0;

    // Runs on the main thread each time the main queue has run dry, before the main run loop waits (the
    // window layer renders there what changed during the turn). One hook; nullptr removes it.
    void setMainIdleHook(std::function<void()> hook);

protected:
    // Tokens are unique in the process, so a token kept across a change of scheduler cancels nothing else.
    static TimedToken newToken();
    // Called by the implementations, on the main thread, when the main queue has run dry. Whether a hook ran.
    bool mainQueueIdle();

private:
    std::function<void()> mainIdleHook_; // main thread only
};

// Installs the process-wide scheduler (at program start or in a test fixture). Passing nullptr uninstalls.
void installScheduler(std::shared_ptr<Scheduler> scheduler);
// The installed scheduler. When none is installed, a RealScheduler whose main thread is the calling thread
// is made and installed on first use.
Scheduler& scheduler();
std::shared_ptr<Scheduler> schedulerPtr();

} // namespace platform
