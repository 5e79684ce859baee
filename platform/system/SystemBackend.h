#pragma once

#include "platform/system/Bundle.h"
#include "platform/system/FileItems.h"
#include "platform/system/HotKey.h"
#include "platform/system/LoginItem.h"
#include "platform/system/Process.h"
#include "platform/system/Signing.h"
#include "platform/system/Updater.h"
#include "platform/workspace/Preferences.h"

// The system family of the backend: settings read by key and facts about the system
// (platform/workspace/Preferences.h), and the operating system's services (platform/system). Every method may
// be called from any thread.
namespace platform {

class SystemBackend {
public:
    virtual ~SystemBackend() = default;

    virtual std::optional<cf::Value> wsPreference(std::string_view key) = 0;
    virtual std::vector<std::string> wsPreferredLanguages() = 0;
    virtual bool wsReduceMotion() = 0;
    virtual workspace::OSVersion wsOSVersion() = 0;

    // Programs, the login item, code signing, global hot keys, facts, the application's bundle and the
    // updater (platform/system).
    virtual system::LaunchResult sysLaunchProcess(const system::LaunchSpec& spec,
                                                  system::TerminationHandler onExit) = 0;
    virtual std::vector<int> sysProcessIDs(std::string_view name) = 0;
    virtual system::LoginItemStatus sysLoginItemStatus() = 0;
    virtual std::optional<std::string> sysRegisterLoginItem() = 0;
    virtual std::optional<std::string> sysUnregisterLoginItem() = 0;
    virtual std::optional<signing::SigningInfo> sysOwnSigningInformation() = 0;
    virtual std::optional<signing::SigningInfo> sysSigningInformation(const std::filesystem::path& path) = 0;
    virtual std::optional<std::string> sysCheckRequirement(const std::filesystem::path& path,
                                                           const std::string& requirement,
                                                           unsigned flags) = 0;
    virtual void sysInstallHotKeyHandler(system::HotKeyHandler handler) = 0;
    virtual system::HotKeyRegistration sysRegisterHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                         const system::HotKeyID& id) = 0;
    virtual void sysUnregisterHotKey(std::uint64_t reference) = 0;
    virtual std::string sysOSVersionString() = 0;
    virtual std::optional<std::filesystem::path> sysCrashReportsFolder() = 0;
    virtual bool sysIsDiskImage(const std::filesystem::path& volume) = 0;
    virtual std::filesystem::path sysUntranslocatedPath(const std::filesystem::path& bundle) = 0;
    virtual bundle::Bundle sysMainBundle() = 0;
    // The files that a move of the application handles (platform/system/FileItems.h).
    virtual system::FileItems& sysFileItems() = 0;
    virtual std::shared_ptr<updates::UpdaterController>
    sysMakeUpdaterController(std::shared_ptr<updates::UpdaterDelegate> delegate) = 0;
};

} // namespace platform
