// The crash notice: a crash report of either program written since the last start is offered once.
#include "Corvane/shell/AppShell.h"
#include "Corvane/shell/NoticeWindow.h"
#include "CorvaneUI/report/ReportForm.h"
#include "core/report/CrashReports.h"
#include "core/store/SavedState.h"
#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/SafeFile.h"
#include "platform/system/SystemFacts.h"

namespace corvane::app {

using core::L10n;

namespace {

// The time of the previous check: the marker's own modification time, when it is a regular file.
std::optional<std::filesystem::file_time_type> lastCheck(const std::filesystem::path& marker) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(marker, error))) {
        return std::nullopt;
    }
    const auto modified = std::filesystem::last_write_time(marker, error);
    return error ? std::nullopt : std::optional(modified);
}

} // namespace

void AppShell::checkCrashes() {
    platform::dispatch::assertMain();
    const auto marker = core::SavedState::directory() / "crash-seen";
    const auto cutoff = lastCheck(marker);
    core::removePlantedLink(marker);
    // A marker that cannot be written leaves the same cut-off for the next start.
    (void)platform::system::writeFileAtomically(marker, "");

    const auto folder = platform::system::crashReportsFolder();
    const auto found = folder ? core::newestCrashReport(cutoff, *folder) : std::nullopt;
    if (!found) {
        return;
    }
    log("지난 실행의 충돌 기록이 있어 알림");
    crashReport = found;
    if (crashNotice) {
        crashNotice->window().close();
    }
    crashForm = std::make_unique<ui::ReportForm>();
    crashNotice = std::make_unique<platform::appkit::Alert>();
    crashNotice->messageText = L10n::t("app.crash.title");
    crashNotice->informativeText = L10n::t("app.crash.info") + "\n\n" + L10n::t("app.report.info");
    crashNotice->accessoryView = crashForm.get();
    std::weak_ptr<AppShell> weak = weak_from_this();
    crashNotice->addButton(L10n::t("app.crash.send")).action = [weak] {
        if (auto self = weak.lock()) {
            self->sendCrashReport();
        }
    };
    crashNotice->addButton(L10n::t("app.crash.dismiss"));
    crashNotice->setInitialFirstResponder(crashForm->firstField());
    bringUpNotice(*crashNotice);
}

} // namespace corvane::app
