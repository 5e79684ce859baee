#include "platform/dispatch/RunLoop.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Scheduler.h"

#include <algorithm>
#include <vector>

namespace platform::dispatch {

struct RunLoopCompletion {
    bool done = false;
    bool ran = false;
};

namespace {

// One lock for every non-main run loop and the thread records: the harness's idle test reads them together.
std::mutex& loopsLock() {
    static std::mutex lock;
    return lock;
}
// Signalled whenever a thread may have become idle, and when a job completes.
std::condition_variable& loopsChanged() {
    static std::condition_variable changed;
    return changed;
}

struct ThreadRecord {
    std::weak_ptr<RunLoop> loop;
    int blocked = 0;
    bool ended = false;
};

struct Block {
    std::shared_ptr<ThreadRecord> record;
    bool active = true;
};

std::vector<std::shared_ptr<ThreadRecord>>& records() {
    static std::vector<std::shared_ptr<ThreadRecord>> all;
    return all;
}

thread_local std::shared_ptr<RunLoop> threadLoop;
thread_local std::shared_ptr<ThreadRecord> threadRecord;

bool busy(const ThreadRecord& record) {
    if (record.ended) {
        return false;
    }
    if (record.blocked > 0) {
        return false;
    }
    auto loop = record.loop.lock();
    return !(loop && loop->waitsForWork());
}

} // namespace

namespace detail {

// Called by Thread::start before the thread exists, so that the harness counts it busy from then on.
std::shared_ptr<void> registerThread(const std::shared_ptr<RunLoop>& loop) {
    auto record = std::make_shared<ThreadRecord>();
    record->loop = loop;
    std::lock_guard lock(loopsLock());
    auto& all = records();
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& r) { return r->ended; }), all.end());
    all.push_back(record);
    return record;
}

// Called on the new thread before its body runs.
void enterThread(const std::shared_ptr<RunLoop>& loop, const std::shared_ptr<void>& record) {
    threadLoop = loop;
    threadRecord = std::static_pointer_cast<ThreadRecord>(record);
}

// Called on the Thread after its body returned.
void unregisterThread() {
    if (threadLoop) {
        threadLoop->finish();
    }
    {
        std::lock_guard lock(loopsLock());
        if (threadRecord) {
            threadRecord->ended = true;
        }
    }
    loopsChanged().notify_all();
    threadRecord.reset();
    threadLoop.reset();
}

void waitForThreadsIdle() {
    std::unique_lock lock(loopsLock());
    loopsChanged().wait(lock, [] {
        const auto& all = records();
        return std::none_of(all.begin(), all.end(), [](const auto& r) { return busy(*r); });
    });
}

BlockToken block() {
    std::lock_guard lock(loopsLock());
    if (!threadRecord) {
        return nullptr;
    }
    ++threadRecord->blocked;
    loopsChanged().notify_all();
    return std::make_shared<Block>(Block{threadRecord, true});
}

void unblock(const BlockToken& token) {
    if (!token) {
        return;
    }
    std::lock_guard lock(loopsLock());
    auto& entry = *std::static_pointer_cast<Block>(token);
    if (entry.active) {
        entry.active = false;
        --entry.record->blocked;
    }
}

} // namespace detail

std::shared_ptr<RunLoop> RunLoop::main() {
    static const auto mainLoop = std::make_shared<RunLoop>(true);
    return mainLoop;
}

std::shared_ptr<RunLoop> RunLoop::current() {
    if (threadLoop) {
        return threadLoop;
    }
    if (scheduler().isMainThread()) {
        return main();
    }
    // A thread not started through Thread (a queue's worker): a loop of its own, kept for the thread's life.
    threadLoop = std::make_shared<RunLoop>(false);
    return threadLoop;
}

void RunLoop::perform(Task task) {
    if (isMain_) {
        scheduler().async(mainQueue(), std::move(task));
        return;
    }
    {
        std::lock_guard lock(loopsLock());
        if (finished_) {
            return;
        }
        work_.push_back(Job{std::move(task), nullptr});
    }
    wake_.notify_all();
}

