/*
 * Simulated scheduler for tests where one virtual uptime in nanoseconds drives everything. Timed
 * entries sit in a map ordered by (deadline, scheduling order), and queued jobs sit in one FIFO.
 * The harness calls repeat two operations: step fires a due entry or else runs the oldest job, and
 * moveToNext jumps the clock to the earliest entry. sleep moves the clock on its own thread and
 * applies only effect entries on the way. Signal and process-exit watchers are held weakly, and
 * every callback runs after lock_ is released.
 */
#include "platform/sim/VirtualScheduler.h"

#include "platform/dispatch/RunLoop.h"

#include <limits>

namespace platform::sim {

using platform::dispatch::Nanos;
using platform::dispatch::QueueKind;
using platform::dispatch::Task;

namespace {
// Non-positive durations leave the time unchanged: plus(1000, -5ns) is 1000, so a negative delay
// is due at once.
std::uint64_t plus(std::uint64_t base, Nanos d) {
    return d.count() <= 0 ? base : base + static_cast<std::uint64_t>(d.count());
}
} // namespace

std::chrono::system_clock::time_point VirtualScheduler::defaultWallStart() {
    // A fixed calendar moment, so that dates in tests never depend on the day they run.
    constexpr std::int64_t secondsSince1970 = 1'767'225'600; // 2026-01-01 00:00:00 UTC
    return std::chrono::system_clock::time_point(std::chrono::seconds(secondsSince1970));
}

VirtualScheduler::VirtualScheduler(std::chrono::system_clock::time_point wallStart)
    : mainThread_(std::this_thread::get_id()), wallStart_(wallStart) {}

VirtualScheduler::~VirtualScheduler() = default;

std::uint64_t VirtualScheduler::uptimeNanos() {
    return now();
}

std::uint64_t VirtualScheduler::now() const {
    std::lock_guard lock(lock_);
    return now_;
}

std::chrono::system_clock::time_point VirtualScheduler::wallNow() {
    std::lock_guard lock(lock_);
    // The start moment shifted by the virtual uptime: with now_ at 2 s, this is wallStart_ + 2 s.
    return wallStart_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(Nanos(now_));
}

void VirtualScheduler::setWallClock(std::chrono::system_clock::time_point wall) {
    std::lock_guard lock(lock_);
    // Subtracts the current uptime so wallNow() returns `wall` right away: with now_ at 2 s,
    // wallStart_ becomes wall − 2 s.
    wallStart_ = wall - std::chrono::duration_cast<std::chrono::system_clock::duration>(Nanos(now_));
}

bool VirtualScheduler::isMainThread() {
    if (std::this_thread::get_id() != mainThread_) {
        return false;
    }
    // True only on the constructing thread, and there only outside any job or inside a main-queue
    // job; a global or serial job running here has pushed its own kind.
    return context_.empty() || context_.back() == QueueKind::main;
}

void VirtualScheduler::setNow(std::uint64_t value) {
    // The hook is copied under the lock and called after the lock is released, because lock_ is
    // not recursive and the hook may call back into the scheduler.
    std::function<void(std::uint64_t)> hook;
    {
        std::lock_guard lock(lock_);
        // The clock only moves forward; an earlier or equal value is ignored and the hook does not
        // run.
        if (value <= now_) {
            return;
        }
        now_ = value;
        hook = timeMoved_;
    }
    if (hook) {
        hook(value);
    }
}

void VirtualScheduler::sleep(Nanos d) {
    // Each pass takes the earliest effect due by the target, moves the clock to it, applies it
    // outside the lock and looks again, since an effect may add another; timer entries are skipped
    // and left for step. Example: now 0, sleep 5 ms, timer at 1 ms, effect at 2 ms: clock to 2 ms,
    // effect runs, clock to 5 ms, timer still pending.
    const auto target = plus(now(), d);
    for (;;) {
        Task effect;
        std::uint64_t at = target;
        {
            std::lock_guard lock(lock_);
            for (auto it = entries_.begin(); it != entries_.end() && it->first.first <= target; ++it) {
                if (it->second.effect) {
                    at = it->first.first;
                    effect = std::move(it->second.fn);
                    keys_.erase(it->second.token);
                    entries_.erase(it);
                    break;
                }
            }
        }
        // An effect whose deadline already passed gives an earlier `at`, which setNow ignores.
        setNow(at);
        if (!effect) {
            return;
        }
        effect();
    }
}

void VirtualScheduler::async(const dispatch::Queue& queue, Task task) {
    std::lock_guard lock(lock_);
    // Only queued; the job runs later from step on the harness thread, in FIFO order.
    jobs_.push_back(Job{queue, std::move(task)});
}

Scheduler::TimedToken VirtualScheduler::addEntry(std::uint64_t deadline, Task fn, bool effect) {
    const auto token = newToken();
    std::lock_guard lock(lock_);
    // order_ breaks ties, so two entries with the same deadline fire in the order they were added.
    const Key key{deadline, order_++};
    entries_.emplace(key, Entry{std::move(fn), token, effect});
    // The token-to-key map lets cancelAt find the entry without scanning.
    keys_.emplace(token, key);
    return token;
}

Scheduler::TimedToken VirtualScheduler::at(std::uint64_t deadline, Task fire) {
    return addEntry(deadline, std::move(fire), false);
}

Scheduler::TimedToken VirtualScheduler::scheduleEffect(std::uint64_t deadline, Task fn) {
    return addEntry(deadline, std::move(fn), true);
}

Scheduler::TimedToken VirtualScheduler::afterEffect(Nanos delay, Task fn) {
    return addEntry(plus(now(), delay), std::move(fn), true);
}

void VirtualScheduler::cancelAt(TimedToken token) {
    // Declared before the guard, so the dropped task is destroyed after the lock is released and
    // its captured state may call back into the scheduler.
    Task dropped;
    std::lock_guard lock(lock_);
    auto it = keys_.find(token);
    // Unknown tokens, and tokens of entries already fired or cancelled, are ignored.
    if (it == keys_.end()) {
        return;
    }
    auto entry = entries_.find(it->second);
    dropped = std::move(entry->second.fn);
    entries_.erase(entry);
    keys_.erase(it);
}

void VirtualScheduler::setTimeMovedHook(std::function<void(std::uint64_t)> hook) {
    std::lock_guard lock(lock_);
    timeMoved_ = std::move(hook);
}

void VirtualScheduler::concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) {
    for (std::size_t i = 0; i < count; ++i) {
        body(i);
    }
}

