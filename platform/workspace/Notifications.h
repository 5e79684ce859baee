#pragma once

#include "platform/workspace/Workspace.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The workspace's notifications (and the application's screen-parameter change), and distributed
// notifications between processes. Callbacks run on the main queue; a registration lasts until its token
// is removed.
namespace platform::workspace {

enum class Notification {
    didLaunchApplication,
    didTerminateApplication,
    didActivateApplication,
    didHideApplication,
    didUnhideApplication,
    activeSpaceDidChange,
    willPowerOff,
    didWake,
    screensDidWake,
    sessionDidResignActive,
    sessionDidBecomeActive,
    screenParametersDidChange,
};
std::string_view toString(Notification notification);

struct NotificationInfo {
    Notification name = Notification::didLaunchApplication;
    // The application the notification is about (the application notifications only).
    std::optional<RunningApplication> application;
};

struct ObserverToken {
    std::uint64_t id = 0;
    friend bool operator==(const ObserverToken&, const ObserverToken&) = default;
};

ObserverToken addObserver(Notification name, std::function<void(const NotificationInfo&)> callback);
// Distributed notifications by name ("kr.halvory.corvane.reopen"), from any process.
ObserverToken addDistributedObserver(std::string name, std::function<void(const std::string& name)> callback);
void postDistributedNotification(std::string_view name);
// Removes a registration of either kind; an unknown or removed token does nothing.
void removeObserver(ObserverToken token);

} // namespace platform::workspace
