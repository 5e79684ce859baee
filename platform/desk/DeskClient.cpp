#include "platform/desk/DeskClient.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/system/SystemLog.h"
#include "platform/dispatch/Thread.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform::desk {

using corvane::Point;
using corvane::Rect;

namespace {

std::string programName() {
    const char* name = program_invocation_short_name;
    return name && *name ? name : "corvane";
}

// A member of an answer, kept by value: the answer is a temporary.
Json taken(const Json& answer, std::string_view key) {
    return member(answer, key);
}

ax::Error errorOf(const Json& answer) {
    return static_cast<ax::Error>(intAt(answer, "error"));
}

std::optional<cf::Array> arrayOrNothing(const Json& answer) {
    const Json& list = member(answer, "list");
    if (list.is_null()) {
        return std::nullopt;
    }
    cf::Value value = valueFromJson(list);
    if (const cf::Array* a = value.asArray()) {
        return *a;
    }
    throw WireError("a window list must be an array");
}

} // namespace

// The callbacks registered with the desk under ids this client chose, so a push names them.
struct DeskClient::Handlers {
    std::map<std::uint64_t, std::weak_ptr<RemoteObserver>> observers;
    std::map<std::uint64_t, std::weak_ptr<RemoteTap>> taps;
    std::map<std::uint64_t, std::function<void(const workspace::NotificationInfo&)>> notifications;
    std::map<std::uint64_t, std::function<void(const std::string&)>> distributed;
    std::map<std::uint64_t, std::function<void(const cg::Event&)>> monitors;
};

class DeskClient::RemoteObserver : public ax::Observer {
public:
    RemoteObserver(std::weak_ptr<DeskClient> client, std::uint64_t id, Pid pid, ax::ObserverCallback callback)
        : client_(std::move(client)), id_(id), pid_(pid), callback_(std::move(callback)) {}
    ~RemoteObserver() override {
        if (auto client = client_.lock()) {
            try {
                client->call("axObserverRelease", {{"observer", id_}});
            } catch (const std::exception&) {
            }
            std::lock_guard held(client->handlersLock_);
            client->handlers_->observers.erase(id_);
        }
    }

    Pid pid() const override { return pid_; }
    ax::Error addNotification(const ax::ElementRef& element, std::string_view notification) override {
        return change("axObserverAdd", element, notification);
    }
    ax::Error removeNotification(const ax::ElementRef& element, std::string_view notification) override {
        return change("axObserverRemove", element, notification);
    }
    void addToMainRunLoop() override { schedule(true); }
    void removeFromMainRunLoop() override { schedule(false); }

    bool scheduled() const { return scheduled_; }
    void call(const ax::ElementRef& element, const std::string& name) const { callback_(element, name); }

private:
    ax::Error change(std::string_view op, const ax::ElementRef& element, std::string_view notification) {
        auto client = client_.lock();
        if (!client) {
            return ax::invalidObserver;
        }
        return errorOf(
            client->call(op, {{"observer", id_}, {"element", toJson(element)}, {"name", notification}}));
    }
    void schedule(bool on) {
        scheduled_ = on;
        if (auto client = client_.lock()) {
            client->call("axObserverSchedule", {{"observer", id_}, {"on", on}});
        }
    }

    std::weak_ptr<DeskClient> client_;
    std::uint64_t id_;
    Pid pid_;
    ax::ObserverCallback callback_;
    std::atomic<bool> scheduled_{false};
};

class DeskClient::RemoteTap : public cg::EventTap {
public:
    RemoteTap(std::weak_ptr<DeskClient> client, std::uint64_t id, cg::TapCallback callback)
        : client_(std::move(client)), id_(id), callback_(std::move(callback)),
          source_(dispatch::RunLoopSource::make()) {}
    ~RemoteTap() override {
        source_->invalidate();
        if (auto client = client_.lock()) {
            try {
                client->call("tapRelease", {{"tap", id_}});
            } catch (const std::exception&) {
            }
            std::lock_guard held(client->handlersLock_);
            client->handlers_->taps.erase(id_);
        }
    }

