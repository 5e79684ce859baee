// The free functions of platform/workspace, forwarded to the installed backend.
#include "platform/Backend.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>

namespace platform::workspace {

// Each enumerator maps to its own spelled name; the "?" below is reached only for a value outside
// the three enumerators, such as one cast from an integer.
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

// The returned views point at string literals, so they stay valid for the life of the process. "?"
// is returned for any value not listed.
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
    return workspaceBackend().wsRunningApplications();
}

std::optional<RunningApplication> runningApplication(Pid pid) {
    return workspaceBackend().wsRunningApplication(pid);
}

// The full list is fetched and then filtered by bundle identifier. An application whose bundleID
// is empty compares unequal to every string, so it is always dropped, even when the argument is an
// empty string.
std::vector<RunningApplication> runningApplications(std::string_view bundleID) {
    auto apps = workspaceBackend().wsRunningApplications();
    std::erase_if(apps, [&](const RunningApplication& a) { return a.bundleID != bundleID; });
    return apps;
}

std::optional<RunningApplication> frontmostApplication() {
    return workspaceBackend().wsFrontmostApplication();
}

RunningApplication currentApplication() {
    return workspaceBackend().wsCurrentApplication();
}

bool activate(Pid pid) {
    return workspaceBackend().wsActivate(pid);
}
bool hide(Pid pid) {
    return workspaceBackend().wsHide(pid);
}
bool unhide(Pid pid) {
    return workspaceBackend().wsUnhide(pid);
}

// The completion is moved into the backend, which decides when and on which thread it runs.
// Backends can hand it to completeLater.
void launchApplication(std::string_view bundleID, LaunchCompletion completion) {
    workspaceBackend().wsLaunchApplication(bundleID, std::move(completion));
}

void openDocument(std::string_view path, std::string_view bundleID, LaunchCompletion completion) {
    workspaceBackend().wsOpenDocument(path, bundleID, std::move(completion));
}

ObserverToken addObserver(Notification name, std::function<void(const NotificationInfo&)> callback) {
    return workspaceBackend().wsAddObserver(name, std::move(callback));
}

ObserverToken addDistributedObserver(std::string name, std::function<void(const std::string&)> callback) {
    return workspaceBackend().wsAddDistributedObserver(std::move(name), std::move(callback));
}

void postDistributedNotification(std::string_view name) {
    workspaceBackend().wsPostDistributedNotification(name);
}
void removeObserver(ObserverToken token) {
    workspaceBackend().wsRemoveObserver(token);
}

// Event monitors go to the input backend, not the workspace backend, although they share this
// namespace.
MonitorToken addGlobalMonitor(cg::EventMask mask, std::function<void(const cg::Event&)> handler) {
    return inputBackend().wsAddGlobalMonitor(mask, std::move(handler));
}

MonitorToken addLocalMonitor(cg::EventMask mask,
                             std::function<std::optional<cg::Event>(const cg::Event&)> handler) {
    return inputBackend().wsAddLocalMonitor(mask, std::move(handler));
}

void removeMonitor(MonitorToken token) {
    inputBackend().wsRemoveMonitor(token);
}

std::vector<Screen> screens() {
    return workspaceBackend().wsScreens();
}
// Preferences, languages, reduce motion and the OS version are answered by the system backend.
std::optional<cf::Value> preference(std::string_view key) {
    return systemBackend().wsPreference(key);
}
std::vector<std::string> preferredLanguages() {
    return systemBackend().wsPreferredLanguages();
}
bool reduceMotion() {
    return systemBackend().wsReduceMotion();
}
OSVersion osVersion() {
    return systemBackend().wsOSVersion();
}

// A completion that is not set is skipped. Otherwise it is moved, together with the result, into a
// task on the user-initiated global queue, so the caller returns before the completion runs and
// the completion never runs on the caller's stack.
void completeLater(LaunchCompletion completion, LaunchResult result) {
    if (completion) {
        dispatch::async(
            dispatch::globalQueue(dispatch::QoS::userInitiated),
            [completion = std::move(completion), result = std::move(result)] { completion(result); });
    }
}

} // namespace platform::workspace

namespace platform {

// This default builds the whole list and returns a copy of the first entry whose pid matches. It
// returns nullopt when no entry has that pid.
std::optional<workspace::RunningApplication> WorkspaceBackend::wsRunningApplication(Pid pid) {
    for (auto& app : wsRunningApplications()) {
        if (app.pid == pid) {
            return app;
        }
    }
    return std::nullopt;
}

// This returns the first entry marked active in the backend's list order, so if several are
// marked, the earliest one wins. It returns nullopt when none is active.
std::optional<workspace::RunningApplication> WorkspaceBackend::wsFrontmostApplication() {
    for (auto& app : wsRunningApplications()) {
        if (app.active) {
            return app;
        }
    }
    return std::nullopt;
}

} // namespace platform
