#pragma once

#include "platform/Backend.h"
#include "platform/cg/WindowContentsBackend.h"
#include "platform/sim/SimServices.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::sim {

class VirtualScheduler;
struct DesktopState;

using Nanos = std::chrono::nanoseconds;
using SpaceId = std::uint64_t;

struct DisplaySpec {
    corvane::Rect frame;                       // global top-left coordinates
    std::optional<corvane::Rect> visibleFrame; // default: frame less a 25-point menu bar
    double scale = 2.0;
    std::string name = "Built-in Display";
    std::optional<std::string> uuid; // default: made from the display id
    int spaces = 1;                  // ordinary Spaces made with the display
};

struct AppSpec {
    Pid pid = 0;
    std::optional<std::string> bundleID;
    std::string name;
    workspace::ActivationPolicy policy = workspace::ActivationPolicy::regular;
    std::optional<std::string> bundlePath;
    // "AXEnhancedUserInterface": absent when empty.
    std::optional<bool> enhancedUserInterface;
};

// Attributes that a new window gets only some time after it appeared.
struct LateAttributes {
    Nanos after{0};
    std::optional<std::string> title;
    std::optional<std::string> subrole;
    std::optional<corvane::Size> size;
};

struct WindowSpec {
    std::optional<cg::WindowNumber> number; // default: the next free number
    corvane::Rect frame{100, 100, 800, 600};
    std::string title;
    std::string subrole = "AXStandardWindow";
    int layer = 0;
    double alpha = 1.0;
    std::optional<corvane::Size> minSize;
    std::optional<corvane::Size> maxSize;
    bool resizable = true;
    // Sizes snap down to multiples of the step (terminal-like windows).
    std::optional<corvane::Size> sizeStep;
    bool closeButton = true;
    bool fullScreenButton = true;
    bool zoomButton = true;
    bool zoomEnabled = true;
    std::optional<std::string> document;
    std::optional<SpaceId> space; // default: the current Space of the display under the frame
    bool minimized = false;
    std::optional<LateAttributes> late;
};

// An event tap by its maker: the process that made it and the tap's number on the desktop (from 1, in the
// order taps were made).
struct TapIdentity {
    Pid pid = 0;
    std::uint64_t number = 0;
};

// What became of a key event: the active application received it, or an active event tap swallowed it.
struct KeyFate {
    cg::EventType type = cg::keyDown; // keyDown or keyUp
    std::int64_t keyCode = 0;
    cg::EventFlags flags = 0;
    bool autorepeat = false;
    std::uint64_t timestamp = 0; // uptime nanoseconds
    std::optional<Pid> receiver; // none when it was swallowed or no application was active
    std::optional<TapIdentity> swallowedBy;
};

// The system's double-click interval: a press this soon after the last one counts as the next click.
inline constexpr std::chrono::milliseconds doubleClickInterval{500};

// What the desktop knows of a window now.
struct WindowState {
    cg::WindowNumber number = 0;
    Pid pid = 0;
    corvane::Rect frame;   // as the window server shows it
    corvane::Rect axFrame; // as the application reports it (ahead of `frame` while a write lands)
    std::string title;
    std::string subrole;
    int layer = 0;
    double alpha = 1.0;
    bool minimized = false;
    bool fullScreen = false;
    bool onScreen = false;
    std::optional<SpaceId> space;
    std::optional<std::string> document;
};

