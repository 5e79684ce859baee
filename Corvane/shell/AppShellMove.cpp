// The move to the Applications folder: offered when the application runs from a mounted volume or a
// translocated location; the copy is staged, checked, put in place and relaunched, or the old copy comes
// back and one alert says so.
#include "Corvane/shell/AppShell.h"
#include "Corvane/shell/NoticeWindow.h"
#include "core/install/MoveToApplications.h"
#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Bundle.h"
#include "platform/system/FileItems.h"
#include "platform/system/Process.h"
#include "platform/system/Signing.h"
#include "platform/system/SystemFacts.h"
#include "platform/workspace/Opening.h"
#include "platform/workspace/Workspace.h"

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace fs = std::filesystem;
namespace system = platform::system;
using core::L10n;

namespace {

// The file errors a failed move names in its log line.
const std::string writeNoPermission = "file error 513 (no permission to write)";
const std::string readCorruptFile = "file error 259 (the file is damaged)";
const std::string writeFileExists = "file error 516 (the file exists)";
const std::string newerCopyInstalled = "file error 516 (a newer copy is installed)";

// Check all architectures, nested code, strict validation.
constexpr unsigned strictValidityFlags = 25;
constexpr const char* copyTool = "/usr/bin/ditto";
constexpr const char* attributeTool = "/usr/bin/xattr";
constexpr const char* shell = "/bin/sh";

std::optional<std::string> infoText(const std::optional<platform::cf::Dictionary>& info,
                                    std::string_view key) {
    if (!info) {
        return std::nullopt;
    }
    const auto found = info->find(key);
    if (found == info->end()) {
        return std::nullopt;
    }
    return found->second.asString();
}

// Runs a system tool to its end; answers why it failed.
std::optional<std::string> runToEnd(const char* tool, std::vector<std::string> arguments) {
    auto started = system::launchProcess({.executable = tool, .arguments = std::move(arguments)}, {});
    if (!started.process) {
        return started.error.value_or(std::string(tool) + ": cannot start");
    }
    if (!started.process->waitUntilExit().succeeded()) {
        return writeNoPermission;
    }
    return std::nullopt;
}

// The signature of a copy, checked before it replaces anything: readable for every build, and meeting the
// application's own requirement when the application has a team.
std::optional<std::string> checkCopy(const fs::path& copy, const OwnSigning& own) {
    if (!own.readable || !platform::signing::signingInformation(copy)) {
        return readCorruptFile;
    }
    if (own.team && platform::signing::checkRequirement(copy, signingRequirement(appIdentifier, *own.team),
                                                        strictValidityFlags)) {
        return readCorruptFile;
    }
    return std::nullopt;
}

// One move of the bundle into place, from the staged copy on.
class Installation {
public:
    Installation(fs::path source, fs::path destination, OwnSigning own, std::optional<std::string> version)
        : source_(std::move(source)), destination_(std::move(destination)), own_(std::move(own)),
          version_(std::move(version)) {}

    // Stages, checks and installs the copy; answers why it failed, with an older copy back in place.
    std::optional<std::string> run() {
        const auto made = files_.makeUniqueFolder(std::string(core::stagingFolderTemplate));
        if (!made.folder) {
            return writeNoPermission;
        }
        auto failure = install(*made.folder / core::stagedBundleName);
        files_.remove(*made.folder);
        return failure;
    }

private:
    std::optional<std::string> install(const fs::path& staged) {
        if (auto failure = runToEnd(copyTool, {source_.string(), staged.string()})) {
            return failure;
        }
        if (auto failure = checkCopy(staged, own_)) {
            return failure;
        }
        // Only a copy checked against the team's requirement loses its quarantine mark: without a team the
        // system's own check of a downloaded program stays in force.
        if (own_.team) {
            if (auto failure =
                    runToEnd(attributeTool, {"-r", "-d", "com.apple.quarantine", staged.string()})) {
                return failure;
            }
        }
        if (auto failure = setAsideOldCopy()) {
            return failure;
        }
        if (auto failure = files_.move(staged, destination_)) {
            putBackOldCopy();
            return failure;
        }
        if (own_.team && (infoText(files_.bundleInfo(destination_), "CFBundleVersion") != version_ ||
                          checkCopy(destination_, own_))) {
            files_.remove(destination_);
            putBackOldCopy();
            return readCorruptFile;
        }
        return std::nullopt;
    }

