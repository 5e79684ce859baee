#pragma once

#include "platform/workspace/Application.h"
#include "platform/workspace/Icon.h"
#include "platform/workspace/Notifications.h"
#include "platform/workspace/Opening.h"
#include "platform/workspace/Screen.h"
#include "platform/workspace/Workspace.h"

// The workspace family of the backend: running applications, launching, workspace and distributed
// notifications and the screens (platform/workspace). Every method may be called from any thread.
namespace platform {

class WorkspaceBackend {
public:
    virtual ~WorkspaceBackend() = default;

    virtual std::vector<workspace::RunningApplication> wsRunningApplications() = 0;
    // One entry of that list: the application of that pid, and the active one. By default looked up in the
    // whole list; a backend that can answer without building it says so.
    virtual std::optional<workspace::RunningApplication> wsRunningApplication(Pid pid);
    virtual std::optional<workspace::RunningApplication> wsFrontmostApplication();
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

    // Opening addresses and applications, bundles at paths, icons (platform/workspace/Opening.h, Icon.h).
    virtual bool wsOpenURL(std::string_view url) = 0;
    virtual void wsRevealInFileViewer(const std::vector<std::string>& paths) = 0;
    virtual std::optional<std::string> wsURLForApplication(std::string_view bundleID) = 0;
    virtual std::string wsDisplayName(std::string_view path) = 0;
    virtual std::optional<std::string> wsBundleIdentifier(std::string_view bundlePath) = 0;
    virtual bool wsIsFilePackage(std::string_view path) = 0;
    virtual void wsOpenApplication(std::string_view appPath,
                                   const workspace::OpenConfiguration& configuration,
                                   workspace::LaunchCompletion completion) = 0;
    virtual void wsOpenURLs(const std::vector<std::string>& urls, std::string_view appPath,
                            const workspace::OpenConfiguration& configuration,
                            workspace::LaunchCompletion completion) = 0;
    virtual workspace::Image wsIconForFile(std::string_view path) = 0;
    virtual std::optional<workspace::Image> wsApplicationIcon(Pid pid) = 0;
    // This application's lifecycle (platform/workspace/Application.h).
    virtual void wsSetActivationPolicy(workspace::ActivationPolicy policy) = 0;
    virtual void wsSetApplicationDelegate(workspace::ApplicationDelegate delegate) = 0;
};

} // namespace platform
