/*
 * Shares the helpers for reading the desk's answers and the proxies for callbacks that run in this
 * process. A registration puts its proxy or handler into DeskClient::Handlers under handlersLock_,
 * keyed by an id the client chose, and the desk's later pushes name that id. RemoteObserver and
 * RemoteTap hold the client only weakly, so they never keep it alive. Their destructors release
 * the registration at the desk and erase their own entry. RemoteTap hands each event to its run
 * loop source and sends the callback's answer back through answerTap.
 */
#pragma once

// What the files of DeskClient share: reading answers, the table of handlers that pushes name, and the
// observers and taps whose callbacks run in this process while the desk holds their registrations.
#include "platform/desk/DeskClient.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"

#include <atomic>
#include <map>

namespace platform::desk {

// A member of an answer, kept by value: the answer is a temporary.
inline Json taken(const Json& answer, std::string_view key) {
    return member(answer, key);
}

// The "error" member is read as an integer and cast straight to ax::Error, which callers compare
// with ax::success.
inline ax::Error errorOf(const Json& answer) {
    return static_cast<ax::Error>(intAt(answer, "error"));
}

// The callbacks registered with the desk under ids this client chose, so a push names them.
struct DeskClient::Handlers {
    // Observers and taps are held weakly, so their owners' shared pointers decide how long they
    // live, and each destructor erases its own entry.
    std::map<std::uint64_t, std::weak_ptr<RemoteObserver>> observers;
    std::map<std::uint64_t, std::weak_ptr<RemoteTap>> taps;
    std::map<std::uint64_t, std::function<void(const workspace::NotificationInfo&)>> notifications;
    std::map<std::uint64_t, std::function<void(const std::string&)>> distributed;
    std::map<std::uint64_t, std::function<void(const cg::Event&)>> monitors;
    cg::OwnWindowInput ownInput;
    cg::AccessibilityProvider accessibility;
};

class DeskClient::RemoteObserver : public ax::Observer {
public:
    RemoteObserver(std::weak_ptr<DeskClient> client, std::uint64_t id, Pid pid, ax::ObserverCallback callback)
        : client_(std::move(client)), id_(id), pid_(pid), callback_(std::move(callback)) {}
    // Releases at the desk first, then erases the entry. A failed release (any std::exception) is
    // swallowed so it does not escape the destructor. With the client gone, nothing is sent or
    // erased.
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

    // Returns the last value schedule set, recorded whether or not the desk could be reached.
    bool scheduled() const { return scheduled_; }
    void call(const ax::ElementRef& element, const std::string& name) const { callback_(element, name); }

private:
    // With the client gone the answer is invalidObserver and no request is made.
    ax::Error change(std::string_view op, const ax::ElementRef& element, std::string_view notification) {
        auto client = client_.lock();
        if (!client) {
            return ax::invalidObserver;
        }
        return errorOf(
            client->call(op, {{"observer", id_}, {"element", toJson(element)}, {"name", notification}}));
    }
    // The flag is set before the request and stays set even when the client is gone and nothing is
    // sent.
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
    // The source is invalidated before the release request, whether or not the client still
    // exists.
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
    // Unlike the destructor, this keeps the table entry; the desk hears tapInvalidate, not
    // tapRelease.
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
        // Only weak references go into the queued block, so a waiting event keeps neither the tap
        // nor the client alive.
        std::weak_ptr<RemoteTap> weakTap = tap;
        std::weak_ptr<DeskClient> weakClient = tap->client_;
        const bool delivered = tap->source_->deliver(
            [weakTap, weakClient, seq, type, event] {
                auto client = weakClient.lock();
                auto self = weakTap.lock();
                // If the tap was released before its turn, the desk is told the event was not
                // delivered and gets it back unchanged; with the client gone no answer is sent.
                if (!self) {
                    if (client) {
                        client->answerTap(seq, false, event);
                    }
                    return;
                }
                // Whatever the callback returns, nullopt included, goes back with delivered true.
                std::optional<cg::Event> answer = self->callback_(type, event);
                if (client) {
                    client->answerTap(seq, true, answer);
                }
            },
            false);
        // If the source did not take the block, the desk is answered at once, as for a released
        // tap.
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

} // namespace platform::desk
