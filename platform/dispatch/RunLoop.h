#pragma once

#include "platform/dispatch/DispatchTypes.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace platform::dispatch {

struct RunLoopCompletion;

// A thread's run loop: a FIFO of work that the owning thread serves while it runs run().
//  - RunLoop::main() is the main run loop; its work is the main queue's work (perform == async on
//    mainQueue()), run by the scheduler (runMain() on real time, the test harness on virtual time).
//  - A Thread's run loop is served by that thread: perform() hands work to it from any thread,
//    performAndWait() also waits until the work has run (the simulated desktop hands an event-tap event
//    over this way so that the order of effects stays fixed).
//  - RunLoop::current() on another thread (a queue's worker) gives a run loop of that thread, made on
//    first use.
class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    static std::shared_ptr<RunLoop> current();
    static std::shared_ptr<RunLoop> main();

    bool isMain() const { return isMain_; }
    // Hands `task` to the loop; it runs on the loop's thread, after the work handed earlier.
    void perform(Task task);
    // Like perform, then waits until the task has run. On the loop's own thread the task runs at once.
    // Returns false (task dropped) when the loop's thread has ended or ends before serving it. A Thread
    // waiting here for the main run loop counts as idle for the virtual-time harness, which then runs the
    // main-queue work.
    bool performAndWait(Task task);
    // Serves work until stop() (for the main run loop: Scheduler::runMain()). Must be called on the loop's
    // own thread. Work performed before run() waits for it.
    void run();
    // Makes run() return after the work it is running; work still waiting stays for a later run(). On a
    // thread's loop that is not running yet, the next run() returns at once (only that one run()).
    void stop();
    // True while some thread is inside run() of this loop.
    bool isRunning() const;

    explicit RunLoop(bool isMain) : isMain_(isMain) {}
    // Internal: the loop's thread has ended; waiters are released and later work is dropped.
    void finish();
    // Internal (under the loops' lock): whether the loop's thread waits in run() with nothing to do.
    bool waitsForWork() const { return waiting_ && work_.empty(); }

private:
    struct Job {
        Task task;
        std::shared_ptr<RunLoopCompletion> completion;
    };

    bool isMain_;
    // Every non-main loop is guarded by one process-wide lock (see RunLoop.cpp), so that the harness can
    // test all of them for idleness at once.
    std::condition_variable wake_;
    std::deque<Job> work_;
    bool running_ = false;
    bool waiting_ = false;
    bool stopRequested_ = false;
    bool finished_ = false;
};

// A source attached to a run loop, such as an event tap's port: whoever feeds the source (the simulated
// desktop) asks it to run the source's callback on the run loop it is attached to. Thread-safe.
class RunLoopSource {
public:
    static std::shared_ptr<RunLoopSource> make() { return std::make_shared<RunLoopSource>(); }

    void addTo(std::shared_ptr<RunLoop> runLoop);
    void remove();
    // A source that was invalidated can no longer be added or deliver.
    void invalidate();
    bool isValid() const;
    std::shared_ptr<RunLoop> runLoop() const;
    // Runs `task` on the attached run loop; with `wait`, returns after it ran. False when the source is not
    // attached, invalid, or the loop's thread has ended.
    bool deliver(Task task, bool wait);

private:
    mutable std::mutex lock_;
    std::weak_ptr<RunLoop> runLoop_;
    bool valid_ = true;
};

namespace detail {
// Virtual-time harness: blocks until every Thread's body is idle (waiting in its run loop for work) or
// ended. Called by sim::VirtualScheduler after each step.
void waitForThreadsIdle();
// A Thread blocked on something another thread will do (a semaphore, main-queue work) counts as idle.
// block() marks the calling Thread so and returns a token (empty on other threads); unblock(token) makes it
// busy again. The party that releases the waiter calls unblock before waking it, so that the harness never
// sees the woken thread as idle; the waiter calls it again after waking (a second call does nothing).
using BlockToken = std::shared_ptr<void>;
BlockToken block();
void unblock(const BlockToken& token);
} // namespace detail

} // namespace platform::dispatch
