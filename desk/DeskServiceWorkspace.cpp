// The workspace requests of desk clients: applications, launching, notifications and screens.
#include "desk/DeskServiceParts.h"

namespace corvane::desk {

// Registers the workspace ops. Observer registrations are kept per session in `notifications`,
// keyed by the client's own token, so that they can be removed later.
void DeskService::addWorkspaceHandlers() {
    auto& d = desk_;
    auto& h = handlers_;
    // Workspace.
    h["wsRunningApplications"] = [d](Peer&, const Json&) {
        Json apps = Json::array();
        for (const auto& a : d->wsRunningApplications()) {
            apps.push_back(toJson(a));
        }
        return Json{{"applications", apps}};
    };
    // Answers the caller's own application by its session's pid. It fails if the desk no longer
    // knows that pid.
    h["wsCurrentApplication"] = [this, d](Peer& p, const Json&) {
        auto app = d->app(requireSession(p).pid);
        if (!app) {
            throw WireError("this client's application is gone");
        }
        return Json{{"application", toJson(*app)}};
    };
    h["wsActivate"] = [d](Peer&, const Json& r) {
        return Json{{"done", d->wsActivate(integerAt<Pid>(r, "pid"))}};
    };
    h["wsHide"] = [d](Peer&, const Json& r) { return Json{{"done", d->wsHide(integerAt<Pid>(r, "pid"))}}; };
    h["wsUnhide"] = [d](Peer&, const Json& r) {
        return Json{{"done", d->wsUnhide(integerAt<Pid>(r, "pid"))}};
    };
    // As with the other launch ops, the starter captures `bundleID` by reference, so it must be
    // run by `waitForLaunch` before this handler returns.
    h["wsLaunchApplication"] = [d](Peer&, const Json& r) {
        const std::string bundleID = stringAt(r, "bundleID");
        return waitForLaunch([&](ws::LaunchCompletion c) { d->wsLaunchApplication(bundleID, std::move(c)); });
    };
    h["wsOpenDocument"] = [d](Peer&, const Json& r) {
        const std::string path = stringAt(r, "path");
        const std::string bundleID = stringAt(r, "bundleID");
        return waitForLaunch(
            [&](ws::LaunchCompletion c) { d->wsOpenDocument(path, bundleID, std::move(c)); });
    };
    // The client picks `token`. Every push carries it as `id` so the client can route the
    // notification. The desk's token is stored under that id, and reusing an id replaces the
    // stored token. The callback holds the session weakly.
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
    // The observer is registered under the session's `uid`, which the desk uses along with the
    // name. Pushes carry the client's `id` and the notification name.
    h["wsAddDistributedObserver"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        const std::uint64_t id = uintAt(r, "token");
        std::weak_ptr<Session> weak = p.session;
        auto token =
            d->addDistributedObserver(s.uid, stringAt(r, "name"), [weak, id](const std::string& name) {
                if (auto session = weak.lock()) {
                    session->push(Json{{"push", "distributed"}, {"id", id}, {"name", name}});
                }
            });
        std::lock_guard held(s.lock);
        s.notifications[id] = token;
        return Json::object();
    };
    // Takes the name from the request and the user from the connection, so a client cannot post as
    // another user.
    h["wsPostDistributedNotification"] = [d](Peer& p, const Json& r) {
        // The sender's user decides who hears it (the user at the other end of the connection).
        d->postDistributedNotification(stringAt(r, "name"), p.uid);
        return Json::object();
    };
    // An unknown token is ignored. A known one is removed from the desk and from the session's map
    // together, under the session lock.
    h["wsRemoveObserver"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        std::lock_guard held(s.lock);
        if (auto it = s.notifications.find(uintAt(r, "token")); it != s.notifications.end()) {
            d->wsRemoveObserver(it->second);
            s.notifications.erase(it);
        }
        return Json::object();
    };
    // Answers each screen the desk reports, converted with `toJson`, in the desk's order.
    h["wsScreens"] = [d](Peer&, const Json&) {
        Json screens = Json::array();
        for (const auto& s : d->wsScreens()) {
            screens.push_back(toJson(s));
        }
        return Json{{"screens", screens}};
    };
}

} // namespace corvane::desk