std::vector<std::shared_ptr<VirtualScheduler::Watch>>
VirtualScheduler::liveWatches(std::vector<std::weak_ptr<Watch>>& list) {
    std::vector<std::shared_ptr<Watch>> live;
    std::vector<std::weak_ptr<Watch>> kept;
    // Drops watches whose handles were released, compacts the list, and returns strong references
    // so callbacks can run after the lock is released.
    for (auto& weak : list) {
        if (auto watch = weak.lock()) {
            live.push_back(watch);
            kept.push_back(weak);
        }
    }
    list.swap(kept);
    return live;
}

std::shared_ptr<void> VirtualScheduler::watchSignal(int signal, Task onEvent) {
    auto watch = std::make_shared<Watch>(Watch{std::move(onEvent)});
    std::lock_guard lock(lock_);
    signals_[signal].push_back(watch);
    return watch;
}

std::shared_ptr<void> VirtualScheduler::watchProcessExit(int pid, Task onEvent) {
    auto watch = std::make_shared<Watch>(Watch{std::move(onEvent)});
    bool gone = false;
    {
        std::lock_guard lock(lock_);
        // A pid already reported as ended fires the new watch at once, outside the lock, and the
        // watch is not stored.
        gone = exited_.count(pid) > 0;
        if (!gone) {
            exits_[pid].push_back(watch);
        }
    }
    if (gone) {
        watch->onEvent();
    }
    return watch;
}

void VirtualScheduler::raiseSignal(int signal) {
    std::vector<std::shared_ptr<Watch>> live;
    {
        std::lock_guard lock(lock_);
        // The signal list is kept, so a watch fires again on every later raise.
        live = liveWatches(signals_[signal]);
    }
    for (auto& watch : live) {
        watch->onEvent();
    }
}

