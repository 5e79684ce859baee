// The settings file: export to and import from a JSON document chosen in a panel on the window.
#include "CorvaneUI/settings/SettingsWindowController.h"

#include "CorvaneUI/form/FilePanels.h"
#include "core/store/SettingsTransfer.h"
#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/SafeFile.h"

namespace corvane::ui {

namespace appkit = platform::appkit;
namespace dispatch = platform::dispatch;

namespace {

// The name the save panel suggests.
constexpr const char* exportFileName = "Corvane Settings.json";
// One byte more than the largest settings document an import takes: the file's size is checked before any
// of it is read, so a huge or endless file is never read whole.
constexpr std::size_t importReadLimit = 0x100000;

} // namespace

void SettingsWindowController::exportSettings() {
    dispatch::assertMain();
    // Both sheets need a window to attach to; without one the action does nothing.
    if (!window_) {
        return;
    }
    std::string document;
    // A document that cannot be produced ends the export without a panel or an alert.
    try {
        document = store.settings().exportData();
    } catch (const std::exception&) {
        return;
    }
    // panel_ keeps the panel alive while its sheet runs. A later export or import replaces it.
    panel_ = makeFilePanel(appkit::FilePanel::Kind::save);
    panel_->allowedFileTypes = {"json"};
    panel_->nameFieldStringValue = exportFileName;
    // The callback may run after the controller is gone. It checks the shared pointer's target and
    // does nothing when that is null.
    auto alive = alive_;
    auto* panel = panel_.get();
    // The document is captured by value, so the text written is the settings as they were when
    // export began.
    panel_->beginSheetModal(*window_, [alive, panel, document](appkit::ModalResponse response) {
        auto* self = *alive;
        if (!self || response != appkit::modalResponseOK || !panel->url()) {
            return;
        }
        // An error message from the atomic write is shown as a sheet alert on the window.
        if (auto error = platform::system::writeFileAtomically(*panel->url(), document)) {
            self->showAlert(*error, "");
        }
    });
}

void SettingsWindowController::importSettings() {
    dispatch::assertMain();
    if (!window_) {
        return;
    }
    panel_ = makeFilePanel(appkit::FilePanel::Kind::open);
    panel_->allowedFileTypes = {"json"};
    auto alive = alive_;
    auto* panel = panel_.get();
    panel_->beginSheetModal(*window_, [alive, panel](appkit::ModalResponse response) {
        auto* self = *alive;
        if (!self || response != appkit::modalResponseOK || !panel->url()) {
            return;
        }
        self->importFile(*panel->url());
    });
}

bool SettingsWindowController::importFile(const std::string& path) {
    dispatch::assertMain();
    // A file larger than the limit, or one that is not a regular file, yields no bytes and so
    // fails below.
    const auto content = platform::system::readRegularFile(path, importReadLimit);
    std::optional<core::Settings> imported;
    std::size_t dropped = 0;
    if (content.bytes) {
        try {
            // The current settings are passed along, and `dropped` counts the entries the import
            // leaves out. A throw is treated as a failed import.
            imported = core::Settings::imported(*content.bytes, store.settings(), &dropped);
        } catch (const std::exception&) {
            imported.reset();
        }
    }
    if (!imported) {
        alertLater(core::L10n::t("app.general.importFailed"), core::L10n::t("app.general.importFailedInfo"));
        return false;
    }
    // The store's settings are replaced whole, and then the interface adopts the imported
    // language.
    store.update([&imported](core::Settings& s) { s = *imported; });
    adoptLanguage(imported->language);
    if (dropped > 0) {
        // In the language just adopted.
        alertLater(core::L10n::t("app.general.importPartial"),
                   core::L10n::t("app.general.importPartialInfo", static_cast<int>(dropped)));
    }
    // Also true when some entries were dropped; false only when nothing was imported.
    return true;
}

void SettingsWindowController::alertLater(const std::string& message, const std::string& information) {
    // After the open panel's sheet has gone.
    dispatch::async(dispatch::mainQueue(), [alive = alive_, message, information] {
        // Skipped when the controller was destroyed before the queued block ran.
        if (auto* self = *alive) {
            self->showAlert(message, information);
        }
    });
}

void SettingsWindowController::showAlert(const std::string& message, const std::string& information) {
    // A new alert replaces any earlier one held in alert_; its sheet needs no response handling.
    alert_ = std::make_unique<appkit::Alert>();
    alert_->messageText = message;
    alert_->informativeText = information;
    alert_->addButton(core::L10n::t("app.ok"));
    alert_->beginSheetModal(*window_, [](appkit::ModalResponse) {});
}

} // namespace corvane::ui
