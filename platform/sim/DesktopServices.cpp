// The simulated desktop's operating-system services beyond windows: the system family's programs, login
// item, signatures, hot keys and facts (kept in SimServices), and the workspace's addresses, bundles,
// icons and this application's lifecycle.
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopState.h"
#include "platform/system/SystemFacts.h"

#include <unistd.h>

namespace platform::sim {

bool Desktop::wsOpenURL(std::string_view url) {
    return services_->openURL(url);
}

void Desktop::wsRevealInFileViewer(const std::vector<std::string>& paths) {
    services_->reveal(paths);
}

// Looks up the bundle path of an installed application by its bundle ID; an unknown ID gives
// nullopt.
std::optional<std::string> Desktop::wsURLForApplication(std::string_view bundleID) {
    std::lock_guard held(lock_);
    const auto it = state_->installed.find(std::string(bundleID));
    return it == state_->installed.end() ? std::nullopt : it->second.bundlePath;
}

// Scans the installed applications for an exact bundle-path match and returns the first one found.
std::optional<AppSpec> Desktop::installedAt(std::string_view path) const {
    std::lock_guard held(lock_);
    for (const auto& [bundleID, spec] : state_->installed) {
        if (spec.bundlePath == path) {
            return spec;
        }
    }
    return std::nullopt;
}

// Installed applications answer first; services_ is asked only for paths that belong to none of
// them.
std::string Desktop::wsDisplayName(std::string_view path) {
    if (auto app = installedAt(path)) {
        return app->name;
    }
    return services_->displayName(path);
}

std::optional<std::string> Desktop::wsBundleIdentifier(std::string_view bundlePath) {
    if (auto app = installedAt(bundlePath)) {
        return app->bundleID;
    }
    return services_->bundleIdentifier(bundlePath);
}

// An installed application's bundle path counts as a package whatever services_ would report.
bool Desktop::wsIsFilePackage(std::string_view path) {
    return installedAt(path).has_value() || services_->isFilePackage(path);
}

// The icon is named after the bundle identifier when the path has one, otherwise after the path
// itself.
workspace::Image Desktop::wsIconForFile(std::string_view path) {
    return workspace::iconFromName(wsBundleIdentifier(path).value_or(std::string(path)));
}

// An unknown or terminated process has no icon.
std::optional<workspace::Image> Desktop::wsApplicationIcon(Pid pid) {
    const auto running = app(pid);
    if (!running || running->terminated) {
        return std::nullopt;
    }
    return workspace::iconFromName(running->iconName);
}

// A process ID with no matching application changes nothing.
void Desktop::setActivationPolicy(Pid pid, workspace::ActivationPolicy policy) {
    withState([&](DesktopState& s) {
        if (SimApp* a = s.app(pid)) {
            a->spec.policy = policy;
        }
    });
}

// services_ is told first, then this process's own application record. The own process ID is read
// under lock_, and the lock is released before setActivationPolicy runs.
void Desktop::wsSetActivationPolicy(workspace::ActivationPolicy policy) {
    services_->setActivationPolicy(policy);
    Pid own = 0;
    {
        std::lock_guard held(lock_);
        own = state_->options.ownPid;
    }
    setActivationPolicy(own, policy);
}

void Desktop::wsSetApplicationDelegate(workspace::ApplicationDelegate delegate) {
    services_->setApplicationDelegate(std::move(delegate));
}

system::LaunchResult Desktop::sysLaunchProcess(const system::LaunchSpec& spec,
                                               system::TerminationHandler onExit) {
    return services_->launch(spec, std::move(onExit));
}

std::vector<int> Desktop::sysProcessIDs(std::string_view name) {
    return services_->processIDs(name);
}

system::LoginItemStatus Desktop::sysLoginItemStatus() {
    return services_->loginItemStatus();
}

std::optional<std::string> Desktop::sysRegisterLoginItem() {
    return services_->registerLoginItem();
}

std::optional<std::string> Desktop::sysUnregisterLoginItem() {
    return services_->unregisterLoginItem();
}

std::optional<signing::SigningInfo> Desktop::sysOwnSigningInformation() {
    return services_->ownSigning();
}

std::optional<signing::SigningInfo> Desktop::sysSigningInformation(const std::filesystem::path& path) {
    return services_->signingInformation(path);
}

// Only the path reaches services_; the requirement text and the flags are ignored.
std::optional<std::string> Desktop::sysCheckRequirement(const std::filesystem::path& path, const std::string&,
                                                        unsigned) {
    return services_->checkRequirement(path);
}

void Desktop::sysInstallHotKeyHandler(system::HotKeyHandler handler) {
    services_->installHotKeyHandler(std::move(handler));
}

system::HotKeyRegistration Desktop::sysRegisterHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                      const system::HotKeyID& id) {
    return services_->registerHotKey(keyCode, modifiers, id);
}

void Desktop::sysUnregisterHotKey(std::uint64_t reference) {
    services_->unregisterHotKey(reference);
}

std::string Desktop::sysOSVersionString() {
    return services_->osVersionString();
}

std::optional<std::filesystem::path> Desktop::sysCrashReportsFolder() {
    // The crash-reports folder comes from the host system, not from services_.
    return system::host::crashReportsFolder();
}

bool Desktop::sysIsDiskImage(const std::filesystem::path& volume) {
    return services_->isDiskImage(volume);
}

std::filesystem::path Desktop::sysUntranslocatedPath(const std::filesystem::path& bundle) {
    return services_->untranslocatedPath(bundle);
}

bundle::Bundle Desktop::sysMainBundle() {
    return services_->mainBundle();
}

system::FileItems& Desktop::sysFileItems() {
    // Returns a reference to storage held by services_, not a copy.
    return services_->disk();
}

std::shared_ptr<updates::UpdaterController>
Desktop::sysMakeUpdaterController(std::shared_ptr<updates::UpdaterDelegate> delegate) {
    return services_->makeUpdaterController(std::move(delegate));
}

} // namespace platform::sim
