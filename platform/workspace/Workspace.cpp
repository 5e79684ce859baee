// The free functions of platform/workspace, forwarded to the installed backend.
#include "platform/Backend.h"

#include <algorithm>

namespace platform::workspace {

std::string_view toString(ActivationPolicy policy) {
    switch (policy) {
    case ActivationPolicy::regular:
        return "regular";
    case ActivationPolicy::accessory:
        return "accessory";
    case ActivationPolicy::prohibited:
        return "prohibited";
    }
    return "?";
}

std::string_view toString(Notification notification) {
    switch (notification) {
    case Notification::didLaunchApplication:
        return "didLaunchApplication";
    case Notification::didTerminateApplication:
        return "didTerminateApplication";
    case Notification::didActivateApplication:
        return "didActivateApplication";
    case Notification::didHideApplication:
        return "didHideApplication";
    case Notification::didUnhideApplication:
        return "didUnhideApplication";
    case Notification::activeSpaceDidChange:
        return "activeSpaceDidChange";
    case Notification::willPowerOff:
        return "willPowerOff";
    case Notification::didWake:
        return "didWake";
    case Notification::screensDidWake:
        return "screensDidWake";
    case Notification::sessionDidResignActive:
        return "sessionDidResignActive";
    case Notification::sessionDidBecomeActive:
        return "sessionDidBecomeActive";
    case Notification::screenParametersDidChange:
        return "screenParametersDidChange";
    }
    return "?";
}

std::vector<RunningApplication> runningApplications() {
    return backend().wsRunningApplications();
}

std::optional<RunningApplication> runningApplication(Pid pid) {
    for (auto& app : backend().wsRunningApplications()) {
        if (app.pid == pid) {
            return app;
        }
    }
    return std::nullopt;
}

std::vector<RunningApplication> runningApplications(std::string_view bundleID) {
    auto apps = backend().wsRunningApplications();
    std::erase_if(apps, [&](const RunningApplication& a) { return a.bundleID != bundleID; });
    return apps;
}

std::optional<RunningApplication> frontmostApplication() {
    for (auto& app : backend().wsRunningApplications()) {
        if (app.active) {
            return app;
        }
    }
    return std::nullopt;
}

RunningApplication currentApplication() {
    return backend().wsCurrentApplication();
}

bool activate(Pid pid) {
    return backend().wsActivate(pid);
}
bool hide(Pid pid) {
    return backend().wsHide(pid);
}
bool unhide(Pid pid) {
    return backend().wsUnhide(pid);
}

void launchApplication(std::string_view bundleID, LaunchCompletion completion) {
    backend().wsLaunchApplication(bundleID, std::move(completion));
}

void openDocument(std::string_view path, std::string_view bundleID, LaunchCompletion completion) {
    backend().wsOpenDocument(path, bundleID, std::move(completion));
}

ObserverToken addObserver(Notification name, std::function<void(const NotificationInfo&)> callback) {
    return backend().wsAddObserver(name, std::move(callback));
}

ObserverToken addDistributedObserver(std::string name, std::function<void(const std::string&)> callback) {
    return backend().wsAddDistributedObserver(std::move(name), std::move(callback));
}

void postDistributedNotification(std::string_view name) {
    backend().wsPostDistributedNotification(name);
}
void removeObserver(ObserverToken token) {
    backend().wsRemoveObserver(token);
}

MonitorToken addGlobalMonitor(cg::EventMask mask, std::function<void(const cg::Event&)> handler) {
    return backend().wsAddGlobalMonitor(mask, std::move(handler));
}

MonitorToken addLocalMonitor(cg::EventMask mask,
                             std::function<std::optional<cg::Event>(const cg::Event&)> handler) {
    return backend().wsAddLocalMonitor(mask, std::move(handler));
}

void removeMonitor(MonitorToken token) {
    backend().wsRemoveMonitor(token);
}

std::vector<Screen> screens() {
    return backend().wsScreens();
}
std::optional<cf::Value> preference(std::string_view key) {
    return backend().wsPreference(key);
}
std::vector<std::string> preferredLanguages() {
    return backend().wsPreferredLanguages();
}
bool reduceMotion() {
    return backend().wsReduceMotion();
}
OSVersion osVersion() {
    return backend().wsOSVersion();
}

} // namespace platform::workspace