    void setEnabled(bool enabled) override {
        if (auto client = client_.lock()) {
            client->call("tapSetEnabled", {{"tap", id_}, {"enabled", enabled}});
        }
    }
    bool isEnabled() const override {
        auto client = client_.lock();
        return client && boolAt(client->call("tapIsEnabled", {{"tap", id_}}), "enabled");
    }
    std::shared_ptr<dispatch::RunLoopSource> runLoopSource() override { return source_; }
    void invalidate() override {
        source_->invalidate();
        if (auto client = client_.lock()) {
            client->call("tapInvalidate", {{"tap", id_}});
        }
    }

    // Hands the event to the run loop of the source; the answer goes back to the desk from there. A tap
    // released before its turn comes passes the event on.
    static void deliver(const std::shared_ptr<RemoteTap>& tap, std::uint64_t seq, cg::EventType type,
                        const cg::Event& event) {
        std::weak_ptr<RemoteTap> weakTap = tap;
        std::weak_ptr<DeskClient> weakClient = tap->client_;
        const bool delivered = tap->source_->deliver(
            [weakTap, weakClient, seq, type, event] {
                auto client = weakClient.lock();
                auto self = weakTap.lock();
                if (!self) {
                    if (client) {
                        client->answerTap(seq, false, event);
                    }
                    return;
                }
                std::optional<cg::Event> answer = self->callback_(type, event);
                if (client) {
                    client->answerTap(seq, true, answer);
                }
            },
            false);
        if (!delivered) {
            if (auto client = weakClient.lock()) {
                client->answerTap(seq, false, event);
            }
        }
    }

private:
    std::weak_ptr<DeskClient> client_;
    std::uint64_t id_;
    cg::TapCallback callback_;
    std::shared_ptr<dispatch::RunLoopSource> source_;
};

DeskClient::DeskClient(std::string path, Pid pid)
    : path_(std::move(path)), pid_(pid), handlers_(std::make_unique<Handlers>()) {
    onLost_ = [this](const std::string& why) {
        platform::system::log("Corvane: lost the desk at " + path_ + ": " + why);
        std::_Exit(EXIT_FAILURE);
    };
}

DeskClient::~DeskClient() {
    close();
}

std::shared_ptr<DeskClient> DeskClient::open(const std::string& path, ClientIdentity identity) {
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
    if (!client->events_->writeLine(hello.dump()) ||
        client->events_->readLine(line, maxAnswerBytes) != LineSocket::Read::line) {
        throw SocketError("the desk at " + path + " closed the connection");
    }
    Json answer = Json::parse(line, nullptr, false);
    if (answer.is_discarded() || !answer.value("ok", false)) {
        throw SocketError("the desk at " + path + " refused this client: " +
                          (answer.is_object() ? answer.value("error", std::string("no reason")) : line));
    }
    client->session_ = uintAt(answer, "session");
    std::weak_ptr<DeskClient> weak = client;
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
    if (closed_.exchange(true)) {
        return;
    }
    if (events_) {
        events_->shutdown();
    }
    if (reader_) {
        reader_->join();
    }
    std::lock_guard held(poolLock_);
    idle_.clear();
}

void DeskClient::lost(const std::string& why) {
    reportLost(why);
    throw SocketError("lost the desk at " + path_ + ": " + why);
}

std::unique_ptr<LineSocket> DeskClient::takeSocket() {
    {
        std::lock_guard held(poolLock_);
        if (!idle_.empty()) {
            auto socket = std::move(idle_.back());
            idle_.pop_back();
            return socket;
        }
    }
    std::unique_ptr<LineSocket> socket;
    try {
        socket = LineSocket::connect(path_);
    } catch (const SocketError& e) {
        lost(e.what());
    }
    std::string line;
    if (!socket->writeLine(Json{{"op", "hello"}, {"role", "requests"}, {"session", session_}}.dump()) ||
        socket->readLine(line, maxAnswerBytes) != LineSocket::Read::line) {
        lost("the desk closed a new connection");
    }
    return socket;
}

