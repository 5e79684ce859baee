/*
 * Serves one session event tap on a thread of its own. start creates the tap port, stores the port
 * and its run-loop source under the lock, then starts a thread that adds the source to its run
 * loop and runs it, and returns once that thread has published its loop. stop takes all three out
 * under the lock, disables and invalidates them, stops the loop and joins the thread, so no
 * handler runs after it returns. handle passes events to the handler and switches the tap back on
 * after the system switches it off.
 */
#include "Corvane/input/EventTap.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/system/SystemLog.h"

#include <utility>

namespace corvane::app {

namespace cg = platform::cg;
namespace dispatch = platform::dispatch;

EventTap::EventTap(std::string name, cg::EventMask mask, cg::TapOptions options, Handler handler)
    : name_(std::move(name)), mask_(mask), options_(options), handler_(std::move(handler)) {}

EventTap::~EventTap() {
    stop();
}

bool EventTap::start() {
    {
        std::lock_guard guard(lock_);
        // A start while running does nothing and reports true.
        if (port_) {
            return true;
        }
    }
    // The callback reaches the tap unretained: stop() ends the thread before the tap can go away.
    auto port = cg::createEventTap(
        cg::TapLocation::session, cg::TapPlacement::headInsert, options_, mask_,
        [this](cg::EventType type, const cg::Event& event) { return handle(type, event); });
    if (!port) {
        platform::system::log("Corvane: 입력 탭 " + name_ + " 을 못 만듦 (손쉬운 사용 권한?)");
        // Fails without a thread, so isRunning stays false.
        return false;
    }
    auto source = port->runLoopSource();
    {
        std::lock_guard guard(lock_);
        port_ = port;
        source_ = source;
    }
    auto ready = std::make_shared<dispatch::Semaphore>(0);
    thread_ = dispatch::Thread::start("Corvane 입력 " + name_, dispatch::QoS::userInteractive, [this, ready] {
        auto runLoop = dispatch::RunLoop::current();
        std::shared_ptr<dispatch::RunLoopSource> served;
        {
            std::lock_guard guard(lock_);
            runLoop_ = runLoop;
            served = source_;
        }
        if (served) {
            served->addTo(runLoop);
        }
        // stop() may come before run() starts: the loop keeps that stop, so run() then returns at once.
        ready->signal();
        runLoop->run();
    });
    // Waits until the thread has stored runLoop_, so a stop right after start finds the loop to
    // end.
    ready->wait();
    platform::system::log("Corvane: 입력 탭 " + name_ + " 시작");
    return true;
}

void EventTap::stop() {
    std::shared_ptr<cg::EventTap> port;
    std::shared_ptr<dispatch::RunLoopSource> source;
    std::shared_ptr<dispatch::RunLoop> runLoop;
    {
        std::lock_guard guard(lock_);
        port = std::exchange(port_, nullptr);
        source = std::exchange(source_, nullptr);
        runLoop = std::exchange(runLoop_, nullptr);
    }
    // A tap never started, or already stopped, leaves port_ empty, so a second stop or the
    // destructor's call does nothing.
    if (!port) {
        return;
    }
    // The tap is disabled and invalidated before the loop stops, so no further events reach the
    // handler while the thread ends.
    port->setEnabled(false);
    if (source) {
        source->invalidate();
    }
    port->invalidate();
    if (runLoop) {
        runLoop->stop();
    }
    // After the join the handler cannot run again, which is what lets the callback capture this
    // without a reference.
    if (auto thread = std::exchange(thread_, nullptr)) {
        thread->join();
    }
    platform::system::log("Corvane: 입력 탭 " + name_ + " 멈춤");
}

std::optional<cg::Event> EventTap::handle(cg::EventType type, const cg::Event& event) {
    if (type != cg::tapDisabledByTimeout && type != cg::tapDisabledByUserInput) {
        // The handler's true swallows (nullopt); false, or no handler, passes the event on.
        return handler_ && handler_(type, event) ? std::nullopt : std::optional<cg::Event>(event);
    }
    std::shared_ptr<cg::EventTap> port;
    int count = 0;
    {
        std::lock_guard guard(lock_);
        port = port_;
        // The count rises only when the tap is still owned; once stop has taken the port, the
        // notice is passed on and nothing is switched on.
        if (port) {
            count = ++reenables_;
        }
    }
    if (!port) {
        return event;
    }
    port->setEnabled(true);
    const std::string reason = type == cg::tapDisabledByTimeout ? "시간 초과" : "사용자 입력";
    platform::system::log("Corvane: 입력 탭 " + name_ + " 다시 켬 (" + reason + ", " + std::to_string(count) +
                          "번째)");
    return event;
}

// Reads four flag bits and ignores the rest: control and shift flags give {control, shift}.
core::ModifierSet EventTap::modifiers(cg::EventFlags flags) {
    core::ModifierSet set;
    if (flags & cg::flagControl) {
        set.insert(core::Modifier::control);
    }
    if (flags & cg::flagOption) {
        set.insert(core::Modifier::option);
    }
    if (flags & cg::flagCommand) {
        set.insert(core::Modifier::command);
    }
    if (flags & cg::flagShift) {
        set.insert(core::Modifier::shift);
    }
    return set;
}

int EventTap::reenables() const {
    std::lock_guard guard(lock_);
    return reenables_;
}

bool EventTap::isRunning() const {
    std::lock_guard guard(lock_);
    return port_ != nullptr;
}

} // namespace corvane::app
