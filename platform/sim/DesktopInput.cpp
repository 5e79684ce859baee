// Input on the simulated desktop: device events pass the event taps, then reach windows and monitors.
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopState.h"

namespace platform::sim {

namespace {

bool isMouse(cg::EventType type) {
    return type == cg::leftMouseDown || type == cg::leftMouseUp || type == cg::leftMouseDragged ||
           type == cg::rightMouseDown || type == cg::rightMouseUp || type == cg::rightMouseDragged ||
           type == cg::mouseMoved;
}

} // namespace

void DesktopState::deliverInput(const cg::Event& event) {
    // Whether the event goes to this process (local monitors) or to another application (global ones).
    bool toSelf = frontmost == options.ownPid;
    if (isMouse(event.type)) {
        auto target = windowAt(event.location);
        if (drag) {
            target = drag->window;
        }
        toSelf = target && windows.at(*target).own;
        if (event.type == cg::leftMouseDown && target && !toSelf) {
            SimWindow& w = windows.at(*target);
            activate(w.pid);
            raise(w.number);
            if (!w.fullScreen &&
                rectContains(Rect{w.frame.origin.x, w.frame.origin.y, w.frame.size.width, titleBarHeight},
                             event.location)) {
                drag = Drag{w.number,
                            {event.location.x - w.frame.origin.x, event.location.y - w.frame.origin.y}};
            }
        } else if (event.type == cg::leftMouseDragged && drag) {
            if (SimWindow* w = window(drag->window)) {
                setFrameNow(*w,
                            Rect{Point{event.location.x - drag->offset.x, event.location.y - drag->offset.y},
                                 w->frame.size});
            }
        } else if (event.type == cg::leftMouseUp) {
            drag.reset();
        }
    }
    for (const auto& [id, monitor] : monitors) {
        if (monitor.global != toSelf && (monitor.mask & cg::maskBit(event.type))) {
            out.main.emplace_back([self = self, id = id, event] {
                if (auto desk = self.lock()) {
                    desk->deliverMonitorEvent(id, event);
                }
            });
        }
    }
}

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
        if (!answer || tap->listenOnly()) {
            continue;
        }
        if (!*answer) {
            return; // swallowed
        }
        event = **answer;
    }
    withState([&](DesktopState& s) { s.deliverInput(event); });
}

void Desktop::mouseMove(Point to) {
    feed(deviceEvent(cg::mouseMoved, [&](DesktopState& s, cg::Event&) { s.pointer = to; }));
}

void Desktop::mouseDown(Point at) {
    feed(deviceEvent(cg::leftMouseDown, [&](DesktopState& s, cg::Event& e) {
        s.pointer = at;
        s.buttons |= cg::leftButtonBit;
        e.setIntegerField(cg::fieldMouseClickState, 1);
    }));
}

void Desktop::mouseDrag(Point to) {
    feed(deviceEvent(cg::leftMouseDragged, [&](DesktopState& s, cg::Event&) { s.pointer = to; }));
}

void Desktop::mouseUp(Point at) {
    feed(deviceEvent(cg::leftMouseUp, [&](DesktopState& s, cg::Event& e) {
        s.pointer = at;
        s.buttons &= ~cg::leftButtonBit;
        e.setIntegerField(cg::fieldMouseClickState, 1);
    }));
}

void Desktop::setFlags(cg::EventFlags flags) {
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
        e.setIntegerField(cg::fieldKeyboardAutorepeat, 0);
    }));
}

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
