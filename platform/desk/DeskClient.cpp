/*
 * Connects this process to the desk over a local socket and carries its requests and the desk's
 * pushes. open sends a hello on an events socket and takes the session number from the answer. It
 * then starts a reader thread that turns each pushed line into a call on the main queue or into a
 * tap answer. Requests run on further sockets that join the same session; call takes one from an
 * idle pool and returns it afterwards. Losing the desk runs the onLost handler, and close marks
 * the client closed before stopping the reader, so closing reports no loss.
 */
#include "platform/desk/DeskClientParts.h"
#include "platform/desk/Exchange.h"

#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/Thread.h"
#include "platform/system/SystemLog.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// The connection of a desk client: opening and registering, the pool of request sockets, losing the desk,
// and the pushes the desk sends on the events socket.
namespace platform::desk {

namespace {

// Falls back to a fixed name when the invocation name is missing or empty, so the hello always
// carries a name.
std::string programName() {
    const char* name = program_invocation_short_name;
    return name && *name ? name : "corvane";
}

} // namespace

DeskClient::DeskClient(std::string path, Pid pid)
    : path_(std::move(path)), pid_(pid), handlers_(std::make_unique<Handlers>()) {
    // By default, losing the desk ends the process at once through _Exit, which skips destructors
    // and exit handlers; setOnLost replaces this handler.
    onLost_ = [this](const std::string& why) {
        platform::system::log("Corvane: lost the desk at " + path_ + ": " + why);
        std::_Exit(EXIT_FAILURE);
    };
}

DeskClient::~DeskClient() {
    close();
}

std::shared_ptr<DeskClient> DeskClient::open(const std::string& path, ClientIdentity identity) {
    // Without a pid in the identity, the hello announces this process's own pid.
    const Pid pid = identity.pid.value_or(static_cast<Pid>(getpid()));
    auto client = std::make_shared<DeskClient>(path, pid);
    client->events_ = LineSocket::connect(path);
    Json hello{{"op", "hello"},
               {"role", "events"},
               {"app",
                {{"pid", pid},
                 {"name", identity.name.empty() ? programName() : identity.name},
                 {"bundleID", identity.bundleID ? Json(*identity.bundleID) : Json(nullptr)},
                 {"policy", workspace::toString(identity.policy)}}}};
    std::string line;
    // The hello must be written and answered by one whole line within maxAnswerBytes; anything
    // else counts as a closed connection.
    if (!client->events_->writeLine(hello.dump()) ||
        client->events_->readLine(line, maxAnswerBytes) != LineSocket::Read::line) {
        throw SocketError("the desk at " + path + " closed the connection");
    }
    const auto answer = objectFromLine(line);
    // A line that is not a JSON object, or an object without ok set to true, is a refusal. Its
    // reason is the answer's error text, or the first 200 characters of the raw line when no
    // object could be read.
    if (!answer || !answer->value("ok", false)) {
        throw SocketError("the desk at " + path + " refused this client: " +
                          (answer ? answer->value("error", std::string("no reason")) : line.substr(0, 200)));
    }
    // Kept for the hello of every request connection, which joins that connection to this session.
    client->session_ = uintAt(*answer, "session");
    std::weak_ptr<DeskClient> weak = client;
    // The reader starts only after the handshake, so readPushes never sees the answer to the
    // hello.
    client->reader_ = dispatch::Thread::start("corvane.desk.events", dispatch::QoS::userInteractive, [weak] {
        if (auto c = weak.lock()) {
            // The reader holds no strong reference while it waits: the client may go while it reads.
            DeskClient* raw = c.get();
            c.reset();
            raw->readPushes();
        }
    });
    return client;
}

void DeskClient::setOnLost(std::function<void(const std::string&)> onLost) {
    std::lock_guard held(handlersLock_);
    onLost_ = std::move(onLost);
}

// Copies the handler under the lock and calls it after the lock is released, so a handler that
// calls setOnLost does not block on handlersLock_.
void DeskClient::reportLost(const std::string& why) {
    std::function<void(const std::string&)> onLost;
    {
        std::lock_guard held(handlersLock_);
        onLost = onLost_;
    }
    if (onLost) {
        onLost(why);
    }
}

void DeskClient::close() {
    // Only the first call acts. closed_ is set before the shutdown, so when the reader's loop ends
    // it reports no loss.
    if (closed_.exchange(true)) {
        return;
    }
    if (events_) {
        events_->shutdown();
    }
    if (reader_) {
        // Joined only after the shutdown. The idle connections are cleared last, and giveBack adds
        // none once closed_ is set.
        reader_->join();
    }
    std::lock_guard held(poolLock_);
    idle_.clear();
}

void DeskClient::lost(const std::string& why) {
    reportLost(why);
    // Reached only when the handler returns (the default handler exits), so the caller still fails
    // with a SocketError.
    throw SocketError("lost the desk at " + path_ + ": " + why);
}

std::unique_ptr<DeskClient::Connection> DeskClient::takeConnection() {
    if (closed_) {
        throw SocketError("the desk client is closed");
    }
    {
        std::lock_guard held(poolLock_);
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    auto connection = std::make_unique<Connection>();
    try {
        connection->socket = LineSocket::connect(path_);
        // A new connection joins the session with its own hello. A failed connect or a missing
        // answer goes through lost, which throws.
        connection->socket->spinBeforeWaiting(requestSpin);
    } catch (const SocketError& e) {
        lost(e.what());
    }
    std::string line;
    if (!connection->socket->writeLine(
            Json{{"op", "hello"}, {"role", "requests"}, {"session", session_}}.dump()) ||
        connection->socket->readLine(line, maxAnswerBytes) != LineSocket::Read::line) {
        lost("the desk closed a new connection");
    }
    return connection;
}

void DeskClient::giveBack(std::unique_ptr<Connection> connection) {
    std::lock_guard held(poolLock_);
    if (!closed_) {
        idle_.push_back(std::move(connection));
    }
}

Json DeskClient::exchange(Connection& connection, std::string_view op, Json args,
                          std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>* answerBytes) {
    args["op"] = op;
    std::string why;
    std::optional<Json> answer;
    try {
        answer = exchangeOn(*connection.socket, args, bytes, answerBytes, why);
    } catch (const WireError&) {
        throw WireError("the desk answered " + std::string(op) + " with something that is not a JSON object");
    }
    // exchangeOn answers nothing when the transport failed and puts the reason in why; that counts
    // as losing the desk. A malformed or refused answer is instead a WireError that names the op.
    if (!answer) {
        lost(why + " to " + std::string(op));
    }
    if (!answer->value("ok", false)) {
        throw WireError("the desk refused " + std::string(op) + ": " +
                        answer->value("error", std::string("?")));
    }
    return std::move(*answer);
}

Json DeskClient::call(std::string_view op, Json args) {
    return call(op, std::move(args), {});
}

Json DeskClient::call(std::string_view op, Json args, std::span<const std::uint8_t> bytes,
                      std::vector<std::uint8_t>* answerBytes) {
    auto connection = takeConnection();
    std::optional<Json> answer;
    // Only a WireError returns the connection to the pool. Any other exception, such as the
    // SocketError thrown by lost, destroys the connection with its unique_ptr.
    try {
        answer = exchange(*connection, op, std::move(args), bytes, answerBytes);
    } catch (const WireError&) {
        // A refusal leaves the connection as it was.
        giveBack(std::move(connection));
        throw;
    }
    giveBack(std::move(connection));
    return std::move(*answer);
}

std::optional<cf::Array> DeskClient::keptList(std::string_view op, Json args, bool whole) {
    // The answer's list is decoded through this connection's own kept member, with whole passed
    // on.
    args["kept"] = true;
    // A connection whose answer was not read to its end may hold other entries than the desk thinks: it is
    // dropped rather than given back.
    auto connection = takeConnection();
    const Json answer = exchange(*connection, op, std::move(args));
    const Json& list = member(answer, "list");
    std::optional<cf::Array> out;
    // A null list gives nothing rather than an empty array. If exchange or decode throws, the
    // connection is not given back.
    if (!list.is_null()) {
        out = connection->kept.decode(list, whole);
    }
    giveBack(std::move(connection));
    return out;
}

void DeskClient::readPushes() {
    std::string line;
    for (;;) {
        const auto read = events_->readLine(line, maxAnswerBytes);
        if (read == LineSocket::Read::closed) {
            break;
        }
        // A line longer than maxAnswerBytes, or one that is not a JSON object, is skipped without
        // ending the loop. An exception from a push is logged, and reading goes on.
        if (read == LineSocket::Read::tooLong) {
            continue;
        }
        const auto push = objectFromLine(line);
        if (!push) {
            continue;
        }
        try {
            onPush(*push);
        } catch (const std::exception& e) {
            platform::system::log(std::string("Corvane: a malformed message from the desk: ") + e.what());
        }
    }
    // After close() the end of the socket is expected, so only an unexpected end reports the desk
    // as lost.
    if (!closed_) {
        reportLost("the desk closed the connection");
    }
}

void DeskClient::onPush(const Json& push) {
    if (onServicePush(push)) {
        return;
    }
    // Service pushes are handled first. The rest are told apart by their kind and, except for
    // axTree and ownInput, by their id.
    const std::string kind = stringAt(push, "push");
    if (kind == "axTree") {
        answerAccessibility(uintAt(push, "seq"), integerAt<cg::WindowNumber>(push, "window"));
        return;
    }
    const std::uint64_t id = uintAt(push, "id");
    // Look up under the lock, act after it: dropping the last reference to an observer or a tap takes the
    // lock again.
    std::shared_ptr<RemoteObserver> observer;
    std::shared_ptr<RemoteTap> tap;
    std::function<void(const workspace::NotificationInfo&)> notification;
    std::function<void(const std::string&)> distributed;
    std::function<void(const cg::Event&)> monitor;
    cg::OwnWindowInput ownInput;
    {
        std::lock_guard held(handlersLock_);
        if (kind == "ownInput") {
            ownInput = handlers_->ownInput;
        }
        // Each init-statement looks up the id, but a branch is taken only when the kind matches as
        // well. Observers and taps are held weakly and may already be gone.
        if (auto o = handlers_->observers.find(id); kind == "ax" && o != handlers_->observers.end()) {
            observer = o->second.lock();
        } else if (auto t = handlers_->taps.find(id); kind == "tap" && t != handlers_->taps.end()) {
            tap = t->second.lock();
        } else if (auto n = handlers_->notifications.find(id);
                   kind == "notification" && n != handlers_->notifications.end()) {
            notification = n->second;
        } else if (auto d = handlers_->distributed.find(id);
                   kind == "distributed" && d != handlers_->distributed.end()) {
            distributed = d->second;
        } else if (auto m = handlers_->monitors.find(id);
                   kind == "monitor" && m != handlers_->monitors.end()) {
            monitor = m->second;
        }
    }
    // A tap push is always answered: when the tap is gone, the event is sent back unchanged and
    // marked undelivered under the same seq.
    if (kind == "tap") {
        const std::uint64_t seq = uintAt(push, "seq");
        const cg::Event event = eventFromJson(member(push, "event"));
        if (tap) {
            RemoteTap::deliver(tap, seq, integerAt<cg::EventType>(push, "type"), event);
        } else {
            answerTap(seq, false, event);
        }
    } else if (observer) {
        // Every other push runs on the main queue; an observer is called only if it is still
        // scheduled when the block runs.
        dispatch::async(dispatch::mainQueue(), [observer, element = elementFromJson(member(push, "element")),
                                                name = stringAt(push, "name")] {
            if (observer->scheduled()) {
                observer->call(element, name);
            }
        });
    } else if (notification) {
        dispatch::async(
            dispatch::mainQueue(),
            [notification, info = notificationInfoFromJson(member(push, "info"))] { notification(info); });
    } else if (distributed) {
        dispatch::async(dispatch::mainQueue(),
                        [distributed, name = stringAt(push, "name")] { distributed(name); });
    } else if (monitor) {
        dispatch::async(dispatch::mainQueue(),
                        [monitor, event = eventFromJson(member(push, "event"))] { monitor(event); });
    } else if (ownInput) {
        dispatch::async(dispatch::mainQueue(),
                        [ownInput, window = static_cast<cg::WindowNumber>(uintAt(push, "window")),
                         event = eventFromJson(member(push, "event"))] { ownInput(window, event); });
    }
}

void DeskClient::answerTap(std::uint64_t seq, bool delivered, const std::optional<cg::Event>& event) {
    events_->writeLine(Json{{"op", "tapAnswer"},
                            {"seq", seq},
                            {"delivered", delivered},
                            {"event", event ? toJson(*event) : Json(nullptr)}}
                           .dump());
}

void DeskClient::answerAccessibility(std::uint64_t seq, cg::WindowNumber window) {
    cg::AccessibilityProvider provider;
    {
        std::lock_guard held(handlersLock_);
        provider = handlers_->accessibility;
    }
    const auto answer = [](DeskClient& client, std::uint64_t seq, const cf::Value& tree) {
        client.events_->writeLine(Json{{"op", "axAnswer"}, {"seq", seq}, {"tree", toJson(tree)}}.dump());
    };
    // Without a provider, the desk gets a null tree at once. Otherwise the provider runs on the
    // main queue and the answer is written from there, unless the client is gone by then.
    if (!provider) {
        answer(*this, seq, cf::Value());
        return;
    }
    std::weak_ptr<DeskClient> weak = weak_from_this();
    dispatch::async(dispatch::mainQueue(), [weak, provider, seq, window, answer] {
        if (auto client = weak.lock()) {
            answer(*client, seq, provider(window));
        }
    });
}

// Opens first, so a desk that refuses the client throws before any backend is installed. The
// backend is then built from the client and the current scheduler.
std::shared_ptr<DeskClient> connect(const std::string& path, ClientIdentity identity) {
    auto client = DeskClient::open(path, std::move(identity));
    platform::install(Backend::allFrom(client, platform::schedulerPtr()));
    return client;
}

std::shared_ptr<DeskClient> installFromEnvironment(const std::optional<std::string>& path,
                                                   ClientIdentity identity) {
    // The real scheduler is installed before connecting, so connect builds the backend with it.
    platform::installScheduler(std::make_shared<RealScheduler>());
    return connect(resolveSocketPath(path), std::move(identity));
}

} // namespace platform::desk