void DeskClient::giveBack(std::unique_ptr<LineSocket> socket) {
    std::lock_guard held(poolLock_);
    if (!closed_) {
        idle_.push_back(std::move(socket));
    }
}

Json DeskClient::call(std::string_view op, Json args) {
    if (closed_) {
        throw SocketError("the desk client is closed");
    }
    args["op"] = op;
    auto socket = takeSocket();
    std::string line;
    if (!socket->writeLine(args.dump()) || socket->readLine(line, maxAnswerBytes) != LineSocket::Read::line) {
        lost("no answer to " + std::string(op));
    }
    giveBack(std::move(socket));
    Json answer = Json::parse(line, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        throw WireError("the desk answered " + std::string(op) + " with something that is not JSON");
    }
    if (!answer.value("ok", false)) {
        throw WireError("the desk refused " + std::string(op) + ": " +
                        answer.value("error", std::string("?")));
    }
    return answer;
}

void DeskClient::readPushes() {
    std::string line;
    for (;;) {
        const auto read = events_->readLine(line, maxAnswerBytes);
        if (read == LineSocket::Read::closed) {
            break;
        }
        if (read == LineSocket::Read::tooLong) {
            continue;
        }
        Json push = Json::parse(line, nullptr, false);
        if (push.is_discarded()) {
            continue;
        }
        try {
            onPush(push);
        } catch (const std::exception& e) {
            platform::system::log(std::string("Corvane: a malformed message from the desk: ") + e.what());
        }
    }
    if (!closed_) {
        reportLost("the desk closed the connection");
    }
}

