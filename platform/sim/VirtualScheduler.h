#pragma once

#include "platform/dispatch/Scheduler.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

// Virtual time for tests: a test of a 0.4 s recheck runs in microseconds and gives the same result every run.
//
//   auto clock = std::make_shared<sim::VirtualScheduler>();   // the constructing thread is "the main thread"
//   platform::installScheduler(clock);
//   ... code under test schedules work ...
//   clock->runUntilIdle();            // runs every queued job; no time passes
//   clock->advance(400ms);            // runs everything due up to now + 400 ms, in time order
//
// The model:
//  - Every queue (main, global, serial) is logical: its jobs go to one FIFO that the harness runs on the
//    test thread, in the order they were queued. Work of a global or serial queue is not "main"
//    (isMain() is false inside it) although it runs on the test thread.
//  - Timed entries (asyncAfter, timers, run-loop timers, effects) are ordered by (deadline, order of
//    scheduling). When one falls due it fires; a firing only queues work, which then runs before the next
//    entry is looked at. Entries already due run before queued jobs.
//  - concurrentPerform runs its iterations in order on the caller.
//  - sleep(d), on any thread, moves the clock by d and applies the effects that fall due on the way, on the
//    sleeping thread; it runs no queued work and fires no timer (a main thread polling the window server
//    with 1 ms sleeps sees the desktop change, and nothing else runs meanwhile).
//  - Effects (scheduleEffect/afterEffect) are the simulated desktop's own delayed changes: a frame write
//    landing after its latency, a Space switch completing. They apply whenever the clock passes them.
//  - Real threads (Thread, e.g. an event tap's run loop) may exist: after every step the harness waits until
//    each such thread is idle (waiting in its run loop) or ended, so their work never overlaps the test
//    thread's. Handing an event to such a thread with RunLoop::performAndWait keeps the order fixed.
//  - Signals and process ends are raised by the test or the desktop (raiseSignal, processExited).
// All public members are thread-safe; advance/runUntilIdle/runAll must be called from the test thread and
// not from inside a job.
namespace platform::sim {

class VirtualScheduler : public platform::Scheduler {
public:
    // The wall clock starts at `wallStart` when uptime is 0 and moves with it.
    explicit VirtualScheduler(std::chrono::system_clock::time_point wallStart = defaultWallStart());
    ~VirtualScheduler() override;

    static std::chrono::system_clock::time_point defaultWallStart();
    // Sets the wall clock to `now` at the current uptime; it moves on with the uptime from there.
    void setWallClock(std::chrono::system_clock::time_point now);

    // Harness.
    // Runs queued jobs and due entries until nothing is left to run now. No time passes.
    void runUntilIdle();
    // Runs everything due up to now + d in time order, then sets the clock to now + d.
    void advance(dispatch::Nanos d);
    // Like runUntilIdle, but when idle moves the clock to the next pending entry and goes on, as long as
    // that entry is due within `limit` of the call. Returns true when no entry is left pending at all.
    // (Repeating timers keep it busy up to the limit.)
    bool runAll(dispatch::Nanos limit);
    // Jobs waiting in the FIFO, and timed entries not yet fired (effects included).
    std::size_t queuedJobs() const;
    std::size_t pendingEntries() const;
    std::optional<std::uint64_t> nextDeadline() const;
    // Virtual uptime in nanoseconds (same as uptimeNanos()).
    std::uint64_t now() const;

    // Effects: `fn` runs when the clock reaches `deadline` (uptime ns), during advance/runUntilIdle/runAll or
    // any thread's sleep, on the thread that moves the clock. It may change desktop state and queue work.
    TimedToken scheduleEffect(std::uint64_t deadline, dispatch::Task fn);
    TimedToken afterEffect(dispatch::Nanos delay, dispatch::Task fn);
    // Called, outside any lock, with the new uptime every time the clock moves (advance steps and sleeps).
    void setTimeMovedHook(std::function<void(std::uint64_t)> hook);

    // Outside events.
    void raiseSignal(int signal);
    // The process has ended: its process-exit sources fire, and sources made for it later fire at once.
    void processExited(int pid);

    // Scheduler.
    std::uint64_t uptimeNanos() override;
    std::chrono::system_clock::time_point wallNow() override;
    void sleep(dispatch::Nanos d) override;
    bool isMainThread() override;
    bool isVirtual() const override { return true; }
    void async(const dispatch::Queue& queue, dispatch::Task task) override;
    TimedToken at(std::uint64_t deadline, dispatch::Task fire) override;
    void cancelAt(TimedToken token) override;
    void concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) override;
    std::shared_ptr<void> watchSignal(int signal, dispatch::Task onEvent) override;
    std::shared_ptr<void> watchProcessExit(int pid, dispatch::Task onEvent) override;
    // Runs like runAll without a limit, until stopMain() or until nothing is left.
    void runMain() override;
    void stopMain() override;

private:
    struct Entry {
        dispatch::Task fn;
        TimedToken token = 0;
        bool effect = false;
    };
    using Key = std::pair<std::uint64_t, std::uint64_t>; // deadline, order
    struct Job {
        dispatch::Queue queue;
        dispatch::Task task;
    };
    struct Watch {
        dispatch::Task onEvent;
    };

    TimedToken addEntry(std::uint64_t deadline, dispatch::Task fn, bool effect);
    // One unit of work due now (a due entry, else a queued job). False when there was none.
    bool step();
    // Moves the clock to the next entry if it is due by `until`. False when there is none.
    bool moveToNext(std::uint64_t until);
    void setNow(std::uint64_t value);
    void drain();
    std::vector<std::shared_ptr<Watch>> liveWatches(std::vector<std::weak_ptr<Watch>>& list);

    mutable std::mutex lock_;
    std::thread::id mainThread_;
    std::chrono::system_clock::time_point wallStart_;
    std::uint64_t now_ = 0;
    std::uint64_t order_ = 0;
    std::map<Key, Entry> entries_;
    std::unordered_map<TimedToken, Key> keys_;
    std::deque<Job> jobs_;
    std::function<void(std::uint64_t)> timeMoved_;
    std::map<int, std::vector<std::weak_ptr<Watch>>> signals_;
    std::map<int, std::vector<std::weak_ptr<Watch>>> exits_;
    std::set<int> exited_;
    bool stopMain_ = false;
    // Kinds of the jobs running on the main thread, innermost last (touched by the main thread only).
    std::vector<dispatch::QueueKind> context_;
};

} // namespace platform::sim
