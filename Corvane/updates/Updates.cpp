#include "Corvane/updates/Updates.h"

#include "Corvane/shell/NoticeWindow.h"
#include "CorvaneUI/links/AppLinks.h"
#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Bundle.h"
#include "platform/system/SystemLog.h"
#include "platform/workspace/Opening.h"

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace updates = platform::updates;
using core::L10n;

namespace {

// The information key under which the bundle names its update feed.
constexpr std::string_view feedKey = "UpdateFeedURL";

std::string bundleText(std::string_view key) {
    return platform::bundle::mainBundle().infoString(key).value_or("dev");
}

} // namespace

std::shared_ptr<Updates> Updates::make() {
    return std::shared_ptr<Updates>(new Updates());
}

Updates::Updates() = default;

Updates::~Updates() = default;

std::string Updates::appVersion() {
    return bundleText("CFBundleShortVersionString");
}

std::string Updates::appBuild() {
    return bundleText("CFBundleVersion");
}

void Updates::start(bool automaticChecks) {
    if (!platform::bundle::mainBundle().isApplication) {
        return;
    }
    auto made = updates::makeUpdaterController(shared_from_this());
    if (!made) {
        return;
    }
    auto& updater = made->updater();
    updater.setAutomaticallyChecksForUpdates(automaticChecks);
    updater.setUpdateCheckInterval(checkInterval);
    updater.setSendsSystemProfile(false);
    if (auto removed = updater.clearFeedURLFromSettings()) {
        platform::system::log("Corvane: 기본값에 심어진 업데이트 주소를 지움 " + *removed);
    }
    updater.start();
    controller = std::move(made);
}

void Updates::openDownloadPage() const {
    platform::workspace::openURL(ui::AppLinks::download(appVersion(), appBuild()));
}

void Updates::installOrCheck() {
    if (install) {
        install();
    } else if (controller) {
        controller->checkForUpdates();
    } else {
        openDownloadPage();
    }
}

void Updates::showNotice() {
    if (!ready || !install) {
        if (controller) {
            controller->checkForUpdates();
        } else {
            openDownloadPage();
        }
        return;
    }
    if (notice) {
        notice->window().close();
    }
    notice = std::make_unique<platform::appkit::Alert>();
    notice->messageText = L10n::t("app.update.available");
    notice->informativeText = L10n::t("app.update.ready", *ready);
    auto& installButton = notice->addButton(L10n::t("app.menu.installUpdate", *ready));
    installButton.keyEquivalent = "";
    std::weak_ptr<Updates> weak = weak_from_this();
    installButton.action = [weak] {
        if (auto self = weak.lock()) {
            self->confirmed();
        }
    };
    notice->addButton(L10n::t("app.crash.dismiss")).keyEquivalent = platform::appkit::escapeKeyEquivalent;
    bringUpNotice(*notice);
}

void Updates::confirmed() {
    dispatch::assertMain();
    if (notice) {
        notice->window().close();
    }
    // The alert may be the caller: it goes once the button's action has returned.
    dispatch::async(dispatch::mainQueue(),
                    [gone = std::shared_ptr<platform::appkit::Alert>(std::move(notice))] {});
    installOrCheck();
}

void Updates::checkSoon() {
    std::weak_ptr<Updates> weak = weak_from_this();
    dispatch::asyncAfter(dispatch::mainQueue(), wakeCheckDelay, [weak] {
        auto self = weak.lock();
        if (!self || !self->controller) {
            return;
        }
        auto& updater = self->controller->updater();
        if (updater.automaticallyChecksForUpdates() && !self->install && updater.canCheckForUpdates() &&
            !updater.sessionInProgress()) {
            updater.checkForUpdatesInBackground();
        }
    });
}

void Updates::setReady(std::optional<std::string> version, std::function<void()> installNow) {
    ready = std::move(version);
    install = std::move(installNow);
    if (onChange) {
        onChange();
    }
}

std::optional<std::string> Updates::feedURL() {
    dispatch::assertMain();
    return platform::bundle::mainBundle().infoString(feedKey);
}

bool Updates::willInstallOnQuit(const updates::UpdateInfo& update, std::function<void()>) {
    dispatch::assertMain();
    // Downloaded code is never installed or run: "install" opens the update's download page, and the
    // framework's handler is dropped.
    setReady(update.displayVersion, [page = update.downloadPage] { platform::workspace::openURL(page); });
    return true;
}

void Updates::userMadeChoice(updates::UserChoice choice, const updates::UpdateInfo&) {
    dispatch::assertMain();
    if (choice == updates::UserChoice::skip) {
        setReady(std::nullopt, nullptr);
    }
}

bool Updates::shouldShowScheduledUpdate(const updates::UpdateInfo&, bool) {
    dispatch::assertMain();
    return false;
}

void Updates::willHandleShowingUpdate(bool, const updates::UpdateInfo& update, bool userInitiated) {
    dispatch::assertMain();
    if (!userInitiated && !install) {
        setReady(update.displayVersion, nullptr);
    }
}

} // namespace corvane::app
