#pragma once

#include "platform/ax/Accessibility.h"
#include "platform/ax/Observer.h"
#include "platform/cg/Display.h"
#include "platform/cg/Event.h"
#include "platform/cg/EventTap.h"
#include "platform/cg/OwnWindows.h"
#include "platform/cg/PrivateFunctions.h"
#include "platform/cg/WindowList.h"
#include "platform/workspace/EventMonitor.h"
#include "platform/workspace/Notifications.h"
#include "platform/workspace/Preferences.h"
#include "platform/workspace/Screen.h"
#include "platform/workspace/Workspace.h"

#include <memory>

// The one seam between Corvane and the desktop it runs on. The free functions of platform/ax, platform/cg
// and platform/workspace forward to the installed backend: the simulated desktop (platform/sim/Desktop.h)
// in tests and the desk process, a desk client or a native backend elsewhere. Every method may be called
// from any thread. Time, queues and threads go through the separate scheduler (platform/dispatch/Scheduler.h).
namespace platform {

class Backend {
public:
    virtual ~Backend() = default;

    // Accessibility (platform/ax/Accessibility.h, Observer.h).
    virtual ax::ElementRef axApplication(Pid pid) = 0;
    virtual ax::ElementRef axSystemWide() = 0;
    virtual ax::Result axCopyAttribute(const ax::ElementRef& element, std::string_view attribute) = 0;
    virtual ax::Error axSetAttribute(const ax::ElementRef& element, std::string_view attribute,
                                     const cf::Value& value) = 0;
    virtual ax::Error axPerformAction(const ax::ElementRef& element, std::string_view action) = 0;
    virtual std::pair<ax::Error, std::uint32_t> axWindowNumber(const ax::ElementRef& element) = 0;
    virtual std::pair<ax::Error, Pid> axPid(const ax::ElementRef& element) = 0;
    virtual ax::Error axSetMessagingTimeout(const ax::ElementRef& element, float seconds) = 0;
    virtual bool axIsProcessTrusted(bool prompt) = 0;
    virtual ax::ObserverResult axCreateObserver(Pid pid, ax::ObserverCallback callback) = 0;

    // Window server (platform/cg).
    virtual std::optional<cf::Array> cgWindowList(cg::ListOptions options, cg::WindowNumber relativeTo) = 0;
    virtual std::optional<cf::Array> cgDescribeWindows(const std::vector<cg::WindowNumber>& numbers) = 0;
    virtual std::vector<cg::DisplayId> cgActiveDisplays() = 0;
    virtual cg::DisplayId cgMainDisplay() = 0;
    virtual corvane::Rect cgDisplayBounds(cg::DisplayId display) = 0;
    virtual std::optional<std::string> cgDisplayUUID(cg::DisplayId display) = 0;
    virtual std::optional<cg::DisplayId> cgDisplayAtPoint(corvane::Point point) = 0;
    virtual std::optional<cg::PrivateFunction> cgLookupPrivateFunction(std::string_view name) = 0;
    virtual std::optional<cg::Event> cgCreateEvent() = 0;
    virtual void cgPostEvent(cg::TapLocation location, const cg::Event& event) = 0;
    virtual corvane::Point cgPointerLocation() = 0;
    virtual std::uint32_t cgPressedMouseButtons() = 0;
    virtual std::shared_ptr<cg::EventTap> cgCreateEventTap(cg::TapLocation location,
                                                           cg::TapPlacement placement, cg::TapOptions options,
                                                           cg::EventMask mask, cg::TapCallback callback) = 0;

    // This application's own windows (platform/cg/OwnWindows.h).
    virtual cg::WindowNumber cgCreateWindow(cg::WindowLevel level, const corvane::Rect& frame) = 0;
    virtual void cgDestroyWindow(cg::WindowNumber window) = 0;
    virtual void cgOrderWindow(cg::WindowNumber window, cg::WindowOrder order,
                               cg::WindowNumber relativeTo) = 0;
    virtual void cgOrderFrontRegardless(cg::WindowNumber window) = 0;
    virtual void cgOrderOut(cg::WindowNumber window) = 0;
    virtual void cgSetWindowLevel(cg::WindowNumber window, cg::WindowLevel level) = 0;
    virtual void cgSetWindowAlpha(cg::WindowNumber window, double alpha) = 0;
    virtual void cgSetWindowFrame(cg::WindowNumber window, const corvane::Rect& frame) = 0;
    virtual std::optional<corvane::Rect> cgWindowFrame(cg::WindowNumber window) = 0;
    virtual bool cgMoveWindow(cg::WindowNumber window, corvane::Point topLeft) = 0;

    // Workspace (platform/workspace).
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
    virtual workspace::MonitorToken wsAddGlobalMonitor(cg::EventMask mask,
                                                       std::function<void(const cg::Event&)> handler) = 0;
    virtual workspace::MonitorToken
    wsAddLocalMonitor(cg::EventMask mask,
                      std::function<std::optional<cg::Event>(const cg::Event&)> handler) = 0;
    virtual void wsRemoveMonitor(workspace::MonitorToken token) = 0;
    virtual std::vector<workspace::Screen> wsScreens() = 0;
    virtual std::optional<cf::Value> wsPreference(std::string_view key) = 0;
    virtual std::vector<std::string> wsPreferredLanguages() = 0;
    virtual bool wsReduceMotion() = 0;
    virtual workspace::OSVersion wsOSVersion() = 0;
};

// Installs the process-wide backend (once at program start, or in a test fixture); nullptr uninstalls.
void install(std::shared_ptr<Backend> backend);
// The installed backend. Calling it with none installed is a programming error and aborts.
Backend& backend();
std::shared_ptr<Backend> backendPtr();

} // namespace platform
