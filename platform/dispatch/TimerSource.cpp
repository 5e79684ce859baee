/*
 * Wraps the scheduler's one-shot `at` callbacks into a repeating, suspendable, cancellable timer.
 * `schedule` stores the deadline and interval, and `resume` arms a single backend callback. When
 * that callback fires it computes the next deadline, re-arms, and hands one handler call to the
 * queue or run loop through `post_`. A generation counter makes callbacks from earlier armings do
 * nothing, and `handlerPending_` merges firings that come while a call is still queued. All state
 * is guarded by `lock_`.
 */
#include "platform/dispatch/TimerSource.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"

namespace platform::dispatch {

std::shared_ptr<TimerSource> TimerSource::make(const Queue& queue) {
    // The scheduler is looked up on each post, so the call goes to whichever scheduler is
    // installed when the timer fires.
    return std::make_shared<TimerSource>([queue](Task task) { scheduler().async(queue, std::move(task)); });
}

std::shared_ptr<TimerSource> TimerSource::make(std::shared_ptr<RunLoop> runLoop) {
    // The timer holds the loop only weakly; once the loop is gone, firings are dropped rather than
    // keeping it alive.
    std::weak_ptr<RunLoop> weakLoop = runLoop;
    return std::make_shared<TimerSource>([weakLoop](Task task) {
        if (auto loop = weakLoop.lock()) {
            loop->perform(std::move(task));
        }
    });
}

TimerSource::~TimerSource() {
    // Withdraws the pending backend callback; a callback already running finds the weak pointer
    // expired and does nothing.
    disarm();
}

void TimerSource::setHandler(Task handler) {
    std::lock_guard lock(lock_);
    // Ignored after cancel so a cancelled timer never holds the handler's captures again.
    if (!cancelled_) {
        handler_ = std::move(handler);
    }
}

void TimerSource::schedule(std::uint64_t deadline, std::optional<Nanos> interval, Nanos leeway) {
    std::lock_guard lock(lock_);
    if (cancelled_) {
        return;
    }
    disarm();
    deadline_ = deadline;
    // A zero or negative interval makes a one-shot timer.
    interval_ = (interval && interval->count() > 0) ? interval : std::nullopt;
    leeway_ = leeway;
    // Arms only when resumed, so before `resume()` this just stores the schedule.
    arm();
}

void TimerSource::scheduleAfter(Nanos delay, std::optional<Nanos> interval, Nanos leeway) {
    schedule(deadlineAfter(delay), interval, leeway);
}

void TimerSource::resume() {
    std::lock_guard lock(lock_);
    if (cancelled_ || resumed_) {
        return;
    }
    resumed_ = true;
    arm();
}

void TimerSource::suspend() {
    std::lock_guard lock(lock_);
    // The deadline is kept, so a later `resume()` re-arms at it, and it fires at once if it has
    // already passed.
    resumed_ = false;
    disarm();
}

void TimerSource::cancel() {
    // Declared before the lock guard, so the old handler and its captures are destroyed after the
    // lock is released.
    Task dropped;
    std::lock_guard lock(lock_);
    cancelled_ = true;
    disarm();
    dropped.swap(handler_);
}

bool TimerSource::isCancelled() const {
    std::lock_guard lock(lock_);
    return cancelled_;
}

std::optional<std::uint64_t> TimerSource::nextDeadline() const {
    std::lock_guard lock(lock_);
    if (cancelled_ || !resumed_) {
        return std::nullopt;
    }
    return deadline_;
}

std::optional<Nanos> TimerSource::interval() const {
    std::lock_guard lock(lock_);
    return interval_;
}

Nanos TimerSource::leeway() const {
    std::lock_guard lock(lock_);
    return leeway_;
}

// Callers hold lock_.
void TimerSource::arm() {
    // `token_` guards against arming twice, so there is at most one backend callback per timer.
    if (!resumed_ || cancelled_ || !deadline_ || token_) {
        return;
    }
    // Each arming gets a new generation, and `disarm` bumps it too. After arm (1), reschedule
    // (disarm 2, arm 3), a callback carrying 1 that was not withdrawn in time is ignored in
    // `fired`.
    const auto generation = ++generation_;
    std::weak_ptr<TimerSource> weak = weak_from_this();
    auto backend = schedulerPtr();
    token_ = backend->at(*deadline_, [weak, generation] {
        if (auto self = weak.lock()) {
            self->fired(generation);
        }
    });
    // Remembered so `disarm` cancels on the scheduler that holds the token, even if another one
    // has been installed since.
    armedOn_ = backend;
}

void TimerSource::disarm() {
    ++generation_;
    if (token_) {
        if (auto backend = armedOn_.lock()) {
            backend->cancelAt(*token_);
        }
        token_.reset();
    }
}

void TimerSource::fired(std::uint64_t generation) {
    std::lock_guard lock(lock_);
    if (generation != generation_ || cancelled_) {
        return;
    }
    token_.reset();
    const auto firedAt = *deadline_;
    if (interval_) {
        // Skip the periods that are already over, keeping the phase of the schedule.
        const auto now = scheduler().uptimeNanos();
        const auto period = static_cast<std::uint64_t>(interval_->count());
        auto next = firedAt + period;
        if (next <= now) {
            // Jumps to the first period boundary after now. For example, firedAt 100, period 30
            // and now 175 give 130, which is not after now, so 100 + 30 × (75 / 30 + 1) = 190.
            next = firedAt + period * ((now - firedAt) / period + 1);
        }
        deadline_ = next;
    } else {
        deadline_.reset();
    }
    arm();
    // A call is still queued, so this firing is merged into it.
    if (handlerPending_) {
        return;
    }
    handlerPending_ = true;
    std::weak_ptr<TimerSource> weak = weak_from_this();
    post_([weak] {
        if (auto self = weak.lock()) {
            self->runHandler();
        }
    });
}

void TimerSource::runHandler() {
    Task handler;
    {
        std::lock_guard lock(lock_);
        // Cleared before the handler runs, so a firing during the handler queues a fresh call.
        handlerPending_ = false;
        if (cancelled_) {
            return;
        }
        // The handler is copied and run outside the lock, so other threads can use the timer while
        // it runs.
        handler = handler_;
    }
    if (handler) {
        handler();
    }
}

} // namespace platform::dispatch
