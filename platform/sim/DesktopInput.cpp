// Input on the simulated desktop: device events pass the event taps, then reach windows and monitors.
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopState.h"

#include <cmath>

namespace platform::sim {

namespace {

// Counts as mouse input every left, right and other button press, release and drag, plus plain
// moves and scroll-wheel events; key and flagsChanged events are not mouse input, so they skip
// window targeting, title-bar drags and pointer routing.
bool isMouse(cg::EventType type) {
    return type == cg::leftMouseDown || type == cg::leftMouseUp || type == cg::leftMouseDragged ||
           type == cg::rightMouseDown || type == cg::rightMouseUp || type == cg::rightMouseDragged ||
           type == cg::otherMouseDown || type == cg::otherMouseUp || type == cg::otherMouseDragged ||
           type == cg::mouseMoved || type == cg::scrollWheel;
}

// Only the three press types count, so in routeToOwnWindows only a press can start a capture, and
// releases and drags stay with the owner that pressed.
bool isDown(cg::EventType type) {
    return type == cg::leftMouseDown || type == cg::rightMouseDown || type == cg::otherMouseDown;
}

// flagsChanged is left out on purpose of this test, so modifier changes never enter the key-fate
// log.
bool isKey(cg::EventType type) {
    return type == cg::keyDown || type == cg::keyUp;
}

} // namespace

// Keeps a bounded log of what became of each key press and release, naming either the process that
// received it or the tap that swallowed it; non-key events return at once.
void DesktopState::recordKeyFate(const cg::Event& event, std::optional<Pid> receiver,
                                 std::optional<TapIdentity> swallowedBy) {
    if (!isKey(event.type)) {
        return;
    }
    keyFates.push_back(KeyFate{event.type, event.keyCode(), event.flags, event.isAutorepeat(),
                               event.timestamp, receiver, swallowedBy});
    // The size is checked after the push, so the log never holds more than maxKeyFates entries:
    // with a limit of 3, a fourth key event pushes out the oldest.
    if (keyFates.size() > Desktop::maxKeyFates) {
        keyFates.pop_front();
    }
}

// Runs with the state already held, through feed's withState call. It logs key fates, picks the
// target window for mouse events, handles click-to-activate and title-bar drags of other
// processes' windows, routes to this process's windows, then queues monitor callbacks.
void DesktopState::deliverInput(const cg::Event& event) {
    // Whether the event goes to this process (local monitors) or to another application (global ones).
    bool toSelf = frontmost == options.ownPid;
    // The receiver logged is the frontmost process, and it may be empty when no process is
    // frontmost.
    recordKeyFate(event, frontmost, std::nullopt);
    if (isMouse(event.type)) {
        auto target = windowAt(event.location);
        // While a drag is under way, the dragged window stays the target even after the pointer
        // leaves it.
        if (drag) {
            target = drag->window;
        }
        // For mouse events the target window's own flag decides local versus global. With no
        // window under the pointer, toSelf is false, so only global monitors see the event.
        toSelf = target && windows.at(*target).own;
        // Only a left press on another process's window activates that process and raises the
        // window; presses on this process's own windows are left to routeToOwnWindows.
        if (event.type == cg::leftMouseDown && target && !toSelf) {
            SimWindow& w = windows.at(*target);
            activate(w.pid);
            raise(w.number);
            // The title bar is a strip at the frame's origin, as wide as the frame and
            // titleBarHeight tall, and full-screen windows never start a drag.
            if (!w.fullScreen &&
                rectContains(Rect{w.frame.origin.x, w.frame.origin.y, w.frame.size.width, titleBarHeight},
                             event.location)) {
                // The grab offset keeps the point under the pointer fixed: a frame at (100,50)
                // pressed at (130,60) stores (30,10).
                drag = Drag{w.number,
                            {event.location.x - w.frame.origin.x, event.location.y - w.frame.origin.y}};
            }
        } else if (event.type == cg::leftMouseDragged && drag) {
            if (SimWindow* w = window(drag->window)) {
                // The new origin is the pointer minus the offset, so dragging to (200,120) with
                // offset (30,10) moves the origin to (170,110) with the size unchanged. If the
                // window is gone, nothing moves.
                setFrameNow(*w,
                            Rect{Point{event.location.x - drag->offset.x, event.location.y - drag->offset.y},
                                 w->frame.size});
            }
        } else if (event.type == cg::leftMouseUp) {
            // Any left release ends the drag, whichever window it lands on.
            drag.reset();
        }
    }
    // Routing comes after activation and raising, so its own windowAt lookup already sees the
    // raised window order.
    routeToOwnWindows(event);
    for (const auto& [id, monitor] : monitors) {
        // Global monitors get only events bound for other applications, and local monitors only
        // those bound for this process. The monitor's mask must also include the event type.
        if (monitor.global != toSelf && (monitor.mask & cg::maskBit(event.type))) {
            // The handler is not called here; a task queued on out.main looks the monitor up again
            // later. A monitor removed in the meantime, or a desktop already destroyed, gets
            // nothing.
            out.main.emplace_back([self = self, id = id, event] {
                if (auto desk = self.lock()) {
                    desk->deliverMonitorEvent(id, event);
                }
            });
        }
    }
}

void DesktopState::routeToOwnWindows(const cg::Event& event) {
    // Key and modifier events carry no window number and go to the frontmost process whatever
    // window is under the pointer.
    if (event.type == cg::keyDown || event.type == cg::keyUp || event.type == cg::flagsChanged) {
        if (frontmost) {
            deliverOwnInput(*frontmost, 0, event);
        }
        return;
    }
    if (!isMouse(event.type)) {
        return;
    }
    std::optional<Pid> owner;
    cg::WindowNumber over = 0;
    // Only windows marked as own count here; over stays 0 when the pointer is over no such window.
    if (auto target = windowAt(event.location); target && windows.at(*target).own) {
        owner = windows.at(*target).pid;
        over = *target;
    }
    // A press keeps the pointer for its owner until every button is up.
    if (pressOwner && !isDown(event.type)) {
        // During a capture, moves, drags and releases all go to the process that pressed. It is
        // given a window number only while the pointer is still over one of its own windows: a
        // press in A's window dragged over B's window reaches A with window 0.
        deliverOwnInput(*pressOwner, owner == pressOwner ? over : 0, event);
        // deviceEvent has already cleared the released button's bit, so the release that lifts the
        // last button is still delivered to the capturing owner, and the capture ends after it.
        if (buttons == 0) {
            pressOwner.reset();
        }
        pointerOwner = owner;
        return;
    }
    // When the pointer leaves one owner's windows, that owner gets this event once more with
    // window 0, before the new owner gets it.
    if (pointerOwner && pointerOwner != owner) {
        deliverOwnInput(*pointerOwner, 0, event);
    }
    pointerOwner = owner;
    if (owner) {
        deliverOwnInput(*owner, over, event);
        if (isDown(event.type)) {
            pressOwner = owner;
        }
    }
}

// Skips processes that have no registered input handler. Otherwise it queues a call that looks the
// handler up again when it runs, outside the state.
void DesktopState::deliverOwnInput(Pid pid, cg::WindowNumber window, const cg::Event& event) {
    if (!ownInput.count(pid)) {
        return;
    }
    out.main.emplace_back([self = self, pid, window, event] {
        if (auto desk = self.lock()) {
            desk->deliverOwnInput(pid, window, event);
        }
    });
}

// Copies the handler under lock_ and calls it only after the lock is released. A handler removed
// between queueing and running is never called.
void Desktop::deliverOwnInput(Pid pid, cg::WindowNumber window, const cg::Event& event) {
    cg::OwnWindowInput handler;
    {
        std::lock_guard held(lock_);
        auto it = state_->ownInput.find(pid);
        if (it == state_->ownInput.end()) {
            return;
        }
        handler = it->second;
    }
    if (handler) {
        handler(window, event);
    }
}

// Copies the monitor under lock_, then calls the handler that matches its kind after releasing the
// lock. A monitor without that handler gets nothing.
void Desktop::deliverMonitorEvent(std::uint64_t monitor, const cg::Event& event) {
    Monitor m;
    {
        std::lock_guard held(lock_);
        auto it = state_->monitors.find(monitor);
        if (it == state_->monitors.end()) {
            return;
        }
        m = it->second;
    }
    if (m.global && m.globalHandler) {
        m.globalHandler(event);
    } else if (!m.global && m.localHandler) {
        m.localHandler(event);
    }
}

// The timestamp is taken before locking. The device change is applied under lock_, and location
// and flags are read after it, so a move to (5,5) yields an event located at (5,5). The lock is
// released on return, before any tap runs.
cg::Event Desktop::deviceEvent(cg::EventType type,
                               const std::function<void(DesktopState&, cg::Event&)>& apply) {
    cg::Event e;
    e.type = type;
    e.timestamp = nowNanos();
    std::lock_guard held(lock_);
    apply(*state_, e);
    e.location = state_->pointer;
    e.flags = state_->flags;
    return e;
}

// Takes a snapshot of the live taps under lock_ and skips expired ones, then calls each tap
// without the lock, in the order of state_->taps. Each tap sees the event as the taps before it
// left it.
void Desktop::feed(cg::Event event) {
    std::vector<std::shared_ptr<SimEventTap>> taps;
    {
        std::lock_guard held(lock_);
        for (const auto& weak : state_->taps) {
            if (auto tap = weak.lock()) {
                taps.push_back(std::static_pointer_cast<SimEventTap>(tap));
            }
        }
    }
    for (const auto& tap : taps) {
        if (!tap->wants(event.type)) {
            continue;
        }
        auto answer = tap->call(event.type, event);
        // No answer, or a listen-only tap, lets the event pass on unchanged.
        if (!answer || tap->listenOnly()) {
            continue;
        }
        // An empty answer swallows the event. Its key fate names the tap and no receiver, and no
        // later tap, window or monitor sees it.
        if (!*answer) {
            withState([&](DesktopState& s) { s.recordKeyFate(event, std::nullopt, tap->identity()); });
            return; // swallowed
        }
        // The replacement event becomes the input for the remaining taps and for delivery.
        event = **answer;
    }
    withState([&](DesktopState& s) { s.deliverInput(event); });
}

// Returns a copy of the log, oldest entry first.
std::vector<KeyFate> Desktop::keyFates() const {
    std::lock_guard held(lock_);
    return {state_->keyFates.begin(), state_->keyFates.end()};
}

void Desktop::mouseMove(Point to) {
    feed(deviceEvent(cg::mouseMoved, [&](DesktopState& s, cg::Event&) { s.pointer = to; }));
}

void Desktop::mouseDown(Point at, int clicks) {
    feed(deviceEvent(cg::leftMouseDown, [&](DesktopState& s, cg::Event& e) {
        s.pointer = at;
        // The left bit is set before feed runs, so routing sees the button as held.
        s.buttons |= cg::leftButtonBit;
        e.setIntegerField(cg::fieldMouseClickState, clicks);
    }));
}

void Desktop::mouseDrag(Point to) {
    feed(deviceEvent(cg::leftMouseDragged, [&](DesktopState& s, cg::Event&) { s.pointer = to; }));
}

void Desktop::mouseUp(Point at, int clicks) {
    feed(deviceEvent(cg::leftMouseUp, [&](DesktopState& s, cg::Event& e) {
        s.pointer = at;
        // The bit is cleared before delivery, so routing sees buttons at 0 and ends the capture
        // unless another button is still held.
        s.buttons &= ~cg::leftButtonBit;
        e.setIntegerField(cg::fieldMouseClickState, clicks);
    }));
}

void Desktop::rightMouseDown(Point at) {
    otherButton(cg::rightMouseDown, at, 1);
}

void Desktop::rightMouseDrag(Point to) {
    otherButton(cg::rightMouseDragged, to, 1);
}

void Desktop::rightMouseUp(Point at) {
    otherButton(cg::rightMouseUp, at, 1);
}

void Desktop::otherMouseDown(Point at, int button) {
    otherButton(cg::otherMouseDown, at, button);
}

void Desktop::otherMouseDrag(Point to, int button) {
    otherButton(cg::otherMouseDragged, to, button);
}

void Desktop::otherMouseUp(Point at, int button) {
    otherButton(cg::otherMouseUp, at, button);
}

// Button 0 maps to left events, 1 to right events, and any other number to the other-button
// events.
void Desktop::buttonDown(int button, Point at, int clicks) {
    if (button == 0) {
        mouseDown(at, clicks);
    } else {
        otherButton(button == 1 ? cg::rightMouseDown : cg::otherMouseDown, at, button, clicks);
    }
}

void Desktop::buttonDrag(int button, Point to) {
    if (button == 0) {
        mouseDrag(to);
    } else {
        otherButton(button == 1 ? cg::rightMouseDragged : cg::otherMouseDragged, to, button);
    }
}

void Desktop::buttonUp(int button, Point at, int clicks) {
    if (button == 0) {
        mouseUp(at, clicks);
    } else {
        otherButton(button == 1 ? cg::rightMouseUp : cg::otherMouseUp, at, button, clicks);
    }
}

void Desktop::otherButton(cg::EventType type, Point at, int button, int clicks) {
    const bool down = type == cg::rightMouseDown || type == cg::otherMouseDown;
    const bool up = type == cg::rightMouseUp || type == cg::otherMouseUp;
    // Button 1 maps to the right bit and 2 to the middle bit. Any other number gives 0, which
    // leaves the buttons mask unchanged.
    const std::uint32_t bit = button == 1 ? cg::rightButtonBit : button == 2 ? cg::middleButtonBit : 0;
    feed(deviceEvent(type, [&](DesktopState& s, cg::Event& e) {
        s.pointer = at;
        if (down) {
            s.buttons |= bit;
        } else if (up) {
            s.buttons &= ~bit;
        }
        // Presses and releases carry a click count; drags carry only the button number.
        if (down || up) {
            e.setIntegerField(cg::fieldMouseClickState, clicks);
        }
        e.setIntegerField(cg::fieldMouseButtonNumber, button);
    }));
}

void Desktop::scroll(Point at, double deltaY, double deltaX, bool precise) {
    feed(deviceEvent(cg::scrollWheel, [&](DesktopState& s, cg::Event& e) {
        s.pointer = at;
        e.setIntegerField(cg::fieldScrollWheelIsContinuous, precise ? 1 : 0);
        if (precise) {
            e.setIntegerField(cg::fieldScrollWheelPointDeltaAxis1, std::llround(deltaY));
            e.setIntegerField(cg::fieldScrollWheelPointDeltaAxis2, std::llround(deltaX));
        } else {
            e.setIntegerField(cg::fieldScrollWheelDeltaAxis1, std::llround(deltaY));
            e.setIntegerField(cg::fieldScrollWheelDeltaAxis2, std::llround(deltaX));
        }
    }));
}

void Desktop::setFlags(cg::EventFlags flags) {
    // The flags are stored before deviceEvent reads them, so the event carries the new flags.
    feed(deviceEvent(cg::flagsChanged, [&](DesktopState& s, cg::Event&) { s.flags = flags; }));
}

void Desktop::keyDown(std::int64_t keyCode, bool autorepeat) {
    feed(deviceEvent(cg::keyDown, [&](DesktopState&, cg::Event& e) {
        e.setIntegerField(cg::fieldKeyboardKeycode, keyCode);
        e.setIntegerField(cg::fieldKeyboardAutorepeat, autorepeat ? 1 : 0);
    }));
}

void Desktop::keyUp(std::int64_t keyCode) {
    feed(deviceEvent(cg::keyUp, [&](DesktopState&, cg::Event& e) {
        e.setIntegerField(cg::fieldKeyboardKeycode, keyCode);
        // A key release always reports no autorepeat.
        e.setIntegerField(cg::fieldKeyboardAutorepeat, 0);
    }));
}

// Builds a notice event that changes no state. Each tap that is still enabled is disabled and then
// called with the notice; taps that are already disabled get no notice.
void Desktop::disableTaps(cg::EventType notice) {
    std::vector<std::shared_ptr<SimEventTap>> taps;
    {
        std::lock_guard held(lock_);
        for (const auto& weak : state_->taps) {
            if (auto tap = weak.lock()) {
                taps.push_back(std::static_pointer_cast<SimEventTap>(tap));
            }
        }
    }
    const cg::Event e = deviceEvent(notice, [](DesktopState&, cg::Event&) {});
    for (const auto& tap : taps) {
        if (tap->isEnabled()) {
            tap->setEnabled(false);
            tap->call(notice, e);
        }
    }
}

} // namespace platform::sim
