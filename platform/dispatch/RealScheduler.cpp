/*
 * Real-time scheduler built from a fixed worker pool, one timer thread and a main-thread job list
 * run by runMain, runMainFor or drainMain. Global work goes straight into the pool's FIFO, while
 * each serial queue keeps its own job list and at most one drain task in the pool, which makes its
 * jobs run one at a time. Timers sit in a map ordered by (deadline, token), with a
 * token-to-deadline index for cancelAt, and the timer thread fires each due one outside the lock.
 * The constructing thread is recorded as the main thread, and the destructor stops the timer
 * thread before the pool.
 */
#include "platform/dispatch/RealScheduler.h"

#include "platform/dispatch/SourceWatcher.h"

#include <algorithm>
#include <atomic>

namespace platform {

using dispatch::Nanos;
using dispatch::QueueKind;
using dispatch::Task;

namespace {
constexpr unsigned minimumWorkers = 2;
} // namespace

RealScheduler::RealScheduler(unsigned workers) : mainThread_(std::this_thread::get_id()) {
    if (workers == 0) {
        // Zero means one worker per hardware thread, at least two: hardware_concurrency may report
        // 0, giving 2.
        workers = std::max(minimumWorkers, std::thread::hardware_concurrency());
    }
    for (unsigned i = 0; i < workers; ++i) {
        workers_.emplace_back([this] { workerLoop(); });
    }
    timerThread_ = std::thread([this] { timerLoop(); });
}

RealScheduler::~RealScheduler() {
    {
        // The timer stops first because a firing timer may submit to the pool, which is still
        // running then.
        std::lock_guard lock(timerLock_);
        timerStopping_ = true;
    }
    timerWake_.notify_all();
    timerThread_.join();
    {
        std::lock_guard lock(poolLock_);
        // Workers return only once the pool list is empty, so jobs already queued still run before
        // join returns.
        stopping_ = true;
    }
    poolWake_.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
}

std::uint64_t RealScheduler::uptimeNanos() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::chrono::system_clock::time_point RealScheduler::wallNow() {
    return std::chrono::system_clock::now();
}

void RealScheduler::sleep(Nanos d) {
    std::this_thread::sleep_for(d);
}

bool RealScheduler::isMainThread() {
    return std::this_thread::get_id() == mainThread_;
}

void RealScheduler::async(const dispatch::Queue& queue, Task task) {
    switch (queue.kind) {
    case QueueKind::main: {
        // Notified under the lock: once the main thread has run this work, the scheduler may be destroyed.
        std::lock_guard lock(mainLock_);
        mainJobs_.push_back(std::move(task));
        mainWake_.notify_all();
        // Called with mainLock_ held, so the hook must not take mainLock_ itself (through async on
        // main or setMainWakeup) or it deadlocks.
        if (mainWakeup_) {
            mainWakeup_();
        }
        return;
    }
    case QueueKind::global:
        submit(std::move(task));
        return;
    case QueueKind::serial: {
        bool start = false;
        {
            std::lock_guard lock(poolLock_);
            // The entry is made on first use and stays in the map after its queue empties.
            auto& state = serial_[queue.id];
            state.jobs.push_back(std::move(task));
            // Only a submission that finds the queue idle starts a drain task; the others just
            // append.
            start = !state.draining;
            state.draining = true;
        }
        if (start) {
            const auto id = queue.id;
            submit([this, id] { drainSerial(id); });
        }
        return;
    }
    }
}

void RealScheduler::drainSerial(std::uint64_t id) {
    for (;;) {
        Task job;
        {
            std::lock_guard lock(poolLock_);
            auto& state = serial_[id];
            if (state.jobs.empty()) {
                // Cleared under the same lock as the emptiness check, so a concurrent async either
                // has its job picked up by this loop or starts a new drain.
                state.draining = false;
                return;
            }
            job = std::move(state.jobs.front());
            state.jobs.pop_front();
        }
        // Runs unlocked, so the job may submit to its own queue.
        job();
    }
}

void RealScheduler::submit(Task task) {
    std::lock_guard lock(poolLock_);
    poolJobs_.push_back(std::move(task));
    poolWake_.notify_one();
}

void RealScheduler::workerLoop() {
    std::unique_lock lock(poolLock_);
    for (;;) {
        poolWake_.wait(lock, [this] { return stopping_ || !poolJobs_.empty(); });
        // Reached only on stop with nothing left; while jobs remain, workers keep running them
        // even when stopping.
        if (poolJobs_.empty()) {
            return;
        }
        auto job = std::move(poolJobs_.front());
        poolJobs_.pop_front();
        lock.unlock();
        job();
        // Destroys the job's captures before relocking, so their destructors never run under
        // poolLock_.
        job = nullptr;
        lock.lock();
    }
}

Scheduler::TimedToken RealScheduler::at(std::uint64_t deadline, Task fire) {
    const auto token = newToken();
    std::lock_guard lock(timerLock_);
    // The token keeps keys with equal deadlines distinct in the ordered map.
    timed_.emplace(std::make_pair(deadline, token), std::move(fire));
    deadlines_.emplace(token, deadline);
    timerWake_.notify_all();
    return token;
}

void RealScheduler::cancelAt(TimedToken token) {
    // Declared before the lock, so the withdrawn task is destroyed after unlocking.
    Task dropped;
    std::lock_guard lock(timerLock_);
    auto it = deadlines_.find(token);
    if (it == deadlines_.end()) {
        // An unknown or already fired token does nothing.
        return;
    }
    // Both maps always hold the same tokens, so this lookup finds the entry.
    auto entry = timed_.find({it->second, token});
    dropped = std::move(entry->second);
    timed_.erase(entry);
    deadlines_.erase(it);
}

void RealScheduler::timerLoop() {
    std::unique_lock lock(timerLock_);
    while (!timerStopping_) {
        if (timed_.empty()) {
            // With no timers, waits until at() or the destructor notifies.
            timerWake_.wait(lock);
            continue;
        }
        const auto first = timed_.begin();
        const auto now = uptimeNanos();
        if (first->first.first > now) {
            // Wakes early when at() adds a timer or on stop, then re-reads the first deadline.
            timerWake_.wait_for(lock, Nanos(first->first.first - now));
            continue;
        }
        auto fire = std::move(first->second);
        // Removed from both maps before firing, so cancelAt on this token during or after the call
        // finds nothing.
        deadlines_.erase(first->first.second);
        timed_.erase(first);
        lock.unlock();
        // Fired unlocked, so it may call at() or cancelAt.
        fire();
        fire = nullptr;
        lock.lock();
    }
}

void RealScheduler::concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) {
    struct Shared {
        std::atomic<std::size_t> next{0};
        std::size_t done = 0;
        std::mutex lock;
        std::condition_variable finished;
    };
    auto shared = std::make_shared<Shared>();
    // Helpers that start after every index is claimed return without calling body, and the shared
    // state stays alive in their captures, so the caller may return once done reaches count.
    const auto* bodyPtr = &body;
    auto work = [shared, count, bodyPtr] {
        for (;;) {
            const auto i = shared->next.fetch_add(1);
            if (i >= count) {
                return;
            }
            (*bodyPtr)(i);
            std::lock_guard lock(shared->lock);
            if (++shared->done == count) {
                shared->finished.notify_all();
            }
        }
    };
    // The caller works too, so count - 1 helpers are enough; for example count 10 with 4 workers
    // gives 4 helpers, count 1 gives none. Dispatch's concurrentPerform returns early on 0.
    const auto helpers = std::min<std::size_t>(count - 1, workers_.size());
    for (std::size_t i = 0; i < helpers; ++i) {
        submit(work);
    }
    // Because the caller works too, every index gets run even when all workers are busy.
    work();
    std::unique_lock lock(shared->lock);
    shared->finished.wait(lock, [&] { return shared->done == count; });
}

