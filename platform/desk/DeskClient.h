#pragma once

#include "platform/Backend.h"
#include "platform/cg/WindowContentsBackend.h"
#include "platform/desk/KeptEntries.h"
#include "platform/desk/Socket.h"
#include "platform/desk/Wire.h"
#include "platform/system/HostSystem.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::dispatch {
class Thread;
}

// The backend that speaks to a desk process (corvane-desk serve): every call is a request over the desk's
// socket, so Corvane and CorvaneGuardian run unchanged on one shared simulated desktop. The client registers
// this process as an application of the desk; notifications, observer callbacks and monitor events arrive on
// the main queue, event-tap events on the run loop their tap's source was added to.
//
//   platform::desk::installFromEnvironment();   // a RealScheduler and a client of $CORVANE_DESK
namespace platform::desk {

struct ClientIdentity {
    std::optional<Pid> pid; // default: this process's pid
    std::string name;       // default: the program's name
    std::optional<std::string> bundleID;
    workspace::ActivationPolicy policy = workspace::ActivationPolicy::accessory;
};

class DeskClient : public AccessibilityBackend,
                   public WindowServerBackend,
                   public InputBackend,
                   public WorkspaceBackend,
                   public SystemBackend,
                   public WindowContentsBackend,
                   public std::enable_shared_from_this<DeskClient> {
public:
    // Connects and registers this process as an application. SocketError when no desk answers.
    static std::shared_ptr<DeskClient> open(const std::string& path, ClientIdentity identity = {});
    ~DeskClient() override;
    DeskClient(const DeskClient&) = delete;
    DeskClient& operator=(const DeskClient&) = delete;

    Pid pid() const { return pid_; }
    const std::string& path() const { return path_; }
    // What happens when the desk goes away in the middle of a call: by default the process ends, as an
    // application does when it loses its window server. A handler that returns makes the call throw
    // SocketError.
    void setOnLost(std::function<void(const std::string& why)> onLost);
    // Disconnects: the desk forgets this application and its windows. Later calls fail.
    void close();

    // One request: {"op": op, ...args}; the answer's members. WireError for an error answer.
    Json call(std::string_view op, Json args = Json::object());
    // The same with raw bytes after the request line; the raw bytes after the answer go to `answerBytes`
    // (dropped when it is null).
    Json call(std::string_view op, Json args, std::span<const std::uint8_t> bytes,
              std::vector<std::uint8_t>* answerBytes = nullptr);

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

    // WindowContentsBackend (platform/cg/WindowContents.h); of an image only the rectangle that changed since
    // the last one the desk took goes over the wire, as raw bytes.
    void cgSetWindowImage(cg::WindowNumber window, cg::WindowImage image) override;
    std::optional<cg::WindowImage> cgWindowImage(cg::WindowNumber window) override;
    void cgSetWindowHasShadow(cg::WindowNumber window, bool shadow) override;
    void cgSetWindowIgnoresMouseEvents(cg::WindowNumber window, bool ignores) override;
    void cgSetWindowDescription(cg::WindowNumber window, const cf::Value& description) override;
    void cgSetOwnWindowInputHandler(cg::OwnWindowInput handler) override;
    // Answers the desk's questions about what an own window declares (`ctl ax`).
    void cgSetAccessibilityProvider(cg::AccessibilityProvider provider) override;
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
    // updater (platform/system): hot keys through the desk, the rest this machine's own.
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

    DeskClient(std::string path, Pid pid); // use open()

private:
    class RemoteObserver;
    class RemoteTap;
    struct Handlers;

    // A request connection of the pool, with the window-list entries it has carried.
    struct Connection {
        std::unique_ptr<LineSocket> socket;
        KeptEntries kept;
    };
    std::unique_ptr<Connection> takeConnection();
    void giveBack(std::unique_ptr<Connection> connection);
    // One request on the connection; the answer, WireError for an error answer.
    Json exchange(Connection& connection, std::string_view op, Json args,
                  std::span<const std::uint8_t> bytes = {}, std::vector<std::uint8_t>* answerBytes = nullptr);
    // Sends the part of `image` that differs from what the desk holds for the window; WireError when the
    // desk refuses it.
    void sendImage(cg::WindowNumber window, const cg::WindowImage& image,
                   const std::optional<cg::WindowImage>& held);
    // A window list or description with the entries the connection already holds left out on the wire.
    std::optional<cf::Array> keptList(std::string_view op, Json args, bool whole);
    void reportLost(const std::string& why);
    [[noreturn]] void lost(const std::string& why);
    void readPushes();
    void onPush(const Json& push);
    // The pushes of the operating-system services (hot keys, the system's requests); false for others.
    bool onServicePush(const Json& push);
    void answerTap(std::uint64_t seq, bool delivered, const std::optional<cg::Event>& event);
    // Answers the desk's question `seq` with what the window declares, asked on the main queue.
    void answerAccessibility(std::uint64_t seq, cg::WindowNumber window);
    std::uint64_t newId() { return nextId_++; }
    workspace::LaunchResult launch(std::string_view op, Json args);

    std::string path_;
    Pid pid_;
    std::uint64_t session_ = 0;
    std::atomic<std::uint64_t> nextId_{1};
    std::atomic<bool> closed_{false};

    std::mutex poolLock_;
    std::vector<std::unique_ptr<Connection>> idle_;

    std::unique_ptr<LineSocket> events_;
    std::shared_ptr<dispatch::Thread> reader_;

    // The last image of each own window that the desk took: the next one is sent as its difference.
    std::mutex imagesLock_;
    std::map<cg::WindowNumber, cg::WindowImage> sentImages_;

    std::mutex handlersLock_;
    std::unique_ptr<Handlers> handlers_;
    std::shared_ptr<workspace::ApplicationDelegate> applicationDelegate_;
    std::shared_ptr<system::HotKeyHandler> hotKeyHandler_;
    system::HostFileItems hostFiles_;
    system::HostSystem host_{{.openPage = [](const std::string& url) { workspace::openURL(url); }}};
    std::function<void(const std::string&)> onLost_;
};

// Connects to the desk at `path` and installs the client as the process's backend.
std::shared_ptr<DeskClient> connect(const std::string& path, ClientIdentity identity = {});
// Installs a RealScheduler (the calling thread its main thread) and a client of the desk at `path`, else
// $CORVANE_DESK, else the default socket.
std::shared_ptr<DeskClient> installFromEnvironment(const std::optional<std::string>& path = std::nullopt,
                                                   ClientIdentity identity = {});

} // namespace platform::desk
