#pragma once

#include "platform/dispatch/DispatchTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class Scheduler;
}

namespace platform::dispatch {

class RunLoop;

// A timer that runs its handler on a queue (or on a run loop). Made suspended: set the handler, schedule,
// then resume(); cancel() stops it for good.
//
//   timer = TimerSource::make(mainQueue());
//   timer->setHandler([weak] { if (auto e = weak.lock()) e->echoTick(); });
//   timer->scheduleAfter(3ms, 3ms);      // first 3 ms from now, then every 3 ms
//   timer->resume();
//   timer->scheduleAfter(30ms, 30ms);    // rescheduled in place: the old schedule is dropped
//   timer->cancel();
//
// A firing hands one handler call to the queue; while that call has not run yet further firings are merged
// into it (a busy main thread gets one late tick, not a burst). Missed periods are skipped, keeping the
// phase. The leeway is accepted for the record: the real scheduler fires as soon as it can, the virtual one
// exactly on time. Thread-safe.
class TimerSource : public std::enable_shared_from_this<TimerSource> {
public:
    static std::shared_ptr<TimerSource> make(const Queue& queue);
    // A run-loop timer: the handler is performed on that run loop (the main run loop is the main queue).
    static std::shared_ptr<TimerSource> make(std::shared_ptr<RunLoop> runLoop);

    void setHandler(Task handler);
    // First firing at `deadline` (uptime nanoseconds; a past deadline fires at once), then every `interval`
    // when given, else once. Replaces any earlier schedule.
    void schedule(std::uint64_t deadline, std::optional<Nanos> interval = std::nullopt,
                  Nanos leeway = Nanos{0});
    void scheduleAfter(Nanos delay, std::optional<Nanos> interval = std::nullopt, Nanos leeway = Nanos{0});
    void resume();
    void suspend();
    // Stops the timer for good and drops the handler (and what it captured). A handler call already handed
    // to the queue does not run.
    void cancel();
    bool isCancelled() const;
    // The next deadline while armed and resumed.
    std::optional<std::uint64_t> nextDeadline() const;
    std::optional<Nanos> interval() const;
    Nanos leeway() const;

    explicit TimerSource(std::function<void(Task)> post) : post_(std::move(post)) {}
    ~TimerSource();

private:
    void arm();
    void disarm();
    void fired(std::uint64_t generation);
    void runHandler();

    std::function<void(Task)> post_;
    mutable std::recursive_mutex lock_;
    Task handler_;
    std::optional<std::uint64_t> deadline_;
    std::optional<Nanos> interval_;
    Nanos leeway_{0};
    bool resumed_ = false;
    bool cancelled_ = false;
    bool handlerPending_ = false;
    std::uint64_t generation_ = 0;
    std::optional<std::uint64_t> token_;
    // The scheduler the pending firing belongs to (a test may have installed another one since).
    std::weak_ptr<Scheduler> armedOn_;
};

} // namespace platform::dispatch
