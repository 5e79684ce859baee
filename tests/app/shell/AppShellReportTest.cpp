/*
 * Tests the crash notice and the problem report that the shell sends to a report service. The
 * fixture builds a shell over a fresh settings store, with the permission always granted. Its
 * report service points at a loopback server that answers each request with the current value of
 * reply. checkCrashes compares crash report files of either program against the modification time
 * of a crash-seen marker in the saved state directory, offers a notice for newer ones and moves
 * the marker on. Pressing the notice's or the report form's first button posts the report, and the
 * answer decides between a thank-you alert with the report id and a fallback that opens a mail
 * draft.
 */
#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/session/Session.h"
#include "Corvane/shell/AppShell.h"
#include "CorvaneUI/links/AppLinks.h"
#include "CorvaneUI/report/ReportForm.h"
#include "app/engine/EngineFixture.h"
#include "core/log/EventLog.h"
#include "core/report/ReportRequest.h"
#include "core/store/SavedState.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/dispatch/Dispatch.h"
#include "support/LoopbackServer.h"

#include <QPlainTextEdit>

#include <sys/stat.h>

#include <algorithm>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;
using test::LoopbackServer;

namespace {

// Two JSON lines: a header with the application name, then a body with one thread of one frame,
// the image list, the exception and the CPU type. The summary checked later is built from these as
// "EXC_CRASH SIGABRT X86-64" followed by "0 Corvane +64 boom".
const std::string crashText =
    "{\"app_name\":\"Corvane\"}\n{\"threads\":[{\"frames\":[{\"imageIndex\":0,"
    "\"imageOffset\":64,\"symbol\":\"boom\"}]}],\"usedImages\":[{\"name\":\"Corvane\"}],"
    "\"exception\":{\"type\":\"EXC_CRASH\",\"signal\":\"SIGABRT\"},\"cpuType\":\"X86-64\"}";

// The shell with a report service on the loopback interface that answers as the test says.
class AppShellReportTest : public test::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        platform::appkit::ensureApplication();
        // The settings live in the test's own home directory, so no real settings are read or
        // written.
        store = std::make_unique<core::SettingsStore>(home.path() / "settings.json",
                                                      std::chrono::system_clock::now());
        shell = AppShell::make({.store = *store,
                                .engine = engine,
                                .session = Session::make(engine),
                                .autoGrouping = AutoGrouping::make(engine),
                                .trust = [] { return true; }});
        // Both timeouts are 500 ms, so the stalled reply in the refusal cases fails quickly.
        shell->reportService = {
            .address = server.url("/api/report"), .timeout = 500ms, .timeoutWithFiles = 500ms};
    }
    void TearDown() override {
        // The shell is destroyed before the base teardown because it refers to the engine and the
        // store.
        shell.reset();
        EngineTest::TearDown();
    }

    platform::appkit::Alert* lastAlert() const {
        auto alerts = platform::appkit::openAlerts();
        // openAlerts can still hold alerts that are no longer shown, so only shown ones count, and
        // the last of them is returned.
        std::erase_if(alerts, [](auto* alert) { return !alert->isShown(); });
        return alerts.empty() ? nullptr : alerts.back();
    }
    // Presses a button of the alert shown last, then waits for the report service's answer.
    void press(std::size_t button) {
        auto* alert = lastAlert();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(alert->press(button));
        // Running until idle lets the post, the server's answer and the alert that follows all
        // finish before the test checks them.
        desk->runUntilIdle();
    }
    std::filesystem::path putCrash(const std::string& name, std::filesystem::file_time_type modified) {
        auto file = desk->services().addCrashReport(name, crashText, modified);
        EXPECT_TRUE(file);
        return *file;
    }
    // Shell lines of the event log that contain the fragment.
    int shellLogged(std::string_view fragment) const {
        auto text = test::readFile(core::EventLog::file(false)).value_or("");
        int count = 0;
        // Each search starts one character past the last match, so overlapping occurrences are
        // counted too.
        for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
            ++count;
        }
        return count;
    }

    // The default answer is a success with the string id R-2041; the refusal cases replace it
    // before sending.
    LoopbackServer::Reply reply{.status = 200, .body = R"({"id": "R-2041"})"};
    // The handler reads reply when a request arrives, not when the server is made, so a test can
    // change the answer after SetUp. reply is declared first, so it exists before the server can
    // answer.
    LoopbackServer server{[this](const LoopbackServer::Received&) { return reply; }};
    std::unique_ptr<core::SettingsStore> store;
    std::shared_ptr<AppShell> shell;
};

