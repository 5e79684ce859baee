// The workspace family of the desk client: applications, launching, notifications and screens, as requests
// to the desk.
#include "platform/desk/DeskClientParts.h"

namespace platform::desk {

std::vector<workspace::RunningApplication> DeskClient::wsRunningApplications() {
    std::vector<workspace::RunningApplication> apps;
    // Each entry of the answer's "applications" member becomes a RunningApplication, in the desk's
    // order.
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

// Every launching request goes through launch(). It waits for the desk's answer and turns the
// "result" member into a LaunchResult.
workspace::LaunchResult DeskClient::launch(std::string_view op, Json args) {
    return launchResultFromJson(taken(call(op, std::move(args)), "result"));
}

void DeskClient::wsLaunchApplication(std::string_view bundleID, workspace::LaunchCompletion completion) {
    workspace::completeLater(std::move(completion), launch("wsLaunchApplication", {{"bundleID", bundleID}}));
}

void DeskClient::wsOpenDocument(std::string_view path, std::string_view bundleID,
                                workspace::LaunchCompletion completion) {
    workspace::completeLater(std::move(completion),
                             launch("wsOpenDocument", {{"path", path}, {"bundleID", bundleID}}));
}

workspace::ObserverToken
DeskClient::wsAddObserver(workspace::Notification name,
                          std::function<void(const workspace::NotificationInfo&)> callback) {
    // The callback is stored under the new id before the desk is told, so a notification pushed
    // right after registration finds it.
    const std::uint64_t id = newId();
    {
        std::lock_guard held(handlersLock_);
        handlers_->notifications[id] = std::move(callback);
    }
    // The desk receives the notification by its text name, and it receives the id that its pushes
    // will carry.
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

// The token is erased from both maps, because newId serves both kinds of observer. Erasing from
// the map that lacks the id does nothing.
void DeskClient::wsRemoveObserver(workspace::ObserverToken token) {
    {
        std::lock_guard held(handlersLock_);
        handlers_->notifications.erase(token.id);
        handlers_->distributed.erase(token.id);
    }
    // The desk is told after the local removal, so a push that arrives in between finds no
    // callback.
    call("wsRemoveObserver", {{"token", token.id}});
}

std::vector<workspace::Screen> DeskClient::wsScreens() {
    std::vector<workspace::Screen> screens;
    for (const auto& s : taken(call("wsScreens"), "screens")) {
        screens.push_back(screenFromJson(s));
    }
    return screens;
}

} // namespace platform::desk
