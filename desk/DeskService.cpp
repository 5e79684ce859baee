#include "desk/DeskService.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"

#include <algorithm>
#include <future>

namespace corvane::desk {

using namespace platform::desk;
namespace ax = platform::ax;
namespace cg = platform::cg;
namespace ws = platform::workspace;
using platform::Pid;

bool Session::push(const Json& message) {
    return events && events->writeLine(message.dump());
}

DeskService::DeskService(std::shared_ptr<platform::sim::Desktop> desk) : desk_(std::move(desk)) {
    addBackendHandlers();
    addControlHandlers();
}

DeskService::~DeskService() {
    endAllSessions();
}

Json DeskService::handle(Peer& peer, const Json& request) {
    try {
        if (!request.is_object()) {
            throw WireError("a request is a JSON object");
        }
        const std::string op = stringAt(request, "op");
        auto found = handlers_.find(op);
        if (found == handlers_.end()) {
            throw WireError("unknown request \"" + op + "\"");
        }
        Json answer = found->second(peer, request);
        answer["ok"] = true;
        return answer;
    } catch (const std::exception& e) {
        return Json{{"ok", false}, {"error", e.what()}};
    }
}

std::shared_ptr<Session> DeskService::openSession(const Json& app, std::shared_ptr<LineSocket> events) {
    platform::sim::AppSpec spec;
    spec.pid = static_cast<Pid>(intAt(app, "pid"));
    if (spec.pid <= 0) {
        throw WireError("a client's pid must be greater than 0");
    }
    spec.name = stringAt(app, "name");
    if (auto b = app.find("bundleID"); b != app.end() && b->is_string()) {
        spec.bundleID = b->get<std::string>();
    }
    spec.policy = policyFromString(stringAt(app, "policy"));
    auto session = std::make_shared<Session>();
    session->pid = spec.pid;
    session->events = std::move(events);
    {
        std::lock_guard held(lock_);
        session->id = nextSession_++;
        sessions_[session->id] = session;
    }
    desk_->addApp(spec);
    return session;
}

std::shared_ptr<Session> DeskService::findSession(std::uint64_t id) {
    std::lock_guard held(lock_);
    auto it = sessions_.find(id);
    return it == sessions_.end() ? nullptr : it->second;
}

void DeskService::endSession(const std::shared_ptr<Session>& session) {
    {
        std::lock_guard held(lock_);
        if (!sessions_.erase(session->id)) {
            return;
        }
    }
    {
        std::lock_guard held(session->answerLock);
        session->ended = true;
    }
    session->answered.notify_all();
    std::map<std::uint64_t, std::shared_ptr<ax::Observer>> observers;
    std::map<std::uint64_t, std::shared_ptr<cg::EventTap>> taps;
    std::shared_ptr<platform::dispatch::Thread> tapThread;
    {
        std::lock_guard held(session->lock);
        observers.swap(session->observers);
        taps.swap(session->taps);
        tapThread = std::move(session->tapThread);
        for (const auto& [id, token] : session->notifications) {
            desk_->wsRemoveObserver(token);
        }
        for (const auto& [id, token] : session->monitors) {
            desk_->wsRemoveMonitor(token);
        }
        session->notifications.clear();
        session->monitors.clear();
    }
    for (auto& [id, tap] : taps) {
        tap->invalidate();
    }
    taps.clear();
    observers.clear();
    if (tapThread) {
        tapThread->runLoop()->stop();
        tapThread->join();
    }
    // A client that went away is an application that quit: its windows go with it.
    desk_->quit(session->pid);
}

void DeskService::endAllSessions() {
    std::vector<std::shared_ptr<Session>> all;
    {
        std::lock_guard held(lock_);
        for (const auto& [id, s] : sessions_) {
            all.push_back(s);
        }
    }
    for (const auto& s : all) {
        endSession(s);
    }
}

void DeskService::tapAnswer(Session& session, const Json& answer) {
    const std::uint64_t seq = uintAt(answer, "seq");
    {
        std::lock_guard held(session.answerLock);
        session.answers[seq] = answer;
    }
    session.answered.notify_all();
}

std::optional<cg::Event> DeskService::callTap(const std::weak_ptr<Session>& weak, std::uint64_t tap,
                                              cg::EventType type, const cg::Event& event) {
    auto session = weak.lock();
    if (!session) {
        return event;
    }
    std::uint64_t seq = 0;
    {
        std::lock_guard held(session->answerLock);
        seq = session->nextSeq++;
    }
    if (!session->push(
            Json{{"push", "tap"}, {"id", tap}, {"seq", seq}, {"type", type}, {"event", toJson(event)}})) {
        return event;
    }
    std::unique_lock held(session->answerLock);
    const bool got = session->answered.wait_for(
        held, tapAnswerTimeout, [&] { return session->ended || session->answers.count(seq); });
    if (!got || session->ended) {
        return event;
    }
    const Json answer = std::move(session->answers.at(seq));
    session->answers.erase(seq);
    held.unlock();
    try {
        if (!boolAt(answer, "delivered")) {
            return event;
        }
        const Json& passed = member(answer, "event");
        return passed.is_null() ? std::nullopt : std::optional(eventFromJson(passed));
    } catch (const WireError&) {
        return event;
    }
}

Session& DeskService::requireSession(Peer& peer) {
    if (!peer.session) {
        throw WireError("this request needs a registered client (hello with role \"events\" first)");
    }
    return *peer.session;
}

bool DeskService::ownedBy(Peer& peer, cg::WindowNumber window) {
    Session& s = requireSession(peer);
    std::lock_guard held(s.lock);
    return s.windows.count(window) > 0;
}

namespace {

Json error(ax::Error e) {
    return Json{{"error", e}};
}

cg::WindowNumber windowAt(const Json& r) {
    return static_cast<cg::WindowNumber>(uintAt(r, "window"));
}

std::optional<Json> privateKind(const cg::PrivateFunction& f) {
    return std::visit(
        [](const auto& fn) -> Json {
            using F = std::decay_t<decltype(fn)>;
            if constexpr (std::is_same_v<F, cg::MainConnectionIDFunction>) {
                return "mainConnectionID";
            } else if constexpr (std::is_same_v<F, cg::CopyManagedDisplaySpacesFunction>) {
                return "copyManagedDisplaySpaces";
            } else if constexpr (std::is_same_v<F, cg::CopySpacesForWindowsFunction>) {
                return "copySpacesForWindows";
            } else {
                return "moveWindow";
            }
        },
        f);
}

Json optionalValue(const std::optional<platform::cf::Value>& v) {
    return v ? toJson(*v) : Json(nullptr);
}

} // namespace

void DeskService::addBackendHandlers() {
    auto& d = desk_;
    auto& h = handlers_;
    h["ping"] = [](Peer&, const Json&) { return Json::object(); };

    // Accessibility.
    h["axApplication"] = [d](Peer&, const Json& r) {
        return Json{{"element", toJson(d->axApplication(static_cast<Pid>(intAt(r, "pid"))))}};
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
    h["axCreateObserver"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        const std::uint64_t id = uintAt(r, "observer");
        std::weak_ptr<Session> weak = p.session;
        auto result = d->axCreateObserver(static_cast<Pid>(intAt(r, "pid")), [weak,
                                                                              id](const ax::ElementRef&
                                                                                      element,
                                                                                  const std::string& name) {
            if (auto session = weak.lock()) {
                session->push(Json{{"push", "ax"}, {"id", id}, {"element", toJson(element)}, {"name", name}});
            }
        });
        if (result.observer) {
            std::lock_guard held(s.lock);
            s.observers[id] = result.observer;
        }
        return error(result.error);
    };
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
        if (auto o = observerOf(p, r)) {
            boolAt(r, "on") ? o->addToMainRunLoop() : o->removeFromMainRunLoop();
        }
        return Json::object();
    };
    h["axObserverRelease"] = [this](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        std::shared_ptr<ax::Observer> gone;
        {
            std::lock_guard held(s.lock);
            auto it = s.observers.find(uintAt(r, "observer"));
            if (it != s.observers.end()) {
                gone = std::move(it->second);
                s.observers.erase(it);
            }
        }
        return Json::object();
    };

    // Window server.
    h["cgWindowList"] = [d](Peer&, const Json& r) {
        auto list = d->cgWindowList(static_cast<cg::ListOptions>(uintAt(r, "options")),
                                    static_cast<cg::WindowNumber>(uintAt(r, "relativeTo")));
        return Json{{"list", list ? toJson(platform::cf::Value(*list)) : Json(nullptr)}};
    };
    h["cgDescribeWindows"] = [d](Peer&, const Json& r) {
        std::vector<cg::WindowNumber> numbers;
        const Json& given = member(r, "numbers");
        if (!given.is_array()) {
            throw WireError("\"numbers\" must be an array");
        }
        for (const auto& n : given) {
            if (!n.is_number_unsigned()) {
                throw WireError("window numbers are whole numbers");
            }
            numbers.push_back(n.get<cg::WindowNumber>());
        }
        auto list = d->cgDescribeWindows(numbers);
        return Json{{"list", list ? toJson(platform::cf::Value(*list)) : Json(nullptr)}};
    };
    h["cgActiveDisplays"] = [d](Peer&, const Json&) { return Json{{"displays", d->cgActiveDisplays()}}; };
    h["cgMainDisplay"] = [d](Peer&, const Json&) { return Json{{"display", d->cgMainDisplay()}}; };
    h["cgDisplayBounds"] = [d](Peer&, const Json& r) {
        return Json{{"bounds", toJson(d->cgDisplayBounds(static_cast<cg::DisplayId>(uintAt(r, "display"))))}};
    };
    h["cgDisplayUUID"] = [d](Peer&, const Json& r) {
        auto uuid = d->cgDisplayUUID(static_cast<cg::DisplayId>(uintAt(r, "display")));
        return Json{{"uuid", uuid ? Json(*uuid) : Json(nullptr)}};
    };
    h["cgDisplayAtPoint"] = [d](Peer&, const Json& r) {
        auto display = d->cgDisplayAtPoint(pointFromJson(member(r, "point")));
        return Json{{"display", display ? Json(*display) : Json(nullptr)}};
    };
    h["cgLookupPrivateFunction"] = [d](Peer&, const Json& r) {
        auto f = d->cgLookupPrivateFunction(stringAt(r, "name"));
        return Json{{"kind", f ? *privateKind(*f) : Json(nullptr)}};
    };
    h["cgPrivateCall"] = [this, d](Peer& p, const Json& r) {
        auto f = d->cgLookupPrivateFunction(stringAt(r, "name"));
        if (!f) {
            return Json{{"result", nullptr}};
        }
        if (auto* main = std::get_if<cg::MainConnectionIDFunction>(&*f)) {
            return Json{{"result", (*main)()}};
        }
        const auto connection = static_cast<cg::ConnectionId>(intAt(r, "connection"));
        if (auto* spaces = std::get_if<cg::CopyManagedDisplaySpacesFunction>(&*f)) {
            return Json{{"result", optionalValue((*spaces)(connection))}};
        }
        if (auto* forWindows = std::get_if<cg::CopySpacesForWindowsFunction>(&*f)) {
            return Json{{"result", optionalValue((*forWindows)(
                                       connection, static_cast<std::int32_t>(intAt(r, "selector")),
                                       valueFromJson(member(r, "windows"))))}};
        }
        auto& move = std::get<cg::MoveWindowFunction>(*f);
        const cg::WindowNumber window = windowAt(r);
        // A process moves only its own windows.
        constexpr std::int32_t notOwn = 1000;
        return Json{{"result", ownedBy(p, window)
                                   ? move(connection, window, pointFromJson(member(r, "point")))
                                   : notOwn}};
    };
    h["cgCreateEvent"] = [d](Peer&, const Json&) {
        auto e = d->cgCreateEvent();
        return Json{{"event", e ? toJson(*e) : Json(nullptr)}};
    };
    h["cgPostEvent"] = [d](Peer&, const Json& r) {
        const auto location = intAt(r, "location");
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
        const auto placement = intAt(r, "placement") == static_cast<int>(cg::TapPlacement::headInsert)
                                   ? cg::TapPlacement::headInsert
                                   : cg::TapPlacement::tailAppend;
        auto tap = d->cgCreateEventTap(
            cg::TapLocation::session, placement,
            boolAt(r, "listenOnly") ? cg::TapOptions::listenOnly : cg::TapOptions::active, uintAt(r, "mask"),
            [this, weak, id](cg::EventType type, const cg::Event& event) {
                return callTap(weak, id, type, event);
            });
        if (!tap) {
            return Json{{"created", false}};
        }
        std::lock_guard held(s.lock);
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
        std::shared_ptr<cg::EventTap> gone;
        {
            std::lock_guard held(s.lock);
            auto it = s.taps.find(uintAt(r, "tap"));
            if (it != s.taps.end()) {
                gone = std::move(it->second);
                s.taps.erase(it);
            }
        }
        if (gone) {
            gone->invalidate();
        }
        return Json::object();
    };

    // The client's own windows.
    h["cgCreateWindow"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        const cg::WindowNumber n = d->createWindowFor(s.pid, static_cast<cg::WindowLevel>(intAt(r, "level")),
                                                      rectFromJson(member(r, "frame")));
        std::lock_guard held(s.lock);
        s.windows.insert(n);
        return Json{{"window", n}};
    };
    auto own = [this](std::function<void(cg::WindowNumber, const Json&)> body) {
        return [this, body](Peer& p, const Json& r) {
            const cg::WindowNumber n = windowAt(r);
            if (ownedBy(p, n)) {
                body(n, r);
            }
            return Json::object();
        };
    };
    h["cgDestroyWindow"] = [this, d](Peer& p, const Json& r) {
        const cg::WindowNumber n = windowAt(r);
        if (ownedBy(p, n)) {
            d->cgDestroyWindow(n);
            std::lock_guard held(p.session->lock);
            p.session->windows.erase(n);
        }
        return Json::object();
    };
    h["cgOrderWindow"] = own([d](cg::WindowNumber n, const Json& r) {
        d->cgOrderWindow(n, boolAt(r, "above") ? cg::WindowOrder::above : cg::WindowOrder::below,
                         static_cast<cg::WindowNumber>(uintAt(r, "relativeTo")));
    });
    h["cgOrderFrontRegardless"] = own([d](cg::WindowNumber n, const Json&) { d->cgOrderFrontRegardless(n); });
    h["cgOrderOut"] = own([d](cg::WindowNumber n, const Json&) { d->cgOrderOut(n); });
    h["cgSetWindowLevel"] = own([d](cg::WindowNumber n, const Json& r) {
        d->cgSetWindowLevel(n, static_cast<cg::WindowLevel>(intAt(r, "level")));
    });
    h["cgSetWindowAlpha"] =
        own([d](cg::WindowNumber n, const Json& r) { d->cgSetWindowAlpha(n, numberAt(r, "alpha")); });
    h["cgSetWindowFrame"] = own(
        [d](cg::WindowNumber n, const Json& r) { d->cgSetWindowFrame(n, rectFromJson(member(r, "frame"))); });
    h["cgWindowFrame"] = [this, d](Peer& p, const Json& r) {
        const cg::WindowNumber n = windowAt(r);
        auto frame = ownedBy(p, n) ? d->cgWindowFrame(n) : std::nullopt;
        return Json{{"frame", frame ? toJson(*frame) : Json(nullptr)}};
    };
    h["cgMoveWindow"] = [this, d](Peer& p, const Json& r) {
        const cg::WindowNumber n = windowAt(r);
        return Json{{"moved", ownedBy(p, n) && d->cgMoveWindow(n, pointFromJson(member(r, "point")))}};
    };

    // Workspace.
    h["wsRunningApplications"] = [d](Peer&, const Json&) {
        Json apps = Json::array();
        for (const auto& a : d->wsRunningApplications()) {
            apps.push_back(toJson(a));
        }
        return Json{{"applications", apps}};
    };
    h["wsCurrentApplication"] = [this, d](Peer& p, const Json&) {
        auto app = d->app(requireSession(p).pid);
        if (!app) {
            throw WireError("this client's application is gone");
        }
        return Json{{"application", toJson(*app)}};
    };
    h["wsActivate"] = [d](Peer&, const Json& r) {
        return Json{{"done", d->wsActivate(static_cast<Pid>(intAt(r, "pid")))}};
    };
    h["wsHide"] = [d](Peer&, const Json& r) {
        return Json{{"done", d->wsHide(static_cast<Pid>(intAt(r, "pid")))}};
    };
    h["wsUnhide"] = [d](Peer&, const Json& r) {
        return Json{{"done", d->wsUnhide(static_cast<Pid>(intAt(r, "pid")))}};
    };
    auto launchAnswer = [](const std::function<void(ws::LaunchCompletion)>& start) {
        // The desktop completes on a queue of its own; the answer waits for it.
        auto done = std::make_shared<std::promise<ws::LaunchResult>>();
        auto result = done->get_future();
        start([done](const ws::LaunchResult& r) { done->set_value(r); });
        return Json{{"result", toJson(result.get())}};
    };
    h["wsLaunchApplication"] = [d, launchAnswer](Peer&, const Json& r) {
        const std::string bundleID = stringAt(r, "bundleID");
        return launchAnswer([&](ws::LaunchCompletion c) { d->wsLaunchApplication(bundleID, std::move(c)); });
    };
    h["wsOpenDocument"] = [d, launchAnswer](Peer&, const Json& r) {
        const std::string path = stringAt(r, "path");
        const std::string bundleID = stringAt(r, "bundleID");
        return launchAnswer([&](ws::LaunchCompletion c) { d->wsOpenDocument(path, bundleID, std::move(c)); });
    };
    h["wsAddObserver"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        const std::uint64_t id = uintAt(r, "token");
        std::weak_ptr<Session> weak = p.session;
        auto token = d->wsAddObserver(
            notificationFromString(stringAt(r, "name")), [weak, id](const ws::NotificationInfo& info) {
                if (auto session = weak.lock()) {
                    session->push(Json{{"push", "notification"}, {"id", id}, {"info", toJson(info)}});
                }
            });
        std::lock_guard held(s.lock);
        s.notifications[id] = token;
        return Json::object();
    };
    h["wsAddDistributedObserver"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        const std::uint64_t id = uintAt(r, "token");
        std::weak_ptr<Session> weak = p.session;
        auto token = d->wsAddDistributedObserver(stringAt(r, "name"), [weak, id](const std::string& name) {
            if (auto session = weak.lock()) {
                session->push(Json{{"push", "distributed"}, {"id", id}, {"name", name}});
            }
        });
        std::lock_guard held(s.lock);
        s.notifications[id] = token;
        return Json::object();
    };
    h["wsPostDistributedNotification"] = [d](Peer&, const Json& r) {
        d->wsPostDistributedNotification(stringAt(r, "name"));
        return Json::object();
    };
    h["wsRemoveObserver"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        std::lock_guard held(s.lock);
        if (auto it = s.notifications.find(uintAt(r, "token")); it != s.notifications.end()) {
            d->wsRemoveObserver(it->second);
            s.notifications.erase(it);
        }
        return Json::object();
    };
    h["wsAddMonitor"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        const std::uint64_t id = uintAt(r, "token");
        std::weak_ptr<Session> weak = p.session;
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
        s.monitors[id] = token;
        return Json::object();
    };
    h["wsRemoveMonitor"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        std::lock_guard held(s.lock);
        if (auto it = s.monitors.find(uintAt(r, "token")); it != s.monitors.end()) {
            d->wsRemoveMonitor(it->second);
            s.monitors.erase(it);
        }
        return Json::object();
    };
    h["wsScreens"] = [d](Peer&, const Json&) {
        Json screens = Json::array();
        for (const auto& s : d->wsScreens()) {
            screens.push_back(toJson(s));
        }
        return Json{{"screens", screens}};
    };
    h["wsPreference"] = [d](Peer&, const Json& r) {
        auto v = d->wsPreference(stringAt(r, "key"));
        return Json{{"set", v.has_value()}, {"value", optionalValue(v)}};
    };
    h["wsPreferredLanguages"] = [d](Peer&, const Json&) {
        return Json{{"languages", d->wsPreferredLanguages()}};
    };
    h["wsReduceMotion"] = [d](Peer&, const Json&) { return Json{{"on", d->wsReduceMotion()}}; };
    h["wsOSVersion"] = [d](Peer&, const Json&) {
        auto v = d->wsOSVersion();
        return Json{{"major", v.major}, {"minor", v.minor}, {"patch", v.patch}};
    };
}

} // namespace corvane::desk
