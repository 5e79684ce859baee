#include "tools/NoticePictures.h"
#include "tools/PictureFile.h"

#include "CorvaneUI/onboarding/OnboardingWindowController.h"
#include "CorvaneUI/report/ReportForm.h"
#include "core/store/SettingsStore.h"
#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Window.h"
#include "platform/sim/Desktop.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

using namespace corvane;
namespace appkit = platform::appkit;
using core::L10n;

namespace {

bool saveWindow(platform::sim::Desktop& desk, appkit::Window& window, appkit::Appearance appearance,
                const QDir& folder, const std::string& name) {
    window.setAppearance(appearance);
    desk.runUntilIdle();
    window.display();
    return savePicture(window.image(), folder, name);
}

struct AlertSpec {
    std::string name;
    std::string message;
    std::string info;
    std::vector<std::string> buttons;
    bool withForm = false;
};

std::vector<AlertSpec> alerts() {
    return {
        {"crash-notice",
         L10n::t("app.crash.title"),
         L10n::t("app.crash.info") + "\n\n" + L10n::t("app.report.info"),
         {L10n::t("app.crash.send"), L10n::t("app.crash.dismiss")},
         true},
        {"report-alert",
         L10n::t("app.report.title"),
         L10n::t("app.report.info"),
         {L10n::t("app.crash.send"), L10n::t("app.crash.dismiss")},
         true},
        {"report-sent",
         L10n::t("app.report.sent"),
         L10n::t("app.report.sentInfo", std::string("R-2041"), std::string("support@halvory.kr")),
         {L10n::t("app.crash.dismiss")}},
        {"report-failed",
         L10n::t("app.report.failed"),
         L10n::t("app.report.failedInfo"),
         {L10n::t("app.report.mail"), L10n::t("app.crash.dismiss")}},
        {"move-offer",
         L10n::t("app.move.title"),
         L10n::t("app.move.info"),
         {L10n::t("app.move.button"), L10n::t("app.move.later")}},
        {"move-failed",
         L10n::t("app.move.failed.title"),
         L10n::t("app.move.failed.info"),
         {L10n::t("app.ok")}},
    };
}

} // namespace

bool renderNotices(platform::sim::Desktop& desk, const QDir& folder) {
    QTemporaryDir home;
    core::SettingsStore store((home.path() + "/settings.json").toStdString(),
                              std::chrono::system_clock::now());
    bool ok = true;
    for (const auto language : {core::Language::en, core::Language::de}) {
        L10n::setLanguage(language);
        const std::string suffix = "-" + core::toString(language);
        for (const auto appearance : {appkit::Appearance::aqua, appkit::Appearance::darkAqua}) {
            const std::string look = appearance == appkit::Appearance::aqua ? "-light" : "-dark";
            for (const bool trusted : {false, true}) {
                desk.setTrusted(trusted);
                ui::OnboardingWindowController onboarding(store, [trusted] { return trusted; });
                onboarding.window->setAppearance(appearance);
                onboarding.show();
                ok = saveWindow(desk, *onboarding.window, appearance, folder,
                                std::string("onboarding-") + (trusted ? "ready" : "permission") + look +
                                    suffix) &&
                     ok;
                onboarding.window->close();
            }
            for (const auto& spec : alerts()) {
                ui::ReportForm form;
                appkit::Alert alert;
                alert.messageText = spec.message;
                alert.informativeText = spec.info;
                for (const auto& title : spec.buttons) {
                    alert.addButton(title);
                }
                if (spec.withForm) {
                    alert.accessoryView = &form;
                }
                alert.layout();
                alert.window().setAppearance(appearance);
                alert.layout();
                alert.show();
                ok = saveWindow(desk, alert.window(), appearance, folder, spec.name + look + suffix) && ok;
                alert.window().close();
            }
        }
    }
    L10n::setLanguage(core::Language::system);
    desk.setTrusted(true);
    return ok;
}
