// The input requests of desk clients: events, event taps and monitors.
#include "desk/DeskServiceParts.h"

namespace corvane::desk {

void DeskService::addInputHandlers() {
    auto& d = desk_;
    auto& h = handlers_;
    h["cgCreateEvent"] = [d](Peer&, const Json&) {
        auto e = d->cgCreateEvent();
        // When the desktop makes no event, the answer carries null.
        return Json{{"event", e ? toJson(*e) : Json(nullptr)}};
    };
    h["cgPostEvent"] = [d](Peer&, const Json& r) {
        const auto location = intAt(r, "location");
        // Only values from 0 through annotatedSession are cast to TapLocation; anything else is
        // refused before it reaches the desktop.
        if (location < 0 || location > static_cast<int>(cg::TapLocation::annotatedSession)) {
            throw WireError("unknown tap location");
        }
        d->cgPostEvent(static_cast<cg::TapLocation>(location), eventFromJson(member(r, "event")));
        return Json::object();
    };
    h["cgPointerLocation"] = [d](Peer&, const Json&) {
        return Json{{"point", toJson(d->cgPointerLocation())}};
    };
    h["cgPressedMouseButtons"] = [d](Peer&, const Json&) {
        return Json{{"buttons", d->cgPressedMouseButtons()}};
    };
    h["cgCreateEventTap"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        const std::uint64_t id = uintAt(r, "tap");
        std::weak_ptr<Session> weak = p.session;
        // Any placement other than headInsert's value, including unknown ones, becomes tailAppend.
        const auto placement = intAt(r, "placement") == static_cast<int>(cg::TapPlacement::headInsert)
                                   ? cg::TapPlacement::headInsert
                                   : cg::TapPlacement::tailAppend;
        auto tap = d->createEventTapFor(
            s.pid, placement, boolAt(r, "listenOnly") ? cg::TapOptions::listenOnly : cg::TapOptions::active,
            uintAt(r, "mask"), [this, weak, id](cg::EventType type, const cg::Event& event) {
                return callTap(weak, id, type, event);
            });
        // A tap the desktop will not create is answered with created false, not with an error.
        if (!tap) {
            return Json{{"created", false}};
        }
        std::lock_guard held(s.lock);
        // A session has one tap thread, started with its first tap and shared by all its later
        // taps; endSession stops and joins it.
        if (!s.tapThread) {
            // The session's taps are served on a run loop of their own, as a tap thread would serve them.
            s.tapThread = platform::dispatch::Thread::start(
                "corvane.desk.taps", platform::dispatch::QoS::userInteractive,
                [] { platform::dispatch::RunLoop::current()->run(); });
        }
        tap->runLoopSource()->addTo(s.tapThread->runLoop());
        s.taps[id] = tap;
        return Json{{"created", true}};
    };
    auto tapOf = [this](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        std::lock_guard held(s.lock);
        auto it = s.taps.find(uintAt(r, "tap"));
        // Unlike an unknown observer id, an unknown tap id is a WireError.
        if (it == s.taps.end()) {
            throw WireError("no such event tap");
        }
        return it->second;
    };
    h["tapSetEnabled"] = [tapOf](Peer& p, const Json& r) {
        tapOf(p, r)->setEnabled(boolAt(r, "enabled"));
        return Json::object();
    };
    h["tapIsEnabled"] = [tapOf](Peer& p, const Json& r) {
        return Json{{"enabled", tapOf(p, r)->isEnabled()}};
    };
    h["tapInvalidate"] = [tapOf](Peer& p, const Json& r) {
        tapOf(p, r)->invalidate();
        return Json::object();
    };
    h["tapRelease"] = [this](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        // The tap is taken out under the session lock and invalidated after the lock is released;
        // an unknown id does nothing.
        if (auto gone = takeOut(s, s.taps, uintAt(r, "tap"))) {
            gone->invalidate();
        }
        return Json::object();
    };

    h["wsAddMonitor"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        const std::uint64_t id = uintAt(r, "token");
        std::weak_ptr<Session> weak = p.session;
        // Holds only a weak_ptr, so pushes stop once the session is gone.
        auto forward = [weak, id](const cg::Event& event) {
            if (auto session = weak.lock()) {
                session->push(Json{{"push", "monitor"}, {"id", id}, {"event", toJson(event)}});
            }
        };
        const cg::EventMask mask = uintAt(r, "mask");
        auto token = boolAt(r, "global") ? d->wsAddGlobalMonitor(mask, forward)
                                         : d->wsAddLocalMonitor(mask, [forward](const cg::Event& e) {
                                               forward(e);
                                               return std::optional(e);
                                           });
        std::lock_guard held(s.lock);
        // Stored under the client's id so that wsRemoveMonitor and endSession can find and remove
        // it.
        s.monitors[id] = token;
        return Json::object();
    };
    h["wsRemoveMonitor"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        std::lock_guard held(s.lock);
        // An unknown token is ignored and still answered with success.
        if (auto it = s.monitors.find(uintAt(r, "token")); it != s.monitors.end()) {
            d->wsRemoveMonitor(it->second);
            s.monitors.erase(it);
        }
        return Json::object();
    };
}

} // namespace corvane::desk