void DeskClient::onPush(const Json& push) {
    const std::string kind = stringAt(push, "push");
    const std::uint64_t id = uintAt(push, "id");
    // Look up under the lock, act after it: dropping the last reference to an observer or a tap takes the
    // lock again.
    std::shared_ptr<RemoteObserver> observer;
    std::shared_ptr<RemoteTap> tap;
    std::function<void(const workspace::NotificationInfo&)> notification;
    std::function<void(const std::string&)> distributed;
    std::function<void(const cg::Event&)> monitor;
    {
        std::lock_guard held(handlersLock_);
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
    if (kind == "tap") {
        const std::uint64_t seq = uintAt(push, "seq");
        const cg::Event event = eventFromJson(member(push, "event"));
        if (tap) {
            RemoteTap::deliver(tap, seq, static_cast<cg::EventType>(uintAt(push, "type")), event);
        } else {
            answerTap(seq, false, event);
        }
    } else if (observer) {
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
    }
}

void DeskClient::answerTap(std::uint64_t seq, bool delivered, const std::optional<cg::Event>& event) {
    events_->writeLine(Json{{"op", "tapAnswer"},
                            {"seq", seq},
                            {"delivered", delivered},
                            {"event", event ? toJson(*event) : Json(nullptr)}}
                           .dump());
}

// Accessibility.

ax::ElementRef DeskClient::axApplication(Pid pid) {
    return elementFromJson(taken(call("axApplication", {{"pid", pid}}), "element"));
}

ax::ElementRef DeskClient::axSystemWide() {
    return elementFromJson(taken(call("axSystemWide"), "element"));
}

ax::Result DeskClient::axCopyAttribute(const ax::ElementRef& element, std::string_view attribute) {
    Json answer = call("axCopyAttribute", {{"element", toJson(element)}, {"attribute", attribute}});
    return {errorOf(answer), valueFromJson(member(answer, "value"))};
}

ax::Error DeskClient::axSetAttribute(const ax::ElementRef& element, std::string_view attribute,
                                     const cf::Value& value) {
    return errorOf(call("axSetAttribute",
                        {{"element", toJson(element)}, {"attribute", attribute}, {"value", toJson(value)}}));
}

ax::Error DeskClient::axPerformAction(const ax::ElementRef& element, std::string_view action) {
    return errorOf(call("axPerformAction", {{"element", toJson(element)}, {"action", action}}));
}

std::pair<ax::Error, std::uint32_t> DeskClient::axWindowNumber(const ax::ElementRef& element) {
    Json answer = call("axWindowNumber", {{"element", toJson(element)}});
    return {errorOf(answer), static_cast<std::uint32_t>(uintAt(answer, "number"))};
}

std::pair<ax::Error, Pid> DeskClient::axPid(const ax::ElementRef& element) {
    Json answer = call("axPid", {{"element", toJson(element)}});
    return {errorOf(answer), static_cast<Pid>(intAt(answer, "pid"))};
}

ax::Error DeskClient::axSetMessagingTimeout(const ax::ElementRef& element, float seconds) {
    return errorOf(call("axSetMessagingTimeout", {{"element", toJson(element)}, {"seconds", seconds}}));
}

bool DeskClient::axIsProcessTrusted(bool prompt) {
    return boolAt(call("axIsProcessTrusted", {{"prompt", prompt}}), "trusted");
}

ax::ObserverResult DeskClient::axCreateObserver(Pid pid, ax::ObserverCallback callback) {
    if (!callback) {
        return {ax::illegalArgument, nullptr};
    }
    const std::uint64_t id = newId();
    auto observer = std::make_shared<RemoteObserver>(weak_from_this(), id, pid, std::move(callback));
    {
        std::lock_guard held(handlersLock_);
        handlers_->observers[id] = observer;
    }
    const ax::Error error = errorOf(call("axCreateObserver", {{"observer", id}, {"pid", pid}}));
    if (error != ax::success) {
        std::lock_guard held(handlersLock_);
        handlers_->observers.erase(id);
        return {error, nullptr};
    }
    return {ax::success, observer};
}

// Window server.

std::optional<cf::Array> DeskClient::cgWindowList(cg::ListOptions options, cg::WindowNumber relativeTo) {
    return arrayOrNothing(call("cgWindowList", {{"options", options}, {"relativeTo", relativeTo}}));
}

std::optional<cf::Array> DeskClient::cgDescribeWindows(const std::vector<cg::WindowNumber>& numbers) {
    return arrayOrNothing(call("cgDescribeWindows", {{"numbers", numbers}}));
}

std::vector<cg::DisplayId> DeskClient::cgActiveDisplays() {
    const Json ids = taken(call("cgActiveDisplays"), "displays");
    std::vector<cg::DisplayId> out;
    for (const auto& id : ids) {
        out.push_back(id.get<cg::DisplayId>());
    }
    return out;
}

cg::DisplayId DeskClient::cgMainDisplay() {
    return static_cast<cg::DisplayId>(uintAt(call("cgMainDisplay"), "display"));
}

Rect DeskClient::cgDisplayBounds(cg::DisplayId display) {
    return rectFromJson(taken(call("cgDisplayBounds", {{"display", display}}), "bounds"));
}

std::optional<std::string> DeskClient::cgDisplayUUID(cg::DisplayId display) {
    const Json answer = call("cgDisplayUUID", {{"display", display}});
    const Json& uuid = member(answer, "uuid");
    return uuid.is_string() ? std::optional(uuid.get<std::string>()) : std::nullopt;
}

std::optional<cg::DisplayId> DeskClient::cgDisplayAtPoint(Point point) {
    const Json answer = call("cgDisplayAtPoint", {{"point", toJson(point)}});
    const Json& display = member(answer, "display");
    return display.is_number() ? std::optional(display.get<cg::DisplayId>()) : std::nullopt;
}

std::optional<cg::PrivateFunction> DeskClient::cgLookupPrivateFunction(std::string_view name) {
    const Json answer = call("cgLookupPrivateFunction", {{"name", name}});
    const Json& kind = member(answer, "kind");
    if (!kind.is_string()) {
        return std::nullopt;
    }
    std::weak_ptr<DeskClient> weak = weak_from_this();
    const std::string fn(name);
    auto invoke = [weak, fn](Json args) -> Json {
        auto client = weak.lock();
        if (!client) {
            return Json{{"result", nullptr}};
        }
        args["name"] = fn;
        return client->call("cgPrivateCall", std::move(args));
    };
    const std::string k = kind.get<std::string>();
    if (k == "mainConnectionID") {
        return cg::MainConnectionIDFunction(
            [invoke] { return static_cast<cg::ConnectionId>(intAt(invoke(Json::object()), "result")); });
    }
    if (k == "copyManagedDisplaySpaces") {
        return cg::CopyManagedDisplaySpacesFunction(
            [invoke](cg::ConnectionId connection) -> std::optional<cf::Value> {
                Json result = member(invoke({{"connection", connection}}), "result");
                return result.is_null() ? std::nullopt : std::optional(valueFromJson(result));
            });
    }
    if (k == "copySpacesForWindows") {
        return cg::CopySpacesForWindowsFunction([invoke](
                                                    cg::ConnectionId connection, std::int32_t selector,
                                                    const cf::Value& windows) -> std::optional<cf::Value> {
            Json result = member(
                invoke({{"connection", connection}, {"selector", selector}, {"windows", toJson(windows)}}),
                "result");
            return result.is_null() ? std::nullopt : std::optional(valueFromJson(result));
        });
    }
    if (k == "moveWindow") {
        return cg::MoveWindowFunction([invoke](cg::ConnectionId connection, cg::WindowNumber window,
                                               Point to) {
            return static_cast<std::int32_t>(intAt(
                invoke({{"connection", connection}, {"window", window}, {"point", toJson(to)}}), "result"));
        });
    }
    return std::nullopt;
}

std::optional<cg::Event> DeskClient::cgCreateEvent() {
    const Json answer = call("cgCreateEvent");
    const Json& event = member(answer, "event");
    return event.is_null() ? std::nullopt : std::optional(eventFromJson(event));
}

void DeskClient::cgPostEvent(cg::TapLocation location, const cg::Event& event) {
    call("cgPostEvent", {{"location", static_cast<int>(location)}, {"event", toJson(event)}});
}

Point DeskClient::cgPointerLocation() {
    return pointFromJson(taken(call("cgPointerLocation"), "point"));
}

std::uint32_t DeskClient::cgPressedMouseButtons() {
    return static_cast<std::uint32_t>(uintAt(call("cgPressedMouseButtons"), "buttons"));
}

std::shared_ptr<cg::EventTap> DeskClient::cgCreateEventTap(cg::TapLocation location,
                                                           cg::TapPlacement placement, cg::TapOptions options,
                                                           cg::EventMask mask, cg::TapCallback callback) {
    if (!callback) {
        return nullptr;
    }
    const std::uint64_t id = newId();
    auto tap = std::make_shared<RemoteTap>(weak_from_this(), id, std::move(callback));
    {
        std::lock_guard held(handlersLock_);
        handlers_->taps[id] = tap;
    }
    const Json answer = call("cgCreateEventTap", {{"tap", id},
                                                  {"location", static_cast<int>(location)},
                                                  {"placement", static_cast<int>(placement)},
                                                  {"listenOnly", options == cg::TapOptions::listenOnly},
                                                  {"mask", mask}});
    if (!boolAt(answer, "created")) {
        std::lock_guard held(handlersLock_);
        handlers_->taps.erase(id);
        return nullptr;
    }
    return tap;
}

cg::WindowNumber DeskClient::cgCreateWindow(cg::WindowLevel level, const Rect& frame) {
    return static_cast<cg::WindowNumber>(
        uintAt(call("cgCreateWindow", {{"level", level}, {"frame", toJson(frame)}}), "window"));
}

void DeskClient::cgDestroyWindow(cg::WindowNumber window) {
    call("cgDestroyWindow", {{"window", window}});
}

void DeskClient::cgOrderWindow(cg::WindowNumber window, cg::WindowOrder order, cg::WindowNumber relativeTo) {
    call("cgOrderWindow",
         {{"window", window}, {"above", order == cg::WindowOrder::above}, {"relativeTo", relativeTo}});
}

void DeskClient::cgOrderFrontRegardless(cg::WindowNumber window) {
    call("cgOrderFrontRegardless", {{"window", window}});
}

void DeskClient::cgOrderOut(cg::WindowNumber window) {
    call("cgOrderOut", {{"window", window}});
}

void DeskClient::cgSetWindowLevel(cg::WindowNumber window, cg::WindowLevel level) {
    call("cgSetWindowLevel", {{"window", window}, {"level", level}});
}

void DeskClient::cgSetWindowAlpha(cg::WindowNumber window, double alpha) {
    call("cgSetWindowAlpha", {{"window", window}, {"alpha", alpha}});
}

void DeskClient::cgSetWindowFrame(cg::WindowNumber window, const Rect& frame) {
    call("cgSetWindowFrame", {{"window", window}, {"frame", toJson(frame)}});
}

std::optional<Rect> DeskClient::cgWindowFrame(cg::WindowNumber window) {
    const Json answer = call("cgWindowFrame", {{"window", window}});
    const Json& frame = member(answer, "frame");
    return frame.is_null() ? std::nullopt : std::optional(rectFromJson(frame));
}

bool DeskClient::cgMoveWindow(cg::WindowNumber window, Point topLeft) {
    return boolAt(call("cgMoveWindow", {{"window", window}, {"point", toJson(topLeft)}}), "moved");
}

// Workspace.

std::vector<workspace::RunningApplication> DeskClient::wsRunningApplications() {
    std::vector<workspace::RunningApplication> apps;
    for (const auto& a : taken(call("wsRunningApplications"), "applications")) {
        apps.push_back(applicationFromJson(a));
    }
    return apps;
}

workspace::RunningApplication DeskClient::wsCurrentApplication() {
    return applicationFromJson(taken(call("wsCurrentApplication"), "application"));
}

bool DeskClient::wsActivate(Pid pid) {
    return boolAt(call("wsActivate", {{"pid", pid}}), "done");
}
bool DeskClient::wsHide(Pid pid) {
    return boolAt(call("wsHide", {{"pid", pid}}), "done");
}
bool DeskClient::wsUnhide(Pid pid) {
    return boolAt(call("wsUnhide", {{"pid", pid}}), "done");
}

workspace::LaunchResult DeskClient::launch(std::string_view op, Json args) {
    return launchResultFromJson(taken(call(op, std::move(args)), "result"));
}

void DeskClient::wsLaunchApplication(std::string_view bundleID, workspace::LaunchCompletion completion) {
    auto result = launch("wsLaunchApplication", {{"bundleID", bundleID}});
    if (completion) {
        dispatch::async(dispatch::globalQueue(dispatch::QoS::userInitiated),
                        [completion = std::move(completion), result] { completion(result); });
    }
}

void DeskClient::wsOpenDocument(std::string_view path, std::string_view bundleID,
                                workspace::LaunchCompletion completion) {
    auto result = launch("wsOpenDocument", {{"path", path}, {"bundleID", bundleID}});
    if (completion) {
        dispatch::async(dispatch::globalQueue(dispatch::QoS::userInitiated),
                        [completion = std::move(completion), result] { completion(result); });
    }
}

workspace::ObserverToken
DeskClient::wsAddObserver(workspace::Notification name,
                          std::function<void(const workspace::NotificationInfo&)> callback) {
    const std::uint64_t id = newId();
    {
        std::lock_guard held(handlersLock_);
        handlers_->notifications[id] = std::move(callback);
    }
    call("wsAddObserver", {{"token", id}, {"name", workspace::toString(name)}});
    return {id};
}

workspace::ObserverToken
DeskClient::wsAddDistributedObserver(std::string name, std::function<void(const std::string&)> callback) {
    const std::uint64_t id = newId();
    {
        std::lock_guard held(handlersLock_);
        handlers_->distributed[id] = std::move(callback);
    }
    call("wsAddDistributedObserver", {{"token", id}, {"name", name}});
    return {id};
}

void DeskClient::wsPostDistributedNotification(std::string_view name) {
    call("wsPostDistributedNotification", {{"name", name}});
}

void DeskClient::wsRemoveObserver(workspace::ObserverToken token) {
    {
        std::lock_guard held(handlersLock_);
        handlers_->notifications.erase(token.id);
        handlers_->distributed.erase(token.id);
    }
    call("wsRemoveObserver", {{"token", token.id}});
}

workspace::MonitorToken DeskClient::wsAddGlobalMonitor(cg::EventMask mask,
                                                       std::function<void(const cg::Event&)> handler) {
    const std::uint64_t id = newId();
    {
        std::lock_guard held(handlersLock_);
        handlers_->monitors[id] = std::move(handler);
    }
    call("wsAddMonitor", {{"token", id}, {"mask", mask}, {"global", true}});
    return {id};
}

workspace::MonitorToken
DeskClient::wsAddLocalMonitor(cg::EventMask mask,
                              std::function<std::optional<cg::Event>(const cg::Event&)> handler) {
    const std::uint64_t id = newId();
    {
        std::lock_guard held(handlersLock_);
        // The desk has delivered the event by the time the handler runs; like the simulated desktop, the
        // handler's answer is not used.
        handlers_->monitors[id] = [handler = std::move(handler)](const cg::Event& e) { handler(e); };
    }
    call("wsAddMonitor", {{"token", id}, {"mask", mask}, {"global", false}});
    return {id};
}

void DeskClient::wsRemoveMonitor(workspace::MonitorToken token) {
    {
        std::lock_guard held(handlersLock_);
        handlers_->monitors.erase(token.id);
    }
    call("wsRemoveMonitor", {{"token", token.id}});
}

std::vector<workspace::Screen> DeskClient::wsScreens() {
    std::vector<workspace::Screen> screens;
    for (const auto& s : taken(call("wsScreens"), "screens")) {
        screens.push_back(screenFromJson(s));
    }
    return screens;
}

std::optional<cf::Value> DeskClient::wsPreference(std::string_view key) {
    const Json answer = call("wsPreference", {{"key", key}});
    if (!boolAt(answer, "set")) {
        return std::nullopt;
    }
    return valueFromJson(member(answer, "value"));
}

std::vector<std::string> DeskClient::wsPreferredLanguages() {
    std::vector<std::string> out;
    for (const auto& l : taken(call("wsPreferredLanguages"), "languages")) {
        out.push_back(l.get<std::string>());
    }
    return out;
}

bool DeskClient::wsReduceMotion() {
    return boolAt(call("wsReduceMotion"), "on");
}

workspace::OSVersion DeskClient::wsOSVersion() {
    const Json answer = call("wsOSVersion");
    return {static_cast<int>(intAt(answer, "major")), static_cast<int>(intAt(answer, "minor")),
            static_cast<int>(intAt(answer, "patch"))};
}

std::shared_ptr<DeskClient> connect(const std::string& path, ClientIdentity identity) {
    auto client = DeskClient::open(path, std::move(identity));
    platform::install(Backend::allFrom(client, platform::schedulerPtr()));
    return client;
}

std::shared_ptr<DeskClient> installFromEnvironment(const std::optional<std::string>& path,
                                                   ClientIdentity identity) {
    platform::installScheduler(std::make_shared<RealScheduler>());
    return connect(resolveSocketPath(path), std::move(identity));
}

} // namespace platform::desk