// The simulated desktop: displays with Spaces, applications with windows, the accessibility interface,
// the window server, the workspace and input, all in one thread-safe object that implements every desktop
// family of the Backend (platform/Backend.h).
//
//   auto desk = sim::Desktop::virtualTime();          // installs itself and a virtual scheduler
//   desk->addDisplay({.frame = {0, 0, 1440, 900}});
//   desk->addApp({.pid = 501, .bundleID = "com.example.notes", .name = "Notes"});
//   auto w = desk->addWindow(501, {.frame = {100, 100, 800, 600}, .title = "Groceries"});
//   desk->setWriteLatency(501, 5ms);
//   desk->hang(501);                                 // calls now fail with -25204 after the timeout
//   desk->advance(1s);
//
// This process is an application of the desktop too (Options::ownPid): its own windows (platform/cg/
// OwnWindows.h) are listed under that pid. Accessibility notifications, workspace notifications and
// monitors are delivered on the main queue; event-tap callbacks on the run loop of their source.
class Desktop : public AccessibilityBackend,
                public WindowServerBackend,
                public InputBackend,
                public WorkspaceBackend,
                public SystemBackend,
                public WindowContentsBackend,
                public std::enable_shared_from_this<Desktop> {
public:
    struct Options {
        Pid ownPid = 100;
        std::string ownName = "Corvane";
        std::string ownBundleID = "kr.halvory.corvane";
        bool trusted = true;
        workspace::OSVersion osVersion{14, 5, 0};
        // How long a Space switch takes to show after the gesture that asked for it.
        Nanos spaceSwitchDelay = std::chrono::milliseconds(30);
    };

    // A desktop on virtual time: installs a new VirtualScheduler and the desktop as the process's backend.
    static std::shared_ptr<Desktop> virtualTime();
    static std::shared_ptr<Desktop> virtualTime(Options options);
    // A desktop on the installed (real-time) scheduler, installed as the backend.
    static std::shared_ptr<Desktop> realTime(Options options);

    explicit Desktop(Options options);
    ~Desktop() override;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Time (virtual time only; see VirtualScheduler).
    void advance(Nanos d);
    void runUntilIdle();
    std::uint64_t nowNanos() const;
    std::shared_ptr<VirtualScheduler> virtualScheduler() const { return virtual_; }
    // Runs fn on the desktop's clock `delay` from now (virtual: when time passes it; also during sleeps).
    void after(Nanos delay, std::function<void()> fn);

    // Displays and Spaces. The first display is the main one.
    cg::DisplayId addDisplay(DisplaySpec spec);
    void removeDisplay(cg::DisplayId display);
    void setDisplayFrame(cg::DisplayId display, corvane::Rect frame, std::optional<corvane::Rect> visible);
    SpaceId addSpace(cg::DisplayId display);
    std::vector<SpaceId> spaces(cg::DisplayId display) const;
    std::optional<SpaceId> currentSpace(cg::DisplayId display) const;
    // Shows the Space at once, as if the user switched to it.
    void switchSpace(cg::DisplayId display, SpaceId space);
    void setSpaceSwitchDelay(Nanos delay);
    // The private window-server functions are offered under one name of each pair at first:
    // "CGSMainConnectionID", "SLSCopyManagedDisplaySpaces", "SLSCopySpacesForWindows", "CGSMoveWindow".
    // removePrivateFunction makes a name unknown; restorePrivateFunction offers a name (either of a pair).
    void removePrivateFunction(const std::string& name);
    void restorePrivateFunction(const std::string& name);

    // Applications. addApp posts the launch notification.
    Pid addApp(AppSpec spec);
    // Makes an application launchable by bundle identifier (launchApplication / openDocument).
    void addInstalledApp(AppSpec spec);
    void quit(Pid pid);
    void activate(Pid pid);
    void hide(Pid pid);
    void unhide(Pid pid);
    std::optional<workspace::RunningApplication> app(Pid pid) const;
    // Accessibility calls into the application wait for its messaging timeout and fail with -25204, until
    // recover().
    void hang(Pid pid);
    void recover(Pid pid);
    // Every accessibility call into the application takes this long (beyond the timeout: -25204).
    void answerSlowly(Pid pid, Nanos delay);
    // Frame writes show in the window server this long after the write.
    void setWriteLatency(Pid pid, Nanos latency);
    // When the application is activated, this window of it comes to the front of its windows.
    void setRaiseOnActivate(Pid pid, std::optional<cg::WindowNumber> window);
    void setEnhancedUserInterface(Pid pid, std::optional<bool> value);
    std::optional<bool> enhancedUserInterface(Pid pid) const;

    // Windows. addWindow puts the window in front of its layer and posts "AXWindowCreated".
    cg::WindowNumber addWindow(Pid pid, WindowSpec spec);
    // A window that does not exist (any more) reads as a WindowState with number 0.
    WindowState window(cg::WindowNumber number) const;
    bool hasWindow(cg::WindowNumber number) const;
    // The window's accessibility element; for a window that is gone, an element that answers invalidElement.
    ax::ElementRef windowElement(cg::WindowNumber number) const;
    // The application moves or resizes its window itself (shows at once, posts moved/resized).
    void setFrameByApp(cg::WindowNumber number, corvane::Rect frame);
    void setTitle(cg::WindowNumber number, std::string title);
    void setSubrole(cg::WindowNumber number, std::string subrole);
    void raiseByApp(cg::WindowNumber number);
    void destroyWindow(cg::WindowNumber number);
    void minimize(cg::WindowNumber number);
    void deminimize(cg::WindowNumber number);
    // The window goes full screen on a new Space of its own display, which becomes current.
    void enterFullScreen(cg::WindowNumber number);
    void exitFullScreen(cg::WindowNumber number);
    void moveToSpace(cg::WindowNumber number, SpaceId space);
    // A window of another process of the desktop that behaves like this process's own windows (ordered out
    // at first, ordered, moved and resized by number): a desk client's own windows.
    cg::WindowNumber createWindowFor(Pid owner, cg::WindowLevel level, const corvane::Rect& frame);
    // Front to back, every window the desktop has (on screen or not).
    std::vector<cg::WindowNumber> windowOrder() const;

    // Malformed answers.
    // Edits the window's entry in the window list and in descriptions (e.g. erase kCGWindowBounds).
    void setListEntryEditor(cg::WindowNumber number, std::function<void(cf::Dictionary&)> editor);
    // The window server does not answer window-list and description requests (nullopt).
    void setWindowListFails(bool fails);
    // Reads of `attribute` on `element` answer `result` instead of the real value; nullopt clears.
    void overrideAttribute(const ax::ElementRef& element, const std::string& attribute,
                           std::optional<ax::Result> result);
    // windowNumber() of the window's element answers this instead; nullopt clears.
    void overrideWindowNumber(cg::WindowNumber number,
                              std::optional<std::pair<ax::Error, std::uint32_t>> answer);

    // Input, routed to event taps (active taps may swallow), monitors and the window under the pointer.
    void mouseMove(corvane::Point to);
    // `clicks` is the click count: 2 for the second click of a double click.
    void mouseDown(corvane::Point at, int clicks = 1);
    void mouseDrag(corvane::Point to);
    void mouseUp(corvane::Point at, int clicks = 1);
    void rightMouseDown(corvane::Point at);
    void rightMouseDrag(corvane::Point to);
    void rightMouseUp(corvane::Point at);
    // Another button (2 the middle one).
    void otherMouseDown(corvane::Point at, int button = 2);
    void otherMouseDrag(corvane::Point to, int button = 2);
    void otherMouseUp(corvane::Point at, int button = 2);
    // Any button by its number (0 the left one, 1 the right one, 2 the middle one, others count on).
    void buttonDown(int button, corvane::Point at, int clicks = 1);
    void buttonDrag(int button, corvane::Point to);
    void buttonUp(int button, corvane::Point at, int clicks = 1);
    // A wheel turned at `at`: lines for a wheel, points for a precise device (a trackpad).
    void scroll(corvane::Point at, double deltaY, double deltaX = 0, bool precise = false);
    void setFlags(cg::EventFlags flags);
    void keyDown(std::int64_t keyCode, bool autorepeat = false);
    void keyUp(std::int64_t keyCode);
    // The system switches every enabled tap off and tells it (tapDisabledByTimeout or ...ByUserInput).
    void disableTaps(cg::EventType notice);
    // Events posted by the program (postEvent), in order.
    std::vector<cg::Event> postedEvents() const;
    // The last key events (at most maxKeyFates), oldest first, with what became of each.
    std::vector<KeyFate> keyFates() const;
    static constexpr std::size_t maxKeyFates = 256;
    // An event tap made on behalf of a desk client (cgCreateEventTap makes this process's).
    std::shared_ptr<cg::EventTap> createEventTapFor(Pid owner, cg::TapPlacement placement,
                                                    cg::TapOptions options, cg::EventMask mask,
                                                    cg::TapCallback callback);

    // This application's own windows and those of desk clients (platform/cg/WindowContents.h).
    // The input of the own windows of `pid` goes to `handler` (nullptr ends it); cgSetOwnWindowInputHandler
    // registers this process's.
    void setOwnWindowInputFor(Pid pid, cg::OwnWindowInput handler);
    std::optional<cg::WindowImage> windowImage(cg::WindowNumber number) const;
    bool windowHasShadow(cg::WindowNumber number) const;
    bool windowIgnoresMouseEvents(cg::WindowNumber number) const;
    cf::Value windowDescription(cg::WindowNumber number) const;
    struct Announcement {
        Pid pid = 0;
        std::string text;
        int priority = 0;
    };
    std::vector<Announcement> announcements() const;
    int beeps() const;
    // Switches the system between light and dark ("AppleInterfaceStyle"), telling every observer.
    void setDarkAppearance(bool dark);
    // The same calls on behalf of a desk client.
    void postAnnouncementFor(Pid pid, const std::string& text, int priority);
    void beepFor(Pid pid);

    // Workspace facts.
    void setTrusted(bool trusted);
    int trustPrompts() const;
    void postNotification(workspace::Notification name);
    void setPreference(const std::string& key, std::optional<cf::Value> value);
    void setPreferredLanguages(std::vector<std::string> languages);
    void setReduceMotion(bool on);
    void setOSVersion(workspace::OSVersion version);
    // launchApplication / openDocument fail with this text for the bundle identifier; nullopt clears.
    void setLaunchError(const std::string& bundleID, std::optional<std::string> error);
    // An installed application opens these windows `delay` after it was launched (launchApplication,
    // openDocument, openApplication, openURLs); the documents it is asked to open come as windows after the
    // same delay, also when it was running.
    void setLaunchWindows(const std::string& bundleID, Nanos delay, std::vector<WindowSpec> windows);
    // What setLaunchWindows set for the bundle identifier (no delay and no windows when nothing).
    std::pair<Nanos, std::vector<WindowSpec>> launchWindows(const std::string& bundleID) const;
    // The applications that can be launched by bundle identifier, by bundle identifier.
    std::vector<AppSpec> installedApps() const;
    // The application of a desk client asks for another activation policy.
    void setActivationPolicy(Pid pid, workspace::ActivationPolicy policy);
    // Distributed notifications carry their sender's user; an observer hears only its own user's.
    // (wsPostDistributedNotification and wsAddDistributedObserver are this process's user.)
    void postDistributedNotification(std::string_view name, uid_t sender);
    workspace::ObserverToken addDistributedObserver(uid_t user, std::string name,
                                                    std::function<void(const std::string&)> callback);

    // The operating system's services: what the application opened, started and registered, and what it
    // will find (platform/sim/SimServices.h).
    SimServices& services() { return *services_; }

    // AccessibilityBackend.
    ax::ElementRef axApplication(Pid pid) override;
    ax::ElementRef axSystemWide() override;
    ax::Result axCopyAttribute(const ax::ElementRef& element, std::string_view attribute) override;
    ax::Error axSetAttribute(const ax::ElementRef& element, std::string_view attribute,
                             const cf::Value& value) override;
    ax::Error axPerformAction(const ax::ElementRef& element, std::string_view action) override;
    std::pair<ax::Error, std::uint32_t> axWindowNumber(const ax::ElementRef& element) override;
    std::pair<ax::Error, Pid> axPid(const ax::ElementRef& element) override;
    ax::Error axSetMessagingTimeout(const ax::ElementRef& element, float seconds) override;
    bool axIsProcessTrusted(bool prompt) override;
    ax::ObserverResult axCreateObserver(Pid pid, ax::ObserverCallback callback) override;

    // WindowServerBackend.
    std::optional<cf::Array> cgWindowList(cg::ListOptions options, cg::WindowNumber relativeTo) override;
    std::optional<cf::Array> cgDescribeWindows(const std::vector<cg::WindowNumber>& numbers) override;
    std::vector<cg::DisplayId> cgActiveDisplays() override;
    cg::DisplayId cgMainDisplay() override;
    corvane::Rect cgDisplayBounds(cg::DisplayId display) override;
    std::optional<std::string> cgDisplayUUID(cg::DisplayId display) override;
    std::optional<cg::DisplayId> cgDisplayAtPoint(corvane::Point point) override;
    std::optional<cg::PrivateFunction> cgLookupPrivateFunction(std::string_view name) override;
    cg::WindowNumber cgCreateWindow(cg::WindowLevel level, const corvane::Rect& frame) override;
    void cgDestroyWindow(cg::WindowNumber window) override;
    void cgOrderWindow(cg::WindowNumber window, cg::WindowOrder order, cg::WindowNumber relativeTo) override;
    void cgOrderFrontRegardless(cg::WindowNumber window) override;
    void cgOrderOut(cg::WindowNumber window) override;
    void cgSetWindowLevel(cg::WindowNumber window, cg::WindowLevel level) override;
    void cgSetWindowAlpha(cg::WindowNumber window, double alpha) override;
    void cgSetWindowFrame(cg::WindowNumber window, const corvane::Rect& frame) override;
    std::optional<corvane::Rect> cgWindowFrame(cg::WindowNumber window) override;
    bool cgMoveWindow(cg::WindowNumber window, corvane::Point topLeft) override;

    // InputBackend.
    std::optional<cg::Event> cgCreateEvent() override;
    void cgPostEvent(cg::TapLocation location, const cg::Event& event) override;
    corvane::Point cgPointerLocation() override;
    std::uint32_t cgPressedMouseButtons() override;
    std::shared_ptr<cg::EventTap> cgCreateEventTap(cg::TapLocation location, cg::TapPlacement placement,
                                                   cg::TapOptions options, cg::EventMask mask,
                                                   cg::TapCallback callback) override;
    workspace::MonitorToken wsAddGlobalMonitor(cg::EventMask mask,
                                               std::function<void(const cg::Event&)> handler) override;
    workspace::MonitorToken
    wsAddLocalMonitor(cg::EventMask mask,
                      std::function<std::optional<cg::Event>(const cg::Event&)> handler) override;
    void wsRemoveMonitor(workspace::MonitorToken token) override;

    // WorkspaceBackend.
    std::vector<workspace::RunningApplication> wsRunningApplications() override;
    std::optional<workspace::RunningApplication> wsRunningApplication(Pid pid) override;
    std::optional<workspace::RunningApplication> wsFrontmostApplication() override;
    workspace::RunningApplication wsCurrentApplication() override;
    bool wsActivate(Pid pid) override;
    bool wsHide(Pid pid) override;
    bool wsUnhide(Pid pid) override;
    void wsLaunchApplication(std::string_view bundleID, workspace::LaunchCompletion completion) override;
    void wsOpenDocument(std::string_view path, std::string_view bundleID,
                        workspace::LaunchCompletion completion) override;
    workspace::ObserverToken
    wsAddObserver(workspace::Notification name,
                  std::function<void(const workspace::NotificationInfo&)> callback) override;
    workspace::ObserverToken
    wsAddDistributedObserver(std::string name, std::function<void(const std::string&)> callback) override;
    void wsPostDistributedNotification(std::string_view name) override;
    void wsRemoveObserver(workspace::ObserverToken token) override;
    std::vector<workspace::Screen> wsScreens() override;

    // SystemBackend.
    std::optional<cf::Value> wsPreference(std::string_view key) override;
    std::vector<std::string> wsPreferredLanguages() override;
    bool wsReduceMotion() override;
    workspace::OSVersion wsOSVersion() override;

    void cgSetWindowImage(cg::WindowNumber window, cg::WindowImage image) override;
    std::optional<cg::WindowImage> cgWindowImage(cg::WindowNumber window) override;
    void cgSetWindowHasShadow(cg::WindowNumber window, bool shadow) override;
    void cgSetWindowIgnoresMouseEvents(cg::WindowNumber window, bool ignores) override;
    void cgSetWindowDescription(cg::WindowNumber window, const cf::Value& description) override;
    void cgSetOwnWindowInputHandler(cg::OwnWindowInput handler) override;
    void cgPostAnnouncement(const std::string& text, int priority) override;
    void cgBeep() override;

    // Opening addresses and applications, bundles at paths, icons (platform/workspace/Opening.h, Icon.h).
    bool wsOpenURL(std::string_view url) override;
    void wsRevealInFileViewer(const std::vector<std::string>& paths) override;
    std::optional<std::string> wsURLForApplication(std::string_view bundleID) override;
    std::string wsDisplayName(std::string_view path) override;
    std::optional<std::string> wsBundleIdentifier(std::string_view bundlePath) override;
    bool wsIsFilePackage(std::string_view path) override;
    void wsOpenApplication(std::string_view appPath, const workspace::OpenConfiguration& configuration,
                           workspace::LaunchCompletion completion) override;
    void wsOpenURLs(const std::vector<std::string>& urls, std::string_view appPath,
                    const workspace::OpenConfiguration& configuration,
                    workspace::LaunchCompletion completion) override;
    workspace::Image wsIconForFile(std::string_view path) override;
    std::optional<workspace::Image> wsApplicationIcon(Pid pid) override;
    // This application's lifecycle (platform/workspace/Application.h).
    void wsSetActivationPolicy(workspace::ActivationPolicy policy) override;
    void wsSetApplicationDelegate(workspace::ApplicationDelegate delegate) override;

    // Programs, the login item, code signing, global hot keys, facts, the application's bundle and the
    // updater (platform/system).
    system::LaunchResult sysLaunchProcess(const system::LaunchSpec& spec,
                                          system::TerminationHandler onExit) override;
    std::vector<int> sysProcessIDs(std::string_view name) override;
    system::LoginItemStatus sysLoginItemStatus() override;
    std::optional<std::string> sysRegisterLoginItem() override;
    std::optional<std::string> sysUnregisterLoginItem() override;
    std::optional<signing::SigningInfo> sysOwnSigningInformation() override;
    std::optional<signing::SigningInfo> sysSigningInformation(const std::filesystem::path& path) override;
    std::optional<std::string> sysCheckRequirement(const std::filesystem::path& path,
                                                   const std::string& requirement, unsigned flags) override;
    void sysInstallHotKeyHandler(system::HotKeyHandler handler) override;
    system::HotKeyRegistration sysRegisterHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                 const system::HotKeyID& id) override;
    void sysUnregisterHotKey(std::uint64_t reference) override;
    std::string sysOSVersionString() override;
    std::optional<std::filesystem::path> sysCrashReportsFolder() override;
    bool sysIsDiskImage(const std::filesystem::path& volume) override;
    std::filesystem::path sysUntranslocatedPath(const std::filesystem::path& bundle) override;
    bundle::Bundle sysMainBundle() override;
    system::FileItems& sysFileItems() override;
    std::shared_ptr<updates::UpdaterController>
    sysMakeUpdaterController(std::shared_ptr<updates::UpdaterDelegate> delegate) override;