std::shared_ptr<void> RealScheduler::watchSignal(int signal, Task onEvent) {
    return detail::watchSignal(signal, std::move(onEvent));
}

std::shared_ptr<void> RealScheduler::watchProcessExit(int pid, Task onEvent) {
    return detail::watchProcessExit(pid, std::move(onEvent));
}

bool RealScheduler::runOneMain(std::unique_lock<std::mutex>& lock) {
    if (mainJobs_.empty()) {
        return false;
    }
    auto job = std::move(mainJobs_.front());
    mainJobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
    return true;
}

void RealScheduler::runMain() {
    std::unique_lock lock(mainLock_);
    // Reset at start so an earlier stopMain does not end this run, and again at the end so this
    // stop does not end the next run.
    mainStop_ = false;
    while (!mainStop_) {
        mainWake_.wait(lock, [this] { return mainStop_ || !mainJobs_.empty(); });
        if (!mainStop_) {
            runOneMain(lock);
            // After each job, calls mainQueueIdle if the list is now empty.
            idleIfDry(lock);
        }
    }
    mainStop_ = false;
}

void RealScheduler::runMainFor(Nanos d) {
    const auto until = std::chrono::steady_clock::now() + d;
    std::unique_lock lock(mainLock_);
    mainStop_ = false;
    while (!mainStop_) {
        // False means the time ran out with no job waiting and no stop.
        if (!mainWake_.wait_until(lock, until, [this] { return mainStop_ || !mainJobs_.empty(); })) {
            break;
        }
        if (!mainStop_) {
            runOneMain(lock);
            idleIfDry(lock);
        }
    }
    mainStop_ = false;
}

void RealScheduler::idleIfDry(std::unique_lock<std::mutex>& lock) {
    if (mainJobs_.empty()) {
        lock.unlock();
        mainQueueIdle();
        lock.lock();
    }
}

std::size_t RealScheduler::drainMain() {
    std::unique_lock lock(mainLock_);
    // Only the work waiting now: work queued meanwhile waits for the next call, so the host loop stays live.
    auto waiting = mainJobs_.size();
    std::size_t ran = 0;
    while (waiting-- > 0 && runOneMain(lock)) {
        ++ran;
    }
    // Runs the idle hook even when no job ran.
    idleIfDry(lock);
    return ran;
}

void RealScheduler::setMainWakeup(std::function<void()> wakeup) {
    std::lock_guard lock(mainLock_);
    mainWakeup_ = std::move(wakeup);
}

void RealScheduler::stopMain() {
    std::lock_guard lock(mainLock_);
    mainStop_ = true;
    mainWake_.notify_all();
}

} // namespace platform