bool RunLoop::performAndWait(Task task) {
    if (isMain_) {
        if (scheduler().isMainThread()) {
            task();
            return true;
        }
        // While this thread waits for the main thread it must not hold the virtual-time harness back. The
        // token is made under the wait's lock, so the main-queue work, which needs that lock to finish,
        // always finds it and marks this thread busy again before waking it.
        struct Wait {
            std::mutex lock;
            std::condition_variable done;
            bool finished = false;
            detail::BlockToken token;
        };
        auto wait = std::make_shared<Wait>();
        perform([task = std::move(task), wait] {
            task();
            std::lock_guard lock(wait->lock);
            detail::unblock(wait->token);
            wait->finished = true;
            wait->done.notify_all();
        });
        std::unique_lock lock(wait->lock);
        if (!wait->finished) {
            wait->token = detail::block();
            wait->done.wait(lock, [&] { return wait->finished; });
        }
        detail::unblock(wait->token);
        return true;
    }
    if (threadLoop.get() == this) {
        task();
        return true;
    }
    auto completion = std::make_shared<RunLoopCompletion>();
    std::unique_lock lock(loopsLock());
    if (finished_) {
        return false;
    }
    work_.push_back(Job{std::move(task), completion});
    wake_.notify_all();
    loopsChanged().wait(lock, [&] { return completion->done; });
    return completion->ran;
}

void RunLoop::run() {
    if (isMain_) {
        scheduler().runMain();
        return;
    }
    std::unique_lock lock(loopsLock());
    running_ = true;
    // A stop that came before run() counts: a thread may be told to end before its body reaches run().
    while (!stopRequested_) {
        if (work_.empty()) {
            waiting_ = true;
            loopsChanged().notify_all();
            wake_.wait(lock, [&] { return stopRequested_ || !work_.empty(); });
            waiting_ = false;
            continue;
        }
        auto job = std::move(work_.front());
        work_.pop_front();
        lock.unlock();
        job.task();
        lock.lock();
        if (job.completion) {
            job.completion->done = true;
            job.completion->ran = true;
        }
        loopsChanged().notify_all();
    }
    running_ = false;
    stopRequested_ = false;
    loopsChanged().notify_all();
}

void RunLoop::stop() {
    if (isMain_) {
        scheduler().stopMain();
        return;
    }
    {
        std::lock_guard lock(loopsLock());
        stopRequested_ = true;
    }
    wake_.notify_all();
}

bool RunLoop::isRunning() const {
    std::lock_guard lock(loopsLock());
    return running_;
}

void RunLoop::finish() {
    {
        std::lock_guard lock(loopsLock());
        finished_ = true;
        for (auto& job : work_) {
            if (job.completion) {
                job.completion->done = true;
            }
        }
        work_.clear();
    }
    loopsChanged().notify_all();
}

void RunLoopSource::addTo(std::shared_ptr<RunLoop> runLoop) {
    std::lock_guard lock(lock_);
    if (valid_) {
        runLoop_ = runLoop;
    }
}

void RunLoopSource::remove() {
    std::lock_guard lock(lock_);
    runLoop_.reset();
}

void RunLoopSource::invalidate() {
    std::lock_guard lock(lock_);
    valid_ = false;
    runLoop_.reset();
}

bool RunLoopSource::isValid() const {
    std::lock_guard lock(lock_);
    return valid_;
}

std::shared_ptr<RunLoop> RunLoopSource::runLoop() const {
    std::lock_guard lock(lock_);
    return runLoop_.lock();
}

bool RunLoopSource::deliver(Task task, bool wait) {
    auto loop = runLoop();
    if (!loop) {
        return false;
    }
    if (wait) {
        return loop->performAndWait(std::move(task));
    }
    loop->perform(std::move(task));
    return true;
}

} // namespace platform::dispatch
