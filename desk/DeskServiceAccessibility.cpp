// The accessibility requests of desk clients.
#include "desk/DeskServiceParts.h"

namespace corvane::desk {

namespace {

// An accessibility result with no value becomes the whole answer body; handle then adds "ok".
Json error(ax::Error e) {
    return Json{{"error", e}};
}

} // namespace

void DeskService::addAccessibilityHandlers() {
    // Each handler captures the desktop's shared_ptr by value, so the handler keeps the desktop
    // alive; handlers that touch sessions also capture this.
    auto& d = desk_;
    auto& h = handlers_;
    h["axApplication"] = [d](Peer&, const Json& r) {
        return Json{{"element", toJson(d->axApplication(integerAt<Pid>(r, "pid")))}};
    };
    h["axSystemWide"] = [d](Peer&, const Json&) { return Json{{"element", toJson(d->axSystemWide())}}; };
    h["axCopyAttribute"] = [d](Peer&, const Json& r) {
        auto result = d->axCopyAttribute(elementFromJson(member(r, "element")), stringAt(r, "attribute"));
        return Json{{"error", result.error}, {"value", toJson(result.value)}};
    };
    h["axSetAttribute"] = [d](Peer&, const Json& r) {
        return error(d->axSetAttribute(elementFromJson(member(r, "element")), stringAt(r, "attribute"),
                                       valueFromJson(member(r, "value"))));
    };
    h["axPerformAction"] = [d](Peer&, const Json& r) {
        return error(d->axPerformAction(elementFromJson(member(r, "element")), stringAt(r, "action")));
    };
    h["axWindowNumber"] = [d](Peer&, const Json& r) {
        auto [e, n] = d->axWindowNumber(elementFromJson(member(r, "element")));
        return Json{{"error", e}, {"number", n}};
    };
    h["axPid"] = [d](Peer&, const Json& r) {
        auto [e, pid] = d->axPid(elementFromJson(member(r, "element")));
        return Json{{"error", e}, {"pid", pid}};
    };
    h["axSetMessagingTimeout"] = [d](Peer&, const Json& r) {
        return error(d->axSetMessagingTimeout(elementFromJson(member(r, "element")),
                                              static_cast<float>(numberAt(r, "seconds"))));
    };
    h["axIsProcessTrusted"] = [d](Peer&, const Json& r) {
        return Json{{"trusted", d->axIsProcessTrusted(boolAt(r, "prompt"))}};
    };
    // The observer id is chosen by the client; creating an observer with an id already in use
    // replaces the stored observer.
    h["axCreateObserver"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        const std::uint64_t id = uintAt(r, "observer");
        std::weak_ptr<Session> weak = p.session;
        // The callback holds only a weak_ptr, so the observer does not keep an ended session
        // alive; notifications that come after the session has ended are dropped.
        auto result = d->axCreateObserver(integerAt<Pid>(r, "pid"), [weak, id](const ax::ElementRef& element,
                                                                               const std::string& name) {
            if (auto session = weak.lock()) {
                session->push(Json{{"push", "ax"}, {"id", id}, {"element", toJson(element)}, {"name", name}});
            }
        });
        // Only an observer that was created is stored; a failure is reported through its error
        // code alone.
        if (result.observer) {
            std::lock_guard held(s.lock);
            s.observers[id] = result.observer;
        }
        return error(result.error);
    };
    // An unknown id gives nullptr, which the callers answer with invalidObserver instead of
    // throwing.
    auto observerOf = [this](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        std::lock_guard held(s.lock);
        auto it = s.observers.find(uintAt(r, "observer"));
        return it == s.observers.end() ? nullptr : it->second;
    };
    h["axObserverAdd"] = [observerOf](Peer& p, const Json& r) {
        auto o = observerOf(p, r);
        return error(o ? o->addNotification(elementFromJson(member(r, "element")), stringAt(r, "name"))
                       : ax::invalidObserver);
    };
    h["axObserverRemove"] = [observerOf](Peer& p, const Json& r) {
        auto o = observerOf(p, r);
        return error(o ? o->removeNotification(elementFromJson(member(r, "element")), stringAt(r, "name"))
                       : ax::invalidObserver);
    };
    h["axObserverSchedule"] = [observerOf](Peer& p, const Json& r) {
        // Scheduling an unknown observer is not an error; it answers an empty success.
        if (auto o = observerOf(p, r)) {
            boolAt(r, "on") ? o->addToMainRunLoop() : o->removeFromMainRunLoop();
        }
        return Json::object();
    };
    h["axObserverRelease"] = [this](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        // takeOut lets the observer go only after the session lock is released; an unknown id does
        // nothing.
        takeOut(s, s.observers, uintAt(r, "observer"));
        return Json::object();
    };
}

} // namespace corvane::desk
