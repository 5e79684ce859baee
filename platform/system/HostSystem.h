#pragma once

#include "platform/system/Bundle.h"
#include "platform/system/LoginItem.h"
#include "platform/system/Process.h"
#include "platform/system/Signing.h"
#include "platform/system/Updater.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The system services of this Linux machine itself, for backends that run real programs (the desk client):
// child processes, the XDG autostart entry, the code-signing stand-in, the install prefix as the bundle,
// and the feed updater. The simulated desktop answers the same questions from its own state instead.
namespace platform::system {

class HostSystem {
public:
    struct Options {
        // The running program; default: this process's executable.
        std::optional<std::filesystem::path> executable;
        // The autostart entry's name ("<name>.desktop").
        std::string autostartName = "corvane";
        // Opens the updater's download page; default: nothing.
        std::function<void(const std::string& url)> openPage;
    };

    HostSystem();
    explicit HostSystem(Options options);

    LaunchResult launchProcess(const LaunchSpec& spec, TerminationHandler onExit) const;
    LoginItemStatus loginItemStatus() const;
    std::optional<std::string> registerLoginItem() const;
    std::optional<std::string> unregisterLoginItem() const;
    std::optional<signing::SigningInfo> ownSigningInformation() const;
    bundle::Bundle mainBundle() const;
    // The feed updater, its settings in the application's data folder.
    std::shared_ptr<updates::UpdaterController>
    makeUpdaterController(std::shared_ptr<updates::UpdaterDelegate> delegate) const;

private:
    std::optional<std::filesystem::path> executable() const;
    Options options_;
};

} // namespace platform::system