TEST_F(AppShellReportTest, theFirstStartFindsNoMarkerShowsNoNoticeAndLeavesTheMarker) {
    putCrash("Corvane-2024-05-01-1015.ips", std::filesystem::file_time_type::clock::now());
    // With no marker, this first check shows no notice even for a fresh crash; it only creates the
    // marker.
    shell->checkCrashes();
    EXPECT_EQ(lastAlert(), nullptr);
    EXPECT_TRUE(std::filesystem::is_regular_file(core::SavedState::directory() / "crash-seen"));
}

TEST_F(AppShellReportTest, aCrashOfEitherProgramSinceTheLastStartIsOfferedOnce) {
    // Both the app's own crash report and the watchdog's count, and the loop runs the same story
    // for each.
    for (const char* name : {"Corvane-2024-05-01-1015.ips", "CorvaneGuardian-2024-05-01-1016.crash"}) {
        // This first check places the marker, and the crash planted 2 s later is therefore newer
        // than it.
        shell->checkCrashes();
        const auto report = putCrash(name, std::filesystem::file_time_type::clock::now() + 2s);
        shell->checkCrashes();
        ASSERT_NE(lastAlert(), nullptr) << name;
        EXPECT_EQ(lastAlert()->messageText, "Corvane Quit Unexpectedly Last Time");
        EXPECT_EQ(shell->crashReport, report);
        lastAlert()->window().close();

        // The marker moved on: the same report is not offered again.
        std::filesystem::last_write_time(core::SavedState::directory() / "crash-seen",
                                         std::filesystem::file_time_type::clock::now() + 5s);
        shell->checkCrashes();
        EXPECT_EQ(lastAlert(), nullptr) << name;
        // The report is removed so the next round's check sees only its own file.
        std::filesystem::remove(report);
    }
    // One log line per notice, two in all.
    EXPECT_EQ(shellLogged("지난 실행의 충돌 기록이 있어 알림"), 2);
}

TEST_F(AppShellReportTest, anOlderReportOrAnotherProgramsBringsNoNotice) {
    shell->checkCrashes();
    // One report is an hour older than the marker, and the newer one belongs to another program,
    // so neither qualifies.
    putCrash("Corvane-old.ips", std::filesystem::file_time_type::clock::now() - 1h);
    putCrash("Other-new.ips", std::filesystem::file_time_type::clock::now() + 2s);
    shell->checkCrashes();
    EXPECT_EQ(lastAlert(), nullptr);
}

TEST_F(AppShellReportTest, aPlantedLinkAtTheMarkerIsReplacedByAnEmptyFile) {
    const auto marker = core::SavedState::directory() / "crash-seen";
    std::filesystem::create_directories(marker.parent_path());
    test::writeFile(home.path() / "target", "keep");
    // The marker is planted as a link to a file with content; the check must replace the link with
    // an empty regular file and leave the target untouched.
    std::filesystem::create_symlink(home.path() / "target", marker);
    shell->checkCrashes();
    EXPECT_FALSE(std::filesystem::is_symlink(marker));
    EXPECT_EQ(test::readFile(marker), "");
    EXPECT_EQ(test::readFile(home.path() / "target"), "keep");
}

