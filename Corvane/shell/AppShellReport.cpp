// Problem reports: the report alert, sending a report with its logs and attachments, the answer, and the
// e-mail offered when sending fails.
#include "Corvane/engine/Engine.h"
#include "Corvane/shell/AppShell.h"
#include "Corvane/shell/FullLog.h"
#include "Corvane/shell/NoticeWindow.h"
#include "CorvaneUI/links/AppLinks.h"
#include "CorvaneUI/report/ReportForm.h"
#include "core/common/Uuid.h"
#include "core/log/EventLog.h"
#include "core/log/SlowLog.h"
#include "core/report/CrashReports.h"
#include "core/report/ReportRequest.h"
#include "core/report/ReportText.h"
#include "core/store/SavedState.h"
#include "core/text/L10n.h"
#include "core/text/Unicode.h"
#include "platform/appkit/Alert.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Bundle.h"
#include "platform/system/Http.h"
#include "platform/system/SafeFile.h"
#include "platform/system/SystemFacts.h"
#include "platform/workspace/Opening.h"
#include "platform/workspace/Screen.h"

namespace corvane::app {

namespace dispatch = platform::dispatch;
using core::L10n;

namespace {

// The byte limit used when reading a crash file for its summary.
constexpr std::size_t crashReadLimit = 1'048'576;
constexpr std::size_t logReadLimit = 8'388'608;
constexpr std::size_t logTailBytes = 300'000;
// A menu report looks back one week; an older crash report is not included.
constexpr auto crashSearchWindow = std::chrono::hours(24 * 7);
constexpr std::string_view mailSubject = "Corvane crash report";

// A missing key reads as "?", so the header always has a version, e.g. "Corvane ? (?)".
std::string bundleTextOrUnknown(std::string_view key) {
    return platform::bundle::mainBundle().infoString(key).value_or("?");
}

std::string versionText() {
    return "Corvane " + bundleTextOrUnknown("CFBundleShortVersionString") + " (" +
           bundleTextOrUnknown("CFBundleVersion") + ")";
}

// The files the user attached, in their order, as long as they fit the report's total; each opened without
// following a link and without waiting (a pipe is refused, never read).
std::vector<std::string> readAttachments(const std::vector<std::filesystem::path>& files) {
    // A file that would push the total past reportFilesBytes is skipped, but later smaller files
    // may still fit; with a limit of 10 and files of 6, 6 and 4 bytes, the first and third are
    // sent.
    std::vector<std::string> accepted;
    std::size_t total = 0;
    for (const auto& file : files) {
        auto content = platform::system::readRegularFile(file, core::reportFilesBytes + 1);
        if (!content.bytes || total + content.bytes->size() > core::reportFilesBytes) {
            continue;
        }
        total += content.bytes->size();
        accepted.push_back(std::move(*content.bytes));
    }
    return accepted;
}

// Invalid bytes decode as U+FFFD, so only valid text comes back unchanged.
bool isUTF8(const std::string& text) {
    // Round-tripping through scalars replaces bad bytes, so any change means invalid input; an
    // empty string counts as valid.
    return core::unicode::utf8(core::unicode::scalars(text)) == text;
}

} // namespace

void AppShell::showReportForm() {
    dispatch::assertMain();
    auto alert = std::make_unique<platform::appkit::Alert>();
    alert->messageText = L10n::t("app.report.title");
    alert->informativeText = L10n::t("app.report.info");
    alert->addButton(L10n::t("app.crash.send"));
    alert->addButton(L10n::t("app.crash.dismiss"));
    // The alert before may still show the old form: it goes first.
    if (reportNotice) {
        reportNotice->window().close();
        reportNotice.reset();
    }
    reportForm = std::make_unique<ui::ReportForm>();
    // The alert only points at the form; reportForm owns it until uploadReport releases it.
    alert->accessoryView = reportForm.get();
    alert->setInitialFirstResponder(reportForm->firstField());
    std::weak_ptr<AppShell> weak = weak_from_this();
    // The send action goes on the first button; the second only dismisses.
    presentNotice(std::move(alert), [weak] {
        if (auto self = weak.lock()) {
            self->sendMenuReport();
        }
    });
}

// All report notices share the single reportNotice slot, so a new one always replaces the one
// before.
void AppShell::presentNotice(std::unique_ptr<platform::appkit::Alert> alert, std::function<void()> action) {
    if (reportNotice) {
        reportNotice->window().close();
        // The notice before may be the one whose button led here: it goes once that button has returned.
        dispatch::async(dispatch::mainQueue(),
                        [gone = std::shared_ptr<platform::appkit::Alert>(std::move(reportNotice))] {});
    }
    auto& buttons = alert->buttons();
    // Only the first button gets the action; a null action, as for the sent notice, leaves it
    // without one.
    if (!buttons.empty()) {
        buttons[0].action = std::move(action);
    }
    reportNotice = std::move(alert);
    bringUpNotice(*reportNotice);
}

void AppShell::sendCrashReport() {
    if (crashNotice) {
        crashNotice->window().close();
    }
    // The crash notice sends its stored crashReport path together with its own form.
    uploadReport(crashReport, "crash");
}

void AppShell::sendMenuReport() {
    if (reportNotice) {
        reportNotice->window().close();
    }
    // The wall time is converted to the file clock so the cut-off can be compared with file times.
    const auto now = std::chrono::file_clock::from_sys(dispatch::wallNow());
    const auto folder = platform::system::crashReportsFolder();
    // Without a crash reports folder the report carries no crash.
    const auto found = folder ? core::newestCrashReport(now - crashSearchWindow, *folder) : std::nullopt;
    uploadReport(found, "menu");
}

std::optional<std::string> AppShell::readLog(const std::filesystem::path& file, std::size_t limit) {
    auto content = platform::system::readRegularFile(file, limit);
    // An unreadable file or bytes that are not UTF-8 count as absent; readOrEmpty below turns that
    // into an empty section.
    if (!content.bytes || !isUTF8(*content.bytes)) {
        return std::nullopt;
    }
    return std::move(content.bytes);
}

void AppShell::uploadReport(std::optional<std::filesystem::path> crashFile, const std::string& source) {
    dispatch::assertMain();
    // Each notice sends its own form, once.
    auto& form = source == "crash" ? crashForm : reportForm;
    const std::string note = form ? form->note() : "";
    const std::vector<std::filesystem::path> files =
        form ? form->files() : std::vector<std::filesystem::path>{};
    // The form may sit in the alert whose button is being pressed: it goes afterwards.
    if (form) {
        form->hide();
        // Ownership is released and the form is deleted later, because the press that called this
        // may still be running inside its alert.
        form.release()->deleteLater();
    }

    const std::string version = versionText();
    const std::string system = "macOS " + platform::system::osVersionString();
    std::optional<std::string> crash;
    if (crashFile) {
        const auto text = readLog(*crashFile, crashReadLimit);
        auto summary = text ? core::crashSummary(*text) : std::nullopt;
        // If no summary can be made, the crash is named by its file name alone.
        crash = summary ? *summary : crashFile->filename().string();
    }
    std::vector<Rect> screens;
    for (const auto& screen : platform::workspace::screens()) {
        screens.push_back(screen.frame);
    }
    // The environment combines the settings, every screen frame and the current groups.
    const auto environment = core::reportEnvironment(store.settings(), screens, engine->groups);
    const auto attachments = readAttachments(files);
    std::size_t attachedBytes = 0;
    for (const auto& bytes : attachments) {
        attachedBytes += bytes.size();
    }

    // The header reads "<version> · macOS <os> · <source>", e.g. ending in "· crash" or "· menu".
    const std::string header = version + " · " + system + " · " + source;
    auto readOrEmpty = [](const std::filesystem::path& file) {
        return readLog(file, logReadLimit).value_or("");
    };
    const std::vector<core::ReportLog> logs{
        {"Corvane.log",
         readOrEmpty(core::EventLog::olderFile(fullLog)) + readOrEmpty(core::EventLog::file(fullLog))},
        {"slow-switch.log", readOrEmpty(core::SlowLog::file())},
        {"guardian.log", readOrEmpty(core::SavedState::directory() / "guardian.log")},
    };
    // The report gets logTailBytes as its tail size for the logs.
    const std::string report = core::problemReport(header, note, crash, environment, logs, logTailBytes);

    platform::http::Request request{
        .url = reportService.address, .method = "POST", .timeout = reportService.timeout};
    // A report without attachments is sent as plain UTF-8 text; with attachments it is multipart
    // under a random boundary and gets the longer timeout.
    if (attachments.empty()) {
        request.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
        request.body = report;
    } else {
        const std::string boundary = "Corvane-" + core::Uuid::random().toString();
        request.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}};
        request.body = core::reportMultipart(report, attachments, boundary);
        request.timeout = reportService.timeoutWithFiles;
    }
    log("문제 보고서 보냄 (" + source + ", " + std::to_string(report.size()) + "바이트, 붙인 파일 " +
        std::to_string(attachments.size()) + "개 " + std::to_string(attachedBytes) + "바이트, 쓴 글 " +
        (note.empty() ? "없음" : "있음") + ")");

    // The mail text is built now and carried into the callback, so it is ready if sending fails.
    std::string mailText = core::reportMailText(version, system, note, crash.value_or(""),
                                                ui::AppLinks::supportEmail(), mailSubject);
    std::weak_ptr<AppShell> weak = weak_from_this();
    // Whatever thread the answer arrives on, reportSent moves to the main queue before touching
    // the shell.
    platform::http::send(std::move(request),
                         [weak, mailText = std::move(mailText)](const platform::http::Result& result) {
                             std::optional<std::string> body;
                             std::optional<long> status;
                             std::optional<std::string> error;
                             if (result.response) {
                                 body = result.response->body;
                                 status = result.response->status;
                             } else if (result.error) {
                                 error = result.error->description;
                             }
                             reportSent(std::move(body), status, std::move(error), weak, mailText);
                         });
}

