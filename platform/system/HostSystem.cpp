/*
 * Answers system questions from this machine. Launches go to spawnChild, and the login item is the
 * XDG autostart file named by the options. Bundle, signing and updater answers all start from the
 * executable, which the options can override. Each login-item call gives nothing on success and a
 * reason on failure.
 */
#include "platform/system/HostSystem.h"

#include "platform/system/ChildProcess.h"
#include "platform/system/FeedUpdater.h"
#include "platform/system/UserFolders.h"
#include "platform/system/XdgAutostart.h"

namespace platform::system {

namespace {
constexpr const char* productName = "Corvane";
}

HostSystem::HostSystem() : HostSystem(Options{}) {}

HostSystem::HostSystem(Options options) : options_(std::move(options)) {}

std::optional<std::filesystem::path> HostSystem::executable() const {
    // A path given in the options wins over the one found for the running process.
    return options_.executable ? options_.executable : bundle::runningExecutable();
}

LaunchResult HostSystem::launchProcess(const LaunchSpec& spec, TerminationHandler onExit) const {
    return spawnChild(spec, std::move(onExit));
}

LoginItemStatus HostSystem::loginItemStatus() const {
    const auto file = xdg::autostartFile(options_.autostartName);
    return file ? xdg::autostartStatus(*file) : LoginItemStatus::notFound;
}

std::optional<std::string> HostSystem::registerLoginItem() const {
    const auto file = xdg::autostartFile(options_.autostartName);
    const auto program = executable();
    // Both the autostart file's place and the program are needed, since the entry names the
    // program to start.
    if (!file || !program) {
        return std::string("no place for the autostart entry");
    }
    return xdg::writeAutostart(*file, *program, productName);
}

std::optional<std::string> HostSystem::unregisterLoginItem() const {
    const auto file = xdg::autostartFile(options_.autostartName);
    if (!file) {
        return std::string("no place for the autostart entry");
    }
    return xdg::removeAutostart(*file);
}

std::optional<signing::SigningInfo> HostSystem::ownSigningInformation() const {
    const auto program = executable();
    return program ? signing::standIn::signingInformation(*program) : std::nullopt;
}

bundle::Bundle HostSystem::mainBundle() const {
    const auto program = executable();
    return program ? bundle::bundleOfExecutable(*program) : bundle::Bundle{};
}

std::shared_ptr<updates::UpdaterController>
HostSystem::makeUpdaterController(std::shared_ptr<updates::UpdaterDelegate> delegate) const {
    const auto home = environmentHome();
    // Without a home folder there is no place for the settings, so no updater is made and the
    // caller gets a null pointer.
    if (!home) {
        return nullptr;
    }
    const auto version = mainBundle().infoString("CFBundleShortVersionString");
    // A bundle without a short version string reports "dev", which is no dotted number, so the
    // updater never finds a newer version.
    return updates::FeedUpdater::make(
        std::move(delegate), {.currentVersion = version.value_or("dev"),
                              .settingsFile = *home / "Library/Application Support/Corvane/updater.json",
                              .openPage = options_.openPage});
}

} // namespace platform::system
