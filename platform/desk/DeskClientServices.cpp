// The desk client's operating-system services: what another process must see (addresses opened, bundles
// and applications of the desk, this application's policy and the system's requests, hot keys) goes to the
// desk; programs, the login item, signatures, the bundle and the updater are this machine's own.
#include "platform/desk/DeskClient.h"
#include "platform/desk/Socket.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/system/System.h"
#include "platform/system/SystemFacts.h"

#include <cstdlib>

namespace platform::desk {

// The desk opens the address on this client's behalf, and the result is the boolean "done" member
// of its answer.
bool DeskClient::wsOpenURL(std::string_view url) {
    return boolAt(call("wsOpenURL", {{"url", url}}), "done");
}

// The desk reveals the paths, and its answer carries nothing the caller needs, so it is dropped.
void DeskClient::wsRevealInFileViewer(const std::vector<std::string>& paths) {
    call("wsRevealInFileViewer", {{"paths", paths}});
}

// The location is taken from the answer's "path" member as an optional string rather than looked
// up on this machine.
std::optional<std::string> DeskClient::wsURLForApplication(std::string_view bundleID) {
    return corvane::json::optional<std::string>(call("wsURLForApplication", {{"bundleID", bundleID}}),
                                                "path");
}

std::string DeskClient::wsDisplayName(std::string_view path) {
    return stringAt(call("wsDisplayName", {{"path", path}}), "name");
}

std::optional<std::string> DeskClient::wsBundleIdentifier(std::string_view bundlePath) {
    return corvane::json::optional<std::string>(call("wsBundleIdentifier", {{"path", bundlePath}}),
                                                "bundleID");
}

bool DeskClient::wsIsFilePackage(std::string_view path) {
    return boolAt(call("wsIsFilePackage", {{"path", path}}), "package");
}

// The arguments are evaluated before completeLater runs, so launch() has already waited for the
// desk's answer when the completion is handed over. Only configuration.activates is sent.
void DeskClient::wsOpenApplication(std::string_view appPath,
                                   const workspace::OpenConfiguration& configuration,
                                   workspace::LaunchCompletion completion) {
    workspace::completeLater(
        std::move(completion),
        launch("wsOpenApplication", {{"path", appPath}, {"activates", configuration.activates}}));
}

void DeskClient::wsOpenURLs(const std::vector<std::string>& urls, std::string_view appPath,
                            const workspace::OpenConfiguration& configuration,
                            workspace::LaunchCompletion completion) {
    workspace::completeLater(
        std::move(completion),
        launch("wsOpenURLs", {{"urls", urls}, {"path", appPath}, {"activates", configuration.activates}}));
}

// The icon is named by the bundle identifier when the desk finds one for the path, and by the path
// itself otherwise. For example, a plain document with no bundle gives iconFromName(path).
workspace::Image DeskClient::wsIconForFile(std::string_view path) {
    return workspace::iconFromName(wsBundleIdentifier(path).value_or(std::string(path)));
}

// The desk is asked for the whole list of running applications, and the first live entry with that
// pid wins. A terminated entry with the same pid is passed over, and nullopt means no live match.
std::optional<workspace::Image> DeskClient::wsApplicationIcon(Pid pid) {
    for (const auto& app : wsRunningApplications()) {
        if (app.pid == pid && !app.terminated) {
            return workspace::iconFromName(app.iconName);
        }
    }
    return std::nullopt;
}

// The policy travels as its text name from workspace::toString.
void DeskClient::wsSetActivationPolicy(workspace::ActivationPolicy policy) {
    call("wsSetActivationPolicy", {{"policy", workspace::toString(policy)}});
}

// The delegate is kept as a shared_ptr under handlersLock_, so onServicePush can copy the pointer
// out under the lock and call it after releasing it. Replacing the delegate then cannot free one
// that a queued block still holds.
void DeskClient::wsSetApplicationDelegate(workspace::ApplicationDelegate delegate) {
    std::lock_guard held(handlersLock_);
    applicationDelegate_ = std::make_shared<workspace::ApplicationDelegate>(std::move(delegate));
}

system::LaunchResult DeskClient::sysLaunchProcess(const system::LaunchSpec& spec,
                                                  system::TerminationHandler onExit) {
    return host_.launchProcess(spec, std::move(onExit));
}

std::vector<int> DeskClient::sysProcessIDs(std::string_view name) {
    // Programs started on another desk (a watchdog of another run) belong to that desk's desktop, as
    // another login session's would: a program belongs to the desk its environment names.
    auto pids = system::host::processIDs(name);
    // This is the socket path of this client's own desk, normalized so that spellings such as
    // "a/./b" and "a/b" compare equal.
    const auto own = std::filesystem::path(path_).lexically_normal();
    // Only programs whose environment names this same desk survive, and every other pid is erased.
    std::erase_if(pids, [&](int pid) {
        // A program that has ended but was not yet reaped shows no environment: it waits for nothing.
        const auto environment = system::processEnvironment(pid);
        // An environment that cannot be read (nullopt) or that is empty removes the pid as well.
        if (!environment || environment->empty()) {
            return true;
        }
        // socketPathOf derives the desk's socket path from variables looked up in that program's
        // environment instead of this process's. A variable the program lacks reads as nullopt.
        const auto desk = socketPathOf([&](const char* variable) -> std::optional<std::string> {
            const auto found = environment->find(variable);
            return found == environment->end() ? std::nullopt : std::optional<std::string>(found->second);
        });
        // The comparison uses the same normalization as own, so a differently spelled path to the
        // same desk still keeps the pid.
        return std::filesystem::path(desk).lexically_normal() != own;
    });
    return pids;
}

system::LoginItemStatus DeskClient::sysLoginItemStatus() {
    return host_.loginItemStatus();
}

std::optional<std::string> DeskClient::sysRegisterLoginItem() {
    return host_.registerLoginItem();
}

std::optional<std::string> DeskClient::sysUnregisterLoginItem() {
    return host_.unregisterLoginItem();
}

std::optional<signing::SigningInfo> DeskClient::sysOwnSigningInformation() {
    return host_.ownSigningInformation();
}

std::optional<signing::SigningInfo> DeskClient::sysSigningInformation(const std::filesystem::path& path) {
    return signing::standIn::signingInformation(path);
}

std::optional<std::string> DeskClient::sysCheckRequirement(const std::filesystem::path& path,
                                                           const std::string&, unsigned) {
    return signing::standIn::checkRequirement(path);
}

void DeskClient::sysInstallHotKeyHandler(system::HotKeyHandler handler) {
    std::lock_guard held(handlersLock_);
    hotKeyHandler_ = std::make_shared<system::HotKeyHandler>(std::move(handler));
}

system::HotKeyRegistration DeskClient::sysRegisterHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                         const system::HotKeyID& id) {
    // The desk registers the key, and the answer's integer "status" is cast to a HotKeyStatus.
    const Json answer =
        call("sysRegisterHotKey",
             {{"keyCode", keyCode}, {"modifiers", modifiers}, {"signature", id.signature}, {"id", id.id}});
    // The reference starts value-initialized and is read from the answer only when the status is
    // hotKeyOK. A failed registration therefore returns an empty reference without reading
    // "reference".
    system::HotKeyRegistration registration{static_cast<system::HotKeyStatus>(intAt(answer, "status")), {}};
    if (registration.status == system::hotKeyOK) {
        registration.reference = uintAt(answer, "reference");
    }
    return registration;
}

