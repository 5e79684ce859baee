#pragma once

#include "platform/workspace/Notifications.h"
#include "platform/workspace/Screen.h"
#include "platform/workspace/Workspace.h"

// The workspace family of the backend: running applications, launching, workspace and distributed
// notifications and the screens (platform/workspace). Every method may be called from any thread.
namespace platform {

class WorkspaceBackend {
public:
    virtual ~WorkspaceBackend() = default;

    virtual std::vector<workspace::RunningApplication> wsRunningApplications() = 0;
    virtual workspace::RunningApplication wsCurrentApplication() = 0;
    virtual bool wsActivate(Pid pid) = 0;
    virtual bool wsHide(Pid pid) = 0;
    virtual bool wsUnhide(Pid pid) = 0;
    virtual void wsLaunchApplication(std::string_view bundleID, workspace::LaunchCompletion completion) = 0;
    virtual void wsOpenDocument(std::string_view path, std::string_view bundleID,
                                workspace::LaunchCompletion completion) = 0;
    virtual workspace::ObserverToken
    wsAddObserver(workspace::Notification name,
                  std::function<void(const workspace::NotificationInfo&)> callback) = 0;
    virtual workspace::ObserverToken
    wsAddDistributedObserver(std::string name, std::function<void(const std::string&)> callback) = 0;
    virtual void wsPostDistributedNotification(std::string_view name) = 0;
    virtual void wsRemoveObserver(workspace::ObserverToken token) = 0;
    virtual std::vector<workspace::Screen> wsScreens() = 0;
};

} // namespace platform