void AppShell::reportSent(std::optional<std::string> body, std::optional<long> status,
                          std::optional<std::string>, std::weak_ptr<AppShell> shell, std::string mailText) {
    std::optional<std::string> number;
    // A report number is sought only when both a status and a body came back; anything else, or a
    // number that reportNumber refuses, ends in the mail offer.
    if (status && body) {
        number = core::reportNumber(*status, *body);
    }
    // The shell is held weakly, so an answer that arrives after the shell is gone shows nothing.
    dispatch::async(dispatch::mainQueue(), [shell, number, mailText = std::move(mailText)] {
        if (auto self = shell.lock()) {
            self->showReportResult(number, mailText);
        }
    });
}

void AppShell::showReportResult(std::optional<std::string> reportNumber, const std::string& mailText) {
    dispatch::assertMain();
    auto alert = std::make_unique<platform::appkit::Alert>();
    if (reportNumber) {
        log("문제 보고서 받음: " + *reportNumber);
        alert->messageText = L10n::t("app.report.sent");
        alert->informativeText = L10n::t("app.report.sentInfo", *reportNumber, ui::AppLinks::supportEmail());
        alert->addButton(L10n::t("app.crash.dismiss"));
        presentNotice(std::move(alert), nullptr);
        return;
    }
    log("문제 보고서를 못 보냄");
    // The mail text is stored because mailReport reads it later, when the button is pressed; each
    // new failure overwrites it.
    reportMailBody = mailText;
    alert->messageText = L10n::t("app.report.failed");
    alert->informativeText = L10n::t("app.report.failedInfo");
    alert->addButton(L10n::t("app.report.mail"));
    alert->addButton(L10n::t("app.crash.dismiss"));
    std::weak_ptr<AppShell> weak = weak_from_this();
    presentNotice(std::move(alert), [weak] {
        if (auto self = weak.lock()) {
            self->mailReport();
        }
    });
}

void AppShell::mailReport() {
    if (reportNotice) {
        reportNotice->window().close();
    }
    // If no draft link can be made, no mail opens.
    if (auto link = core::mailDraftURL(ui::AppLinks::supportEmail(), mailSubject, reportMailBody)) {
        platform::workspace::openURL(*link);
    }
}

} // namespace corvane::app