    // An older copy of this application at the destination goes to the Trash; anything else stays.
    std::optional<std::string> setAsideOldCopy() {
        if (!files_.exists(destination_)) {
            return std::nullopt;
        }
        const auto info = files_.bundleInfo(destination_);
        if (infoText(info, "CFBundleIdentifier") != appIdentifier) {
            return writeFileExists;
        }
        if (core::isNewerVersion(infoText(info, "CFBundleVersion").value_or(""), version_.value_or(""))) {
            return newerCopyInstalled;
        }
        auto trashed = files_.trash(destination_);
        if (!trashed.trashed) {
            return trashed.error.value_or("the Trash refused " + destination_.string());
        }
        trashed_ = trashed.trashed;
        return std::nullopt;
    }

    void putBackOldCopy() {
        if (trashed_) {
            (void)files_.move(*trashed_, destination_);
        }
    }

    system::FileItems& files_ = system::fileItems();
    const fs::path source_;
    const fs::path destination_;
    const OwnSigning own_;
    const std::optional<std::string> version_;
    std::optional<fs::path> trashed_;
};

// The alert before is closed; it goes once the button that may have led here has returned.
void replaceNotice(std::unique_ptr<platform::appkit::Alert>& slot,
                   std::unique_ptr<platform::appkit::Alert> next) {
    if (slot) {
        slot->window().close();
        dispatch::async(dispatch::mainQueue(),
                        [gone = std::shared_ptr<platform::appkit::Alert>(std::move(slot))] {});
    }
    slot = std::move(next);
}

} // namespace

void AppShell::offerMove() {
    dispatch::assertMain();
    auto& files = system::fileItems();
    if (!files.hasApplicationsFolder()) {
        return;
    }
    const fs::path bundle = platform::bundle::mainBundle().path;
    if (bundle.extension() != ".app" || !core::runsFromTemporaryPlace(files.resolved(bundle).string())) {
        return;
    }
    log("설치 위치가 아님: 응용 프로그램 폴더로 옮기기를 권함");
    auto alert = std::make_unique<platform::appkit::Alert>();
    alert->messageText = L10n::t("app.move.title");
    alert->informativeText = L10n::t("app.move.info");
    std::weak_ptr<AppShell> weak = weak_from_this();
    alert->addButton(L10n::t("app.move.button")).action = [weak] {
        if (auto self = weak.lock()) {
            self->moveToApplications();
        }
    };
    alert->addButton(L10n::t("app.move.later"));
    replaceNotice(moveNotice, std::move(alert));
    bringUpNotice(*moveNotice);
}

void AppShell::moveToApplications() {
    dispatch::assertMain();
    if (moveNotice) {
        moveNotice->window().close();
    }
    const auto bundle = platform::bundle::mainBundle();
    const fs::path destination{core::installedBundlePath};
    Installation installation(bundle.path, destination, ownSigning(), bundle.infoString("CFBundleVersion"));
    if (auto failure = installation.run()) {
        // Guiding the user to drag this copy into place would bring about the downgrade the move refused.
        const bool newerInstalled = *failure == newerCopyInstalled;
        log("응용 프로그램 폴더로 옮기기 실패 " + *failure + (newerInstalled ? "" : ": Finder 로 안내"));
        auto alert = std::make_unique<platform::appkit::Alert>();
        alert->messageText = L10n::t(newerInstalled ? "app.move.newer.title" : "app.move.failed.title");
        alert->informativeText = L10n::t(newerInstalled ? "app.move.newer.info" : "app.move.failed.info");
        alert->addButton(L10n::t("app.ok"));
        replaceNotice(moveNotice, std::move(alert));
        if (!newerInstalled) {
            platform::workspace::openURL("file://" + std::string(core::applicationsFolder));
            platform::workspace::revealInFileViewer({translocatedPath(bundle.path).string()});
        }
        bringUpNotice(*moveNotice);
        return;
    }

    const auto volume = core::volumeOfBundle(translocatedPath(bundle.path));
    const std::string detach = volume && system::isDiskImage(*volume) ? *volume : std::string();
    const int pid = platform::workspace::currentApplication().pid;
    const auto relaunch = system::launchProcess(
        {.executable = shell,
         .arguments = {"-c", core::relaunchScript(pid), "sh", destination.string(), detach},
         .followLinks = true,
         .detached = true},
        {});
    if (!relaunch.process) {
        log("다시 띄우기 실패 " + relaunch.error.value_or("") + ": 옮긴 것은 남기고 그대로 씀");
        return;
    }
    log("응용 프로그램 폴더로 옮김: 끝내고 " + destination.string() + " 를 다시 띄움" +
        (detach.empty() ? "" : ", " + detach + " 떼기"));
    quitNow();
}

fs::path AppShell::translocatedPath(const fs::path& bundle) {
    if (bundle.string().find("/AppTranslocation/") == std::string::npos) {
        return bundle;
    }
    return system::untranslocatedPath(bundle);
}

} // namespace corvane::app
