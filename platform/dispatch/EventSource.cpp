/*
 * Turns scheduler callbacks for signals and process exits into handler calls on a chosen queue. A
 * factory makes the source, registers a watcher whose callback holds only a weak pointer and calls
 * arrived(), then attaches the returned registration so it lives as long as the source. Delivery
 * is driven by four flags under one mutex: arrived() sets waiting_, and deliver() hands one call
 * to the queue only when the source is resumed, not cancelled, waiting and has no call queued yet.
 * When the queued call runs, it clears queued_ and copies the handler under the lock, then calls
 * it unlocked.
 */
#include "platform/dispatch/EventSource.h"

#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/SourceWatcher.h"

namespace platform::dispatch {

namespace {
template <typename Watch> std::shared_ptr<EventSource> makeSource(const Queue& queue, Watch watch) {
    auto source = std::make_shared<EventSource>(queue);
    std::weak_ptr<EventSource> weak = source;
    // A weak pointer, so the watcher never keeps the source alive; an event after the source is
    // gone is ignored.
    auto registration = watch([weak] {
        if (auto self = weak.lock()) {
            self->arrived();
        }
    });
    // If the source was cancelled before this point, attach() drops the registration instead of
    // keeping it.
    source->attach(std::move(registration));
    return source;
}
} // namespace

void holdSignal(int signalNumber) {
    ::platform::detail::holdSignal(signalNumber);
}

std::shared_ptr<EventSource> EventSource::signal(int signalNumber, const Queue& queue) {
    return makeSource(queue, [signalNumber](Task onEvent) {
        return scheduler().watchSignal(signalNumber, std::move(onEvent));
    });
}

std::shared_ptr<EventSource> EventSource::processExit(int pid, const Queue& queue) {
    return makeSource(queue,
                      [pid](Task onEvent) { return scheduler().watchProcessExit(pid, std::move(onEvent)); });
}

void EventSource::attach(std::shared_ptr<void> registration) {
    std::lock_guard lock(lock_);
    if (!cancelled_) {
        registration_ = std::move(registration);
    }
}

void EventSource::setHandler(Task handler) {
    std::lock_guard lock(lock_);
    if (!cancelled_) {
        handler_ = std::move(handler);
    }
}

void EventSource::resume() {
    {
        std::lock_guard lock(lock_);
        // A second resume, or a resume after cancel, does nothing.
        if (cancelled_ || resumed_) {
            return;
        }
        resumed_ = true;
    }
    // Hands on any event that arrived while the source was suspended.
    deliver();
}

void EventSource::cancel() {
    // Declared before the lock guard, so the old handler and registration are destroyed after the
    // lock is released.
    Task handler;
    std::shared_ptr<void> registration;
    std::lock_guard lock(lock_);
    cancelled_ = true;
    handler.swap(handler_);
    registration.swap(registration_);
}

bool EventSource::isCancelled() const {
    std::lock_guard lock(lock_);
    return cancelled_;
}

void EventSource::arrived() {
    {
        std::lock_guard lock(lock_);
        waiting_ = true;
    }
    deliver();
}

void EventSource::deliver() {
    {
        std::lock_guard lock(lock_);
        // An arrival while a call is already queued only leaves waiting_ set and queues nothing
        // new.
        if (cancelled_ || !resumed_ || !waiting_ || queued_) {
            return;
        }
        waiting_ = false;
        queued_ = true;
    }
    // Weak, so a queued call does not keep the source alive; a source gone before its turn is
    // skipped.
    std::weak_ptr<EventSource> weak = weak_from_this();
    scheduler().async(queue_, [weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        Task handler;
        {
            std::lock_guard lock(self->lock_);
            // Cleared before the cancel check, so once this call has started a later arrival may
            // queue another.
            self->queued_ = false;
            if (self->cancelled_) {
                return;
            }
            // Copied under the lock and called after unlocking, so the handler may call setHandler
            // or cancel without deadlocking.
            handler = self->handler_;
        }
        if (handler) {
            handler();
        }
    });
}

} // namespace platform::dispatch
