/*
 * Collects workspace notifications, the screen-unlock distributed notification, a global
 * left-mouse monitor and one accessibility observer per process into Event values for a single
 * handler. start registers the system-wide sources, and watch and unwatch add or drop per-process
 * observers. Every registration is kept as a token, monitor or observer, so stop, which the
 * destructor also runs, can undo it. Callbacks reach the watcher only through a weak pointer, and
 * send asserts that it runs on the main thread.
 */
#include "Corvane/watch/WindowWatch.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/system/SystemLog.h"

namespace corvane::app {

namespace pax = platform::ax;
namespace ws = platform::workspace;
namespace cg = platform::cg;
using Kind = WindowWatch::Event::Kind;

namespace {

// Distributed notification posted when the screen is unlocked; start reports it as a wake, like
// the workspace wake notifications.
constexpr std::string_view screenUnlocked = "com.apple.screenIsUnlocked";

// Maps the five application notifications that start registers to event kinds;
// didUnhideApplication takes the default branch, so an unhidden application arrives as shown.
Kind applicationKind(ws::Notification name) {
    switch (name) {
    case ws::Notification::didLaunchApplication:
        return Kind::launched;
    case ws::Notification::didTerminateApplication:
        return Kind::terminated;
    case ws::Notification::didActivateApplication:
        return Kind::activated;
    case ws::Notification::didHideApplication:
        return Kind::hidden;
    default:
        return Kind::shown;
    }
}

} // namespace

// Only the ax kind carries an element. The other factories leave name, element and point at their
// defaults, which keeps the defaulted equality meaningful.
WindowWatch::Event WindowWatch::Event::axNotification(std::string name, std::int32_t pid,
                                                      pax::ElementRef element) {
    Event event;
    event.kind = Kind::ax;
    event.name = std::move(name);
    event.pid = pid;
    event.element = element;
    return event;
}

WindowWatch::Event WindowWatch::Event::application(Kind kind, std::int32_t pid) {
    Event event;
    event.kind = kind;
    event.pid = pid;
    return event;
}

WindowWatch::Event WindowWatch::Event::mouseDownAt(corvane::Point point) {
    Event event;
    event.kind = Kind::mouseDown;
    event.point = point;
    return event;
}

WindowWatch::Event WindowWatch::Event::plain(Kind kind) {
    Event event;
    event.kind = kind;
    return event;
}

// The constructor is private, so every watcher is owned by a shared_ptr, which weak_from_this in
// start and watch needs to give a live weak pointer.
std::shared_ptr<WindowWatch> WindowWatch::make() {
    return std::shared_ptr<WindowWatch>(new WindowWatch());
}

WindowWatch::~WindowWatch() {
    stop();
}

// Events that arrive while no handler is set are dropped.
void WindowWatch::send(const Event& event) {
    platform::dispatch::assertMain();
    if (handler) {
        handler(event);
    }
}

void WindowWatch::start() {
    // Every closure holds the watcher weakly: a registration that outlives it sends nothing.
    const std::weak_ptr<WindowWatch> weak = weak_from_this();
    const auto sendTo = [weak](const Event& event) {
        if (auto self = weak.lock()) {
            self->send(event);
        }
    };
    for (const auto name : {ws::Notification::didLaunchApplication, ws::Notification::didTerminateApplication,
                            ws::Notification::didActivateApplication, ws::Notification::didHideApplication,
                            ws::Notification::didUnhideApplication}) {
        // A notification without an application record is ignored, since the event needs its
        // process identifier.
        tokens_.push_back(ws::addObserver(name, [sendTo](const ws::NotificationInfo& info) {
            if (info.application) {
                sendTo(Event::application(applicationKind(info.name), info.application->pid));
            }
        }));
    }
    tokens_.push_back(
        ws::addObserver(ws::Notification::activeSpaceDidChange,
                        [sendTo](const ws::NotificationInfo&) { sendTo(Event::plain(Kind::space)); }));
    for (const auto name : {ws::Notification::didWake, ws::Notification::screensDidWake,
                            ws::Notification::sessionDidBecomeActive}) {
        tokens_.push_back(ws::addObserver(
            name, [sendTo](const ws::NotificationInfo&) { sendTo(Event::plain(Kind::wake)); }));
    }
    tokens_.push_back(ws::addDistributedObserver(
        std::string(screenUnlocked), [sendTo](const std::string&) { sendTo(Event::plain(Kind::wake)); }));
    tokens_.push_back(
        ws::addObserver(ws::Notification::screenParametersDidChange,
                        [sendTo](const ws::NotificationInfo&) { sendTo(Event::plain(Kind::screens)); }));
    // Left up and down map to their own kinds, the press with its location; any other event type
    // the monitor delivers is reported as a drag.
    mouse_ = ws::addGlobalMonitor(mouseMask, [sendTo](const cg::Event& event) {
        switch (event.type) {
        case cg::leftMouseUp:
            sendTo(Event::plain(Kind::mouseUp));
            break;
        case cg::leftMouseDown:
            sendTo(Event::mouseDownAt(event.location));
            break;
        default:
            sendTo(Event::plain(Kind::mouseDragged));
            break;
        }
    });
}

// A second call for the same process is ignored, so an application has at most one observer. A
// failed creation stores nothing, so a later call tries again.
void WindowWatch::watch(std::int32_t pid) {
    if (observers_.count(pid) > 0) {
        return;
    }
    const std::weak_ptr<WindowWatch> weak = weak_from_this();
    auto created = pax::createObserver(pid, [weak](const pax::ElementRef& element, const std::string& name) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // The process comes from the element, not from the pid given to watch; if the lookup
        // fails, the event carries 0.
        const auto [error, owner] = pax::pid(element);
        self->send(Event::axNotification(name, error == pax::success ? owner : 0, element));
    });
    if (created.error != pax::success || !created.observer) {
        platform::system::log("Corvane: " + std::to_string(pid) + " 감시를 못 걸음");
        return;
    }
    const auto app = pax::application(pid);
    // Only the application-wide notifications are added here; the per-window ones go on through
    // observer() and come off through unwatchWindow.
    for (const auto name : appNotifications) {
        created.observer->addNotification(app, name);
    }
    created.observer->addToMainRunLoop();
    observers_[pid] = created.observer;
}

