#pragma once

#include "platform/dispatch/DispatchTypes.h"

#include <memory>
#include <mutex>

namespace platform::dispatch {

// A source of outside events whose handler runs on a queue: a signal (SIGTERM, SIGINT) or the end of a
// process. Made suspended: set the handler, then resume(). Events that arrive while suspended are kept and
// delivered on resume(); several that arrive before the handler runs are merged into one call.
//
//  - Signal source: while one exists for a signal, that signal no longer ends the process; each arrival
//    runs the handler. Virtual time: fired by sim::VirtualScheduler::raiseSignal.
//  - Process-exit source: fires once when the process ends (a process that is already gone fires at once).
//    Real time uses a Linux pidfd; virtual time: fired by sim::VirtualScheduler::processExited (the
//    simulated desktop calls it when an application ends).
// For a program's first step, before anything else is set up: from now on the signal no longer ends this
// process, and one that arrives before any signal source for it exists is kept for the first source made, so
// a signal during the start is handled as one that comes later. Real processes only: it needs no installed
// scheduler, and the simulated desktop's signals never end a process anyway.
void holdSignal(int signalNumber);

class EventSource : public std::enable_shared_from_this<EventSource> {
public:
    static std::shared_ptr<EventSource> signal(int signalNumber, const Queue& queue);
    static std::shared_ptr<EventSource> processExit(int pid, const Queue& queue);

    void setHandler(Task handler);
    void resume();
    // Stops the source and drops the handler; a call already handed to the queue does not run.
    void cancel();
    bool isCancelled() const;

    explicit EventSource(Queue queue) : queue_(std::move(queue)) {}
    // Internal: keeps the scheduler's registration alive as long as the source.
    void attach(std::shared_ptr<void> registration);
    void arrived();

private:
    void deliver();

    Queue queue_;
    mutable std::mutex lock_;
    Task handler_;
    std::shared_ptr<void> registration_;
    bool resumed_ = false;
    bool cancelled_ = false;
    bool waiting_ = false; // an event arrived and was not yet handed to the queue
    bool queued_ = false;  // a handler call is on the queue
};

} // namespace platform::dispatch
