#pragma once

#include "platform/dispatch/Scheduler.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// Real time: worker threads for the global and serial queues, a timer thread, the steady clock and real
// sleeps. The main queue is the main run loop, served by the main thread (the one that made the scheduler):
//  - runMain() serves it until stopMain() (the Guardian; the desk process);
//  - under another event loop (Qt), set a wake-up callback that posts to that loop, and call drainMain()
//    from there; or call runMainFor(d) from a timer of that loop.
// Signals and process ends are watched by one process-wide watcher thread (a self-pipe for signals, Linux
// pidfds for processes).
namespace platform {

class RealScheduler : public Scheduler {
public:
    // The calling thread becomes the main thread. `workers` 0 picks the number of processors (at least 2).
    explicit RealScheduler(unsigned workers = 0);
    ~RealScheduler() override;
    RealScheduler(const RealScheduler&) = delete;
    RealScheduler& operator=(const RealScheduler&) = delete;

    // Main run loop, to be called on the main thread.
    // Serves main-queue work for at most `d` (returns early after stopMain()).
    void runMainFor(dispatch::Nanos d);
    // Runs the main-queue work that is waiting now, without blocking. Returns how many jobs ran.
    std::size_t drainMain();
    // Called, from any thread, whenever main-queue work arrives: the host loop schedules drainMain(). It runs
    // under the main queue's lock, so it must only post to the host loop (e.g. a queued Qt call), never run
    // main-queue work or queue more itself.
    void setMainWakeup(std::function<void()> wakeup);

    std::uint64_t uptimeNanos() override;
    std::chrono::system_clock::time_point wallNow() override;
    void sleep(dispatch::Nanos d) override;
    bool isMainThread() override;
    bool isVirtual() const override { return false; }
    void async(const dispatch::Queue& queue, dispatch::Task task) override;
    TimedToken at(std::uint64_t deadline, dispatch::Task fire) override;
    void cancelAt(TimedToken token) override;
    void concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) override;
    std::shared_ptr<void> watchSignal(int signal, dispatch::Task onEvent) override;
    std::shared_ptr<void> watchProcessExit(int pid, dispatch::Task onEvent) override;
    void runMain() override;
    void stopMain() override;

private:
    struct SerialState {
        std::deque<dispatch::Task> jobs;
        bool draining = false;
    };

    void submit(dispatch::Task task);
    void workerLoop();
    void timerLoop();
    void drainSerial(std::uint64_t id);
    bool runOneMain(std::unique_lock<std::mutex>& lock);
    // Runs the main idle hook (unlocked) when no main-queue work is left.
    void idleIfDry(std::unique_lock<std::mutex>& lock);

    std::thread::id mainThread_;

    // Worker pool (global and serial queues).
    std::mutex poolLock_;
    std::condition_variable poolWake_;
    std::deque<dispatch::Task> poolJobs_;
    std::unordered_map<std::uint64_t, SerialState> serial_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;

    // Timed entries.
    std::mutex timerLock_;
    std::condition_variable timerWake_;
    std::map<std::pair<std::uint64_t, TimedToken>, dispatch::Task> timed_;
    std::unordered_map<TimedToken, std::uint64_t> deadlines_;
    std::thread timerThread_;
    bool timerStopping_ = false;

    // Main run loop.
    std::mutex mainLock_;
    std::condition_variable mainWake_;
    std::deque<dispatch::Task> mainJobs_;
    std::function<void()> mainWakeup_;
    bool mainStop_ = false;
};

} // namespace platform