// Does nothing when the application has no observer, as after unwatch or a failed watch.
void WindowWatch::unwatchWindow(const pax::ElementRef& window, std::int32_t pid) {
    const auto it = observers_.find(pid);
    if (it == observers_.end()) {
        return;
    }
    for (const auto name : windowNotifications) {
        it->second->removeNotification(window, name);
    }
}

void WindowWatch::unwatch(std::int32_t pid) {
    const auto it = observers_.find(pid);
    if (it == observers_.end()) {
        return;
    }
    // This copy keeps the observer alive after erase, so it can still be taken off the run loop.
    const auto observer = it->second;
    observers_.erase(it);
    observer->removeFromMainRunLoop();
}

// Leaves the tokens, the monitor and the observer map empty, so a second call, such as the
// destructor's after the owner's, does nothing.
void WindowWatch::stop() {
    for (const auto token : tokens_) {
        ws::removeObserver(token);
    }
    tokens_.clear();
    if (mouse_) {
        ws::removeMonitor(*mouse_);
        mouse_.reset();
    }
    for (const auto& [pid, observer] : observers_) {
        observer->removeFromMainRunLoop();
    }
    observers_.clear();
}

// Null when the process is not watched.
std::shared_ptr<pax::Observer> WindowWatch::observer(std::int32_t pid) const {
    const auto it = observers_.find(pid);
    return it != observers_.end() ? it->second : nullptr;
}

std::string_view toString(Kind kind) {
    switch (kind) {
    case Kind::ax:
        return "ax";
    case Kind::launched:
        return "launched";
    case Kind::terminated:
        return "terminated";
    case Kind::activated:
        return "activated";
    case Kind::hidden:
        return "hidden";
    case Kind::shown:
        return "shown";
    case Kind::mouseDown:
        return "mouseDown";
    case Kind::screens:
        return "screens";
    case Kind::space:
        return "space";
    case Kind::wake:
        return "wake";
    case Kind::mouseDragged:
        return "mouseDragged";
    case Kind::mouseUp:
        return "mouseUp";
    }
    // Reached only by a value outside the enumerators.
    return "wake";
}

} // namespace corvane::app