void VirtualScheduler::processExited(int pid) {
    std::vector<std::shared_ptr<Watch>> live;
    {
        std::lock_guard lock(lock_);
        // exited_ remembers the pid for watches made later; the exit list is erased because an
        // exit happens once.
        exited_.insert(pid);
        live = liveWatches(exits_[pid]);
        exits_.erase(pid);
    }
    for (auto& watch : live) {
        watch->onEvent();
    }
}

bool VirtualScheduler::step() {
    dispatch::detail::waitForThreadsIdle();
    Task entry;
    Job job;
    {
        std::lock_guard lock(lock_);
        auto first = entries_.begin();
        // A due entry wins over queued jobs; entries fire without touching context_.
        if (first != entries_.end() && first->first.first <= now_) {
            entry = std::move(first->second.fn);
            keys_.erase(first->second.token);
            entries_.erase(first);
        } else if (!jobs_.empty()) {
            job = std::move(jobs_.front());
            jobs_.pop_front();
        } else {
            return false;
        }
    }
    if (entry) {
        entry();
        return true;
    }
    // Runs on the test thread; the context tells isMainThread() which queue's work this is.
    context_.push_back(job.queue.kind);
    // Pops the context even if the task throws, keeping context_ matched to the jobs actually
    // running.
    struct Pop {
        std::vector<QueueKind>& context;
        ~Pop() { context.pop_back(); }
    } pop{context_};
    if (job.task) {
        job.task();
    }
    return true;
}

void VirtualScheduler::drain() {
    // The idle hook may queue work (a display pass asks for another); a few rounds settle it.
    constexpr int idleRounds = 4;
    // At most four rounds; another round happens only when jobs were queued again after the
    // threads went idle and mainQueueIdle() reports true.
    for (int round = 0; round < idleRounds; ++round) {
        while (step()) {
        }
        dispatch::detail::waitForThreadsIdle();
        if (!mainQueueIdle() || queuedJobs() == 0) {
            break;
        }
    }
}

bool VirtualScheduler::moveToNext(std::uint64_t until) {
    std::uint64_t next = 0;
    {
        std::lock_guard lock(lock_);
        // An earliest entry at or before now also returns true; setNow then leaves the clock where
        // it is.
        if (entries_.empty() || entries_.begin()->first.first > until) {
            return false;
        }
        next = entries_.begin()->first.first;
    }
    setNow(next);
    return true;
}

void VirtualScheduler::runUntilIdle() {
    drain();
}

void VirtualScheduler::advance(Nanos d) {
    // Example: now 1000 ns, advance(400ns), entries at 1100 and 1300: drain, clock to 1100, drain,
    // clock to 1300, drain, clock to 1400, final drain. Entries added while draining are found by
    // the next moveToNext if due by the target.
    const auto target = plus(now(), d);
    drain();
    while (moveToNext(target)) {
        drain();
    }
    setNow(target);
    drain();
}

bool VirtualScheduler::runAll(Nanos limit) {
    const auto until = plus(now(), limit);
    drain();
    while (moveToNext(until)) {
        drain();
    }
    // Repeating timers or entries beyond the limit leave this false.
    return pendingEntries() == 0;
}

void VirtualScheduler::runMain() {
    {
        std::lock_guard lock(lock_);
        // Cleared at both start and end, so a stopMain from an earlier run does not end this one;
        // a stop takes effect after the current step.
        stopMain_ = false;
    }
    auto stopped = [this] {
        std::lock_guard lock(lock_);
        return stopMain_;
    };
    for (;;) {
        while (!stopped() && step()) {
        }
        if (stopped() || !moveToNext(std::numeric_limits<std::uint64_t>::max())) {
            break;
        }
    }
    std::lock_guard lock(lock_);
    stopMain_ = false;
}

void VirtualScheduler::stopMain() {
    std::lock_guard lock(lock_);
    stopMain_ = true;
}

std::size_t VirtualScheduler::queuedJobs() const {
    std::lock_guard lock(lock_);
    return jobs_.size();
}

std::size_t VirtualScheduler::pendingEntries() const {
    std::lock_guard lock(lock_);
    return entries_.size();
}

std::optional<std::uint64_t> VirtualScheduler::nextDeadline() const {
    std::lock_guard lock(lock_);
    if (entries_.empty()) {
        return std::nullopt;
    }
    return entries_.begin()->first.first;
}

} // namespace platform::sim