private:
    // The installed application at that location.
    std::optional<AppSpec> installedAt(std::string_view path) const;
    void openAt(std::string_view appPath, const std::vector<std::string>& urls,
                const workspace::OpenConfiguration& configuration, workspace::LaunchCompletion completion);
    friend struct DesktopState;
    class SimObserver;
    class SimEventTap;

    // Runs `change` on the state under the lock, then hands on what it left in the outbox.
    void withState(const std::function<void(DesktopState&)>& change);
    void flush(std::unique_lock<std::mutex>& held);
    void effectAt(std::uint64_t deadline, std::function<void()> fn);
    // Waits as an application that is hung or slow would; the error the call fails with, if any.
    ax::Error answerGate(const ax::ElementRef& element);
    void deliverObserverNotification(std::uint64_t observer, const ax::ElementRef& element,
                                     const std::string& name);
    void deliverWorkspaceNotification(std::uint64_t observer, const workspace::NotificationInfo& info);
    void deliverMonitorEvent(std::uint64_t monitor, const cg::Event& event);
    void deliverOwnInput(Pid pid, cg::WindowNumber window, const cg::Event& event);
    // Input from the devices: pointer state first, then the taps, then windows and monitors.
    cg::Event deviceEvent(cg::EventType type, const std::function<void(DesktopState&, cg::Event&)>& apply);
    void feed(cg::Event event);
    void otherButton(cg::EventType type, corvane::Point at, int button, int clicks = 1);

    std::shared_ptr<VirtualScheduler> virtual_;
    mutable std::mutex lock_;
    std::unique_ptr<DesktopState> state_;
    std::shared_ptr<SimServices> services_ = std::make_shared<SimServices>();
};

} // namespace platform::sim