TEST_F(AppShellReportTest, aCrashReportIsPostedWithItsSummaryAndTheNumberShown) {
    shell->checkCrashes();
    putCrash("Corvane-1.ips", std::filesystem::file_time_type::clock::now() + 2s);
    shell->checkCrashes();
    press(0);

    ASSERT_EQ(server.received().size(), 1u);
    const auto sent = server.received()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api/report");
    EXPECT_EQ(sent.headers.at("content-type"), "text/plain; charset=utf-8");
    // The body carries a kind line ending in "crash", the crash summary and an environment
    // section, and no user-text section because nothing was typed.
    EXPECT_NE(sent.body.find(" · crash\n"), std::string::npos);
    EXPECT_NE(sent.body.find("--- crash\nEXC_CRASH SIGABRT X86-64\n0 Corvane +64 boom"), std::string::npos);
    EXPECT_NE(sent.body.find("--- 환경\n"), std::string::npos);
    EXPECT_EQ(sent.body.find("--- 사용자가 쓴 글"), std::string::npos);

    ASSERT_NE(lastAlert(), nullptr);
    EXPECT_EQ(lastAlert()->messageText, "Report Sent");
    EXPECT_NE(lastAlert()->informativeText.find("R-2041"), std::string::npos);
    // The report id appears in the thank-you text before the support address.
    EXPECT_LT(lastAlert()->informativeText.find("R-2041"),
              lastAlert()->informativeText.find(ui::AppLinks::supportEmail()));
    EXPECT_EQ(shellLogged("문제 보고서 보냄 (crash, "), 1);
    EXPECT_EQ(shellLogged("붙인 파일 0개 0바이트, 쓴 글 없음)"), 1);
    EXPECT_EQ(shellLogged("문제 보고서 받음: R-2041"), 1);
}

TEST_F(AppShellReportTest, attachmentsGoAsNumberedPartsOfTheMultipartBody) {
    shell->showReportForm();
    test::writeFile(home.path() / "a.png", "PNG-A");
    // Three bytes with an embedded NUL, so 5 plus 3 gives the 8 bytes logged below.
    test::writeFile(home.path() / "b.mov", std::string("M\0V", 3));
    shell->reportForm->attach({home.path() / "a.png", home.path() / "b.mov"});
    press(0);

    ASSERT_EQ(server.received().size(), 1u);
    const auto sent = server.received()[0];
    const auto type = sent.headers.at("content-type");
    // The boundary is the eight-character prefix plus 36 more characters.
    ASSERT_EQ(type.rfind("multipart/form-data; boundary=Corvane-", 0), 0u);
    const auto boundary = type.substr(type.find('=') + 1);
    EXPECT_EQ(boundary.size(), 8u + 36u);
    // The report part is everything before the first file part. Its text starts after the blank
    // line that ends its headers, and the body is rebuilt with reportMultipart and compared whole.
    const auto report = sent.body.substr(0, sent.body.find("\r\n--" + boundary +
                                                           "\r\nContent-Disposition: form-data; "
                                                           "name=\"file\""));
    const auto textStart = report.find("\r\n\r\n") + 4;
    EXPECT_EQ(sent.body,
              core::reportMultipart(report.substr(textStart), {"PNG-A", std::string("M\0V", 3)}, boundary));
    EXPECT_EQ(shellLogged("붙인 파일 2개 8바이트, 쓴 글 없음)"), 1);
}

TEST_F(AppShellReportTest, aPipeOrALinkAsAttachmentIsLeftOutWithoutWaiting) {
    shell->showReportForm();
    const auto pipe = home.path() / "pipe.mov";
    // A FIFO would block any read, so it must be skipped without being opened for reading. The
    // link is skipped too, leaving only real.png's 3 bytes.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    test::writeFile(home.path() / "real.png", "PNG");
    std::filesystem::create_symlink(home.path() / "real.png", home.path() / "link.png");
    shell->reportForm->attach({pipe, home.path() / "link.png", home.path() / "real.png"});
    press(0);
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(shellLogged("붙인 파일 1개 3바이트"), 1);
}

TEST_F(AppShellReportTest, eachNoticeSendsOnlyItsOwnNote) {
    shell->checkCrashes();
    putCrash("Corvane-1.ips", std::filesystem::file_time_type::clock::now() + 2s);
    shell->checkCrashes();
    auto* crashAlert = lastAlert();
    shell->showReportForm();
    // The menu form and the crash form each have their own note field; the crash notice's button
    // must send only the crash form's note.
    static_cast<QPlainTextEdit*>(shell->reportForm->firstField())->setPlainText("menu note");
    static_cast<QPlainTextEdit*>(shell->crashForm->firstField())->setPlainText("crash note");
    ASSERT_TRUE(crashAlert->press(0));
    desk->runUntilIdle();
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_NE(server.received()[0].body.find("crash note"), std::string::npos);
    EXPECT_EQ(server.received()[0].body.find("menu note"), std::string::npos);
}