// The reference is the one that sysRegisterHotKey returned.
void DeskClient::sysUnregisterHotKey(std::uint64_t reference) {
    call("sysUnregisterHotKey", {{"reference", reference}});
}

std::string DeskClient::sysOSVersionString() {
    return system::host::osVersionString();
}

std::optional<std::filesystem::path> DeskClient::sysCrashReportsFolder() {
    return system::host::crashReportsFolder();
}

bool DeskClient::sysIsDiskImage(const std::filesystem::path&) {
    return false;
}

std::filesystem::path DeskClient::sysUntranslocatedPath(const std::filesystem::path& bundle) {
    return bundle;
}

bundle::Bundle DeskClient::sysMainBundle() {
    return host_.mainBundle();
}

// This returns a reference to the member hostFiles_, so it stays valid only as long as this client
// does.
system::FileItems& DeskClient::sysFileItems() {
    return hostFiles_;
}

std::shared_ptr<updates::UpdaterController>
DeskClient::sysMakeUpdaterController(std::shared_ptr<updates::UpdaterDelegate> delegate) {
    return host_.makeUpdaterController(std::move(delegate));
}

// This handles pushes the desk sends unasked. It returns true for the kinds handled here (hot key,
// reopen, terminate) and false for any other kind.
bool DeskClient::onServicePush(const Json& push) {
    const std::string kind = stringAt(push, "push");
    std::shared_ptr<workspace::ApplicationDelegate> delegate;
    std::shared_ptr<system::HotKeyHandler> hotKey;
    {
        std::lock_guard held(handlersLock_);
        delegate = applicationDelegate_;
        hotKey = hotKeyHandler_;
    }
    // A hot key push is consumed even with no handler installed. The handler runs on the main
    // queue with the signature and id that the push carried.
    if (kind == "hotKey") {
        if (hotKey) {
            const system::HotKeyID id{static_cast<std::uint32_t>(uintAt(push, "signature")),
                                      static_cast<std::uint32_t>(uintAt(push, "id"))};
            dispatch::async(dispatch::mainQueue(), [hotKey, id] { (*hotKey)(id); });
        }
        return true;
    }
    if (kind == "reopen") {
        // The "visible" member is read now, while the push is at hand. The delegate is checked
        // only on the main queue, so with no delegate or no shouldHandleReopen the reopen does
        // nothing.
        dispatch::async(dispatch::mainQueue(), [delegate, visible = boolAt(push, "visible")] {
            if (delegate && delegate->shouldHandleReopen) {
                delegate->shouldHandleReopen(visible);
            }
        });
        return true;
    }
    if (kind == "terminate") {
        // With no delegate or no shouldTerminate, the reply is TerminateReply::now and the process
        // exits. Any other reply keeps it running.
        dispatch::async(dispatch::mainQueue(), [delegate] {
            const auto reply = delegate && delegate->shouldTerminate ? delegate->shouldTerminate()
                                                                     : workspace::TerminateReply::now;
            if (reply == workspace::TerminateReply::now) {
                // The system ends an application that agreed to terminate.
                std::exit(0);
            }
        });
        return true;
    }
    // Any other kind is left unhandled.
    return false;
}

} // namespace platform::desk
