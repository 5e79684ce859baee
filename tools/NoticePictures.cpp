/*
 * Renders the onboarding pages and the alerts for each language and appearance. A settings store
 * in a temporary home backs the onboarding controller. For each page, the desktop's trust flag and
 * the store's drag modifier are set before the window is built. Each alert is built from an
 * AlertSpec, laid out, shown and saved through saveWindow; the report alerts carry a ReportForm
 * filled by fillForm. Language and trust are desktop-wide, so they are reset to system and trusted
 * at the end.
 */
#include "tools/NoticePictures.h"
#include "tools/PictureFile.h"

#include "CorvaneUI/form/InterfaceLanguage.h"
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace corvane;
namespace appkit = platform::appkit;
using core::L10n;

namespace {

// Sets the appearance and drains pending work before display(), so that image() reads a frame
// drawn in that appearance.
bool saveWindow(platform::sim::Desktop& desk, appkit::Window& window, appkit::Appearance appearance,
                const QDir& folder, const std::string& name) {
    window.setAppearance(appearance);
    desk.runUntilIdle();
    window.display();
    return savePicture(window.image(), folder, name);
}

// What the report form holds in its picture.
enum class Attachments { none, attached, refused };

// Files of the given sizes in the folder (sparse: only their sizes count).
std::vector<std::filesystem::path> files(const QTemporaryDir& home,
                                         const std::vector<std::uintmax_t>& sizes) {
    std::vector<std::filesystem::path> made;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // A call of several sizes makes photo-0, photo-1 and so on. Each file is created empty,
        // and resize_file then gives it its length without writing bytes, for example 2'400'000
        // for the first attached file.
        const std::filesystem::path path = home.filePath(QStringLiteral("photo-%1.png").arg(i)).toStdString();
        std::ofstream(path).close();
        std::filesystem::resize_file(path, sizes[i]);
        made.push_back(path);
    }
    return made;
}

void fillForm(ui::ReportForm& form, Attachments attachments, const QTemporaryDir& home) {
    if (attachments == Attachments::none) {
        return;
    }
    // Two files, of 2'400'000 and 350'000 bytes.
    form.attach(files(home, {2'400'000, 350'000}));
    if (attachments == Attachments::refused) {
        // The "refused" case attaches six more files, of 1 to 6 bytes, after the two above.
        form.attach(files(home, {1, 2, 3, 4, 5, 6}));
    }
}

// One picture per spec. The name is the file's base, the buttons are added in this order, and
// withForm makes the ReportForm the alert's accessory.
struct AlertSpec {
    std::string name;
    std::string message;
    std::string info;
    std::vector<std::string> buttons;
    bool withForm = false;
    Attachments attachments = Attachments::none;
};

// L10n::t reads the language in force when it is called. renderNotices calls this inside its
// language loop so that each language gets its own texts.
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
        {"report-attached",
         L10n::t("app.report.title"),
         L10n::t("app.report.info"),
         {L10n::t("app.crash.send"), L10n::t("app.crash.dismiss")},
         true,
         Attachments::attached},
        {"report-refused",
         L10n::t("app.report.title"),
         L10n::t("app.report.info"),
         {L10n::t("app.crash.send"), L10n::t("app.crash.dismiss")},
         true,
         Attachments::refused},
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
    // The store's file lives in this temporary folder, and so do the attachment files. The folder
    // is removed when the function returns.
    QTemporaryDir home;
    core::SettingsStore store((home.path() + "/settings.json").toStdString(),
                              std::chrono::system_clock::now());
    bool ok = true;
    for (const auto language : pictureLanguages) {
        ui::adoptInterfaceLanguage(language);
        for (const auto appearance : pictureAppearances) {
            // The permission page is drawn untrusted. The ready page is drawn trusted, once
            // without a drag modifier and once with shift.
            const struct {
                const char* name;
                bool trusted;
                std::optional<core::Modifier> dragModifier;
            } pages[] = {{"onboarding-permission", false, std::nullopt},
                         {"onboarding-ready", true, std::nullopt},
                         {"onboarding-ready-modifier", true, core::Modifier::shift}};
            for (const auto& page : pages) {
                desk.setTrusted(page.trusted);
                // The modifier is stored before the controller is built, so the page is drawn with
                // it.
                store.update([&page](core::Settings& s) { s.dragModifier = page.dragModifier; });
                const bool trusted = page.trusted;
                ui::OnboardingWindowController onboarding(store, [trusted] { return trusted; });
                onboarding.window->setAppearance(appearance);
                onboarding.show();
                ok = saveWindow(desk, *onboarding.window, appearance, folder,
                                pictureName(page.name, language, appearance)) &&
                     ok;
                onboarding.window->close();
            }
            for (const auto& spec : alerts()) {
                // The form is declared before the alert, so it is destroyed after it and outlives
                // the alert's accessoryView pointer to it.
                ui::ReportForm form;
                fillForm(form, spec.attachments, home);
                appkit::Alert alert;
                alert.messageText = spec.message;
                alert.informativeText = spec.info;
                for (const auto& title : spec.buttons) {
                    alert.addButton(title);
                }
                if (spec.withForm) {
                    alert.accessoryView = &form;
                }
                // The layout is done once before the appearance change and once after it, so the
                // shown layout is the one made in the new appearance.
                alert.layout();
                alert.window().setAppearance(appearance);
                alert.layout();
                alert.show();
                ok = saveWindow(desk, alert.window(), appearance, folder,
                                pictureName(spec.name, language, appearance)) &&
                     ok;
                alert.window().close();
            }
        }
    }
    ui::adoptInterfaceLanguage(core::Language::system);
    // Left trusted for the renderers that run afterwards.
    desk.setTrusted(true);
    return ok;
}