TEST_F(AppShellReportTest, theMenuReportCarriesACrashOfTheLastSevenDays) {
    // Wall-clock time converted to the file clock, so the planted modification times are measured
    // against the same now the shell uses.
    const auto now = std::chrono::file_clock::from_sys(platform::dispatch::wallNow());
    // The eight-day-old crash falls outside the seven-day window, so the first menu report carries
    // no crash section, while the six-day-old one planted later is carried by the second.
    putCrash("Corvane-eight.ips", now - 24h * 8);
    shell->showReportForm();
    press(0);
    putCrash("CorvaneGuardian-six.ips", now - 24h * 6);
    shell->showReportForm();
    press(0);
    ASSERT_EQ(server.received().size(), 2u);
    EXPECT_EQ(server.received()[0].body.find("--- crash"), std::string::npos);
    EXPECT_NE(server.received()[1].body.find("--- crash\nEXC_CRASH"), std::string::npos);
}

struct Refusal {
    // Names the test instance through the name generator of the instantiation.
    const char* story;
    LoopbackServer::Reply reply;
};

class AppShellReportRefusalTest : public AppShellReportTest, public testing::WithParamInterface<Refusal> {};

TEST_P(AppShellReportRefusalTest, offersTheMailDraftWhoseLinkOpens) {
    reply = GetParam().reply;
    shell->showReportForm();
    static_cast<QPlainTextEdit*>(shell->reportForm->firstField())->setPlainText("It froze");
    // Every refusal reply leads to the failure alert, and the mail body is prepared before any
    // button is pressed.
    press(0);
    ASSERT_NE(lastAlert(), nullptr);
    EXPECT_EQ(lastAlert()->messageText, "Couldn’t Send the Report");
    EXPECT_EQ(shellLogged("문제 보고서를 못 보냄"), 1);
    // The mail body begins with this fixed header line and carries the typed note between blank
    // lines.
    EXPECT_EQ(shell->reportMailBody.find("Corvane ? (?), macOS "), 0u);
    EXPECT_NE(shell->reportMailBody.find("\n\nIt froze\n\n\n"), std::string::npos);
    // The failure alert's first button opens a mail draft to the support address, built by
    // mailDraftURL from the prepared body.
    press(0);
    const auto opened = desk->services().openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), core::mailDraftURL(ui::AppLinks::supportEmail(), "Corvane crash report",
                                                shell->reportMailBody));
    // The header appears percent-encoded: %20 for a space, %3F for ?, %28 and %29 for the
    // brackets, and %2C for the comma.
    EXPECT_NE(opened.back().find("&body=Corvane%20%3F%20%28%3F%29%2C%20macOS"), std::string::npos);
}

// Five answers count as refusals: a status other than 200, an id that is not a string, a body that
// is not JSON, a server error and a stall past the timeout.
INSTANTIATE_TEST_SUITE_P(Refusals, AppShellReportRefusalTest,
                         testing::Values(Refusal{"status201", {.status = 201, .body = R"({"id":"R-1"})"}},
                                         Refusal{"numberId", {.status = 200, .body = R"({"id":42})"}},
                                         Refusal{"notJson", {.status = 200, .body = "<html>"}},
                                         Refusal{"refused", {.status = 500, .body = ""}},
                                         Refusal{"timedOut", {.stall = true}}),
                         [](const auto& info) { return std::string(info.param.story); });

TEST_F(AppShellReportTest, aLogLinkIsRefusedAndInvalidTextGivesNone) {
    test::writeFile(home.path() / "log", "line\n");
    // The 5-byte file is read under a limit of 100 but refused under a limit of 5, so a file as
    // large as the limit yields nothing.
    EXPECT_EQ(AppShell::readLog(home.path() / "log", 100), "line\n");
    EXPECT_EQ(AppShell::readLog(home.path() / "log", 5), std::nullopt);
    std::filesystem::create_symlink(home.path() / "log", home.path() / "link");
    EXPECT_EQ(AppShell::readLog(home.path() / "link", 100), std::nullopt);
    // 0xFF is never valid in UTF-8, so readLog returns no text at all rather than a partial one.
    test::writeFile(home.path() / "bad", "a\xff");
    EXPECT_EQ(AppShell::readLog(home.path() / "bad", 100), std::nullopt);
}

} // namespace
