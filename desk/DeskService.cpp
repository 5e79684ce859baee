/*
 * Turns each request into an answer by finding the handler registered under its "op" in the
 * constructor, and keeps the registered clients' sessions together with what they registered on
 * the desktop. handle catches every exception, so a bad request becomes {"ok": false, "error":
 * ...} and any raw answer bytes are dropped. A question to a client, such as an event-tap call,
 * goes through askClient: it parks an empty numbered slot in session.answers, clientAnswer fills
 * that slot from the client's reply, and endSession wakes any waiter before it tears the session
 * down and quits its application.
 */
#include "desk/DeskServiceParts.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"

#include <algorithm>

namespace corvane::desk {

bool Session::push(const Json& message) {
    // False when the session has no events socket or the write fails; askClient then skips waiting
    // for an answer.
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
    // Cleared first so that raw bytes left by an earlier request on this connection are never
    // announced with this answer.
    peer.answerBytes.reset();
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
        // A handler announces raw bytes by leaving them in peer.answerBytes; only their count goes
        // into the JSON, and the bytes follow the answer line.
        if (peer.answerBytes) {
            answer[bytesKey] = peer.answerBytes->size();
        }
        return answer;
    } catch (const std::exception& e) {
        // Reset again so that a handler which set bytes and then threw has none sent after its
        // error.
        peer.answerBytes.reset();
        return Json{{"ok", false}, {"error", e.what()}};
    }
}

std::shared_ptr<Session> DeskService::openSession(const Json& app, std::shared_ptr<LineSocket> events) {
    platform::sim::AppSpec spec;
    spec.pid = integerAt<Pid>(app, "pid");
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
    // The client's user is read from the events socket's peer; when it cannot be read, or there is
    // no socket, the desk's own uid is used.
    session->uid = events ? peerUid(events->fd()).value_or(::getuid()) : ::getuid();
    session->events = std::move(events);
    {
        std::lock_guard held(lock_);
        // Ids come from a counter under lock_ that starts at 1, so two registrations at the same
        // time never share an id.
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
        // Erasing under lock_ means only the first call for a session tears it down; a second
        // call, for example from endAllSessions, returns here.
        if (!sessions_.erase(session->id)) {
            return;
        }
    }
    {
        // ended is set under answerLock and waiters are woken, so an askClient in progress returns
        // nullopt at once instead of waiting out clientAnswerTimeout.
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
        for (const auto reference : session->hotKeys) {
            desk_->services().unregisterHotKey(reference);
        }
        session->hotKeys.clear();
        session->notifications.clear();
        session->monitors.clear();
    }
    desk_->setOwnWindowInputFor(session->pid, nullptr);
    // Taps are invalidated and dropped before the tap thread's run loop is stopped and the thread
    // joined.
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
    // The sessions are copied out first because endSession takes lock_ itself and erases from
    // sessions_.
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

void DeskService::clientAnswer(Session& session, const Json& answer) {
    const std::uint64_t seq = uintAt(answer, "seq");
    {
        std::lock_guard held(session.answerLock);
        // Only a question still waiting takes an answer: a late or made-up one would stay for good.
        auto waiting = session.answers.find(seq);
        if (waiting == session.answers.end()) {
            return;
        }
        waiting->second = answer;
    }
    session.answered.notify_all();
}

std::optional<Json> DeskService::askClient(Session& session, Json question) {
    std::uint64_t seq = 0;
    {
        std::lock_guard held(session.answerLock);
        // The slot exists before the question is pushed, so an answer that arrives before the wait
        // begins is kept and satisfies the predicate.
        seq = session.nextSeq++;
        session.answers[seq] = std::nullopt;
    }
    question["seq"] = seq;
    const bool pushed = session.push(question);
    std::unique_lock held(session.answerLock);
    // With a failed push there is no wait; otherwise the wait lasts at most clientAnswerTimeout
    // (1000 ms) for the slot to fill or the session to end.
    const bool got = pushed && session.answered.wait_for(held, clientAnswerTimeout, [&] {
        return session.ended || session.answers.at(seq).has_value();
    });
    auto answer = std::move(session.answers.at(seq));
    // The slot is erased on every path, so after a timeout clientAnswer finds nothing and drops a
    // late answer.
    session.answers.erase(seq);
    if (!got || session.ended) {
        return std::nullopt;
    }
    return answer;
}

std::optional<cg::Event> DeskService::callTap(const std::weak_ptr<Session>& weak, std::uint64_t tap,
                                              cg::EventType type, const cg::Event& event) {
    auto session = weak.lock();
    // A session that is gone lets the event pass unchanged, as do no answer, an answer that was
    // not delivered, and a malformed answer.
    if (!session) {
        return event;
    }
    const auto answer =
        askClient(*session, Json{{"push", "tap"}, {"id", tap}, {"type", type}, {"event", toJson(event)}});
    if (!answer) {
        return event;
    }
    try {
        if (!boolAt(*answer, "delivered")) {
            return event;
        }
        const Json& passed = member(*answer, "event");
        // A null "event" in a delivered answer returns nullopt in place of the event; any other
        // value replaces the event.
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

std::shared_ptr<Session> DeskService::ownerOf(cg::WindowNumber window) {
    // Holds lock_ and then each session's lock in turn while it scans; the first session that has
    // the window wins.
    std::lock_guard held(lock_);
    for (const auto& [id, s] : sessions_) {
        std::lock_guard sessionHeld(s->lock);
        if (s->windows.count(window)) {
            return s;
        }
    }
    return nullptr;
}

void DeskService::addBackendHandlers() {
    // ping's empty object comes back from handle as {"ok": true}.
    handlers_["ping"] = [](Peer&, const Json&) { return Json::object(); };
    addAccessibilityHandlers();
    addWindowServerHandlers();
    addInputHandlers();
    addWorkspaceHandlers();
    addSystemHandlers();
    addWindowContentsHandlers();
    addServiceHandlers();
}

} // namespace corvane::desk
