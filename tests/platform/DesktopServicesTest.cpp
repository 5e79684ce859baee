// The simulated desktop's operating-system services, through the platform's free functions.
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Bundle.h"
#include "platform/system/HotKey.h"
#include "platform/system/LoginItem.h"
#include "platform/system/Process.h"
#include "platform/system/Signing.h"
#include "platform/system/SystemFacts.h"
#include "platform/workspace/Application.h"
#include "platform/workspace/Icon.h"
#include "platform/workspace/Notifications.h"
#include "platform/workspace/Opening.h"
#include "support/DesktopFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Fixture that gives tests the desktop's service simulator; they set up bundles, programs and
// processes through it and read back what the platform's free functions recorded.
class DesktopServicesTest : public corvane::test::DesktopFixture {
protected:
    sim::SimServices& services() { return desk->services(); }

    const std::string notesPath = "/Applications/Notes.app";
    // Registers the application as installed at notesPath without starting it; tests that need it
    // running add a process of their own.
    void installNotes() {
        desk->addInstalledApp({.bundleID = "com.example.notes", .name = "Notes", .bundlePath = notesPath});
    }
};

// openURL returns true and records the address unless its scheme was refused or it has no scheme,
// so only the two accepted addresses show up; each reveal call is recorded as one list of paths.
TEST_F(DesktopServicesTest, AddressesOpenedAndFilesRevealedAreRecorded) {
    EXPECT_TRUE(workspace::openURL("https://corvane.invalid/help"));
    EXPECT_TRUE(
        workspace::openURL("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    // After this, any address with this scheme fails and is not recorded.
    services().refuseScheme("mailto");
    EXPECT_FALSE(workspace::openURL("mailto:help@corvane.invalid?subject=x"));
    EXPECT_FALSE(workspace::openURL("no scheme"));
    workspace::revealInFileViewer({"/Users/me/Corvane.app"});
    EXPECT_EQ(services().openedURLs(),
              (std::vector<std::string>{
                  "https://corvane.invalid/help",
                  "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"}));
    EXPECT_EQ(services().revealed(), (std::vector<std::vector<std::string>>{{"/Users/me/Corvane.app"}}));
}

// Installed applications resolve by bundle identifier, and registered bundles answer questions
// about name, identifier and package by path; a folder that was never registered is none of these.
TEST_F(DesktopServicesTest, ApplicationsAndPackagesAreFoundByPath) {
    installNotes();
    services().addBundle("/Users/me/Report.pages", {});
    services().addBundle("/Applications/Other.app", {.bundleID = "com.example.other"});

    EXPECT_EQ(workspace::urlForApplication("com.example.notes"), notesPath);
    EXPECT_EQ(workspace::urlForApplication("com.example.absent"), std::nullopt);
    EXPECT_EQ(workspace::displayName(notesPath), "Notes");
    // This bundle was given no name, so its display name is the file name without the extension:
    // Other.app gives Other.
    EXPECT_EQ(workspace::displayName("/Applications/Other.app"), "Other");
    EXPECT_EQ(workspace::bundleIdentifier(notesPath), "com.example.notes");
    EXPECT_EQ(workspace::bundleIdentifier("/Applications/Other.app"), "com.example.other");
    // A bundle added with empty info has no identifier, yet it still counts as a file package
    // below.
    EXPECT_EQ(workspace::bundleIdentifier("/Users/me/Report.pages"), std::nullopt);
    EXPECT_EQ(workspace::bundleIdentifier("/Users/me/plain folder"), std::nullopt);
    EXPECT_TRUE(workspace::isFilePackage("/Users/me/Report.pages"));
    EXPECT_TRUE(workspace::isFilePackage(notesPath));
    EXPECT_FALSE(workspace::isFilePackage("/Users/me/plain folder"));
}

TEST_F(DesktopServicesTest, IconsAreImagesOfTheApplication) {
    installNotes();
    const auto icon = workspace::iconForFile(notesPath);
    // Pixels are RGBA at 4 bytes each, so a 32 by 32 icon, for example, holds 4096 bytes.
    EXPECT_EQ(icon.width * icon.height * 4, static_cast<int>(icon.rgba.size()));
    EXPECT_EQ(icon, workspace::iconForFile(notesPath)) << "the same application, the same picture";
    EXPECT_NE(icon, workspace::genericApplicationIcon());
    // Nothing is installed at Other.app in this test, and its icon still differs from the
    // installed application's.
    EXPECT_NE(icon, workspace::iconForFile("/Applications/Other.app"));

    // A running process with the same bundle identifier has an icon only until it quits.
    const Pid pid = desk->addApp({.pid = 700, .bundleID = "com.example.notes", .name = "Notes"});
    EXPECT_TRUE(workspace::applicationIcon(pid));
    desk->quit(pid);
    EXPECT_FALSE(workspace::applicationIcon(pid)) << "an application that quit has no icon";
}

// Launching happens in two steps: the callback gets the new pid during runUntilIdle, but the
// windows given to setLaunchWindows appear only after the simulated clock has moved on by the 2s
// delay. Opening a document in the running application answers with the same pid, and its window
// follows after the same delay.
TEST_F(DesktopServicesTest, ALaunchedApplicationOpensItsWindowsAndDocumentsLater) {
    installNotes();
    desk->setLaunchWindows("com.example.notes", 2s, {{.title = "Untitled"}});
    const auto front = workspace::frontmostApplication();

    std::optional<workspace::LaunchResult> launched;
    workspace::openApplication(notesPath, {.activates = false},
                               [&](const workspace::LaunchResult& r) { launched = r; });
    desk->runUntilIdle();
    ASSERT_TRUE(launched && launched->application);
    const Pid pid = launched->application->pid;
    EXPECT_EQ(workspace::frontmostApplication(), front) << "launched without activating";
    // Lists title|document for each window of the launched pid, in windowOrder's order; a window
    // with no document gives an empty part after the bar.
    auto windowsOf = [&] {
        std::vector<std::string> titles;
        for (auto number : desk->windowOrder()) {
            if (desk->window(number).pid == pid) {
                titles.push_back(desk->window(number).title + "|" +
                                 desk->window(number).document.value_or(""));
            }
        }
        return titles;
    };
    EXPECT_TRUE(windowsOf().empty());
    desk->advance(2s);
    EXPECT_EQ(windowsOf(), (std::vector<std::string>{"Untitled|"}));

    std::optional<workspace::LaunchResult> opened;
    workspace::openURLs({"file:///Users/me/Groceries.txt"}, notesPath, {.activates = false},
                        [&](const workspace::LaunchResult& r) { opened = r; });
    desk->runUntilIdle();
    ASSERT_TRUE(opened && opened->application);
    EXPECT_EQ(opened->application->pid, pid) << "the running application is answered";
    EXPECT_EQ(windowsOf().size(), 1u);
    desk->advance(2s);
    // The document's window, titled with the file name from its URL, is listed before Untitled.
    EXPECT_EQ(windowsOf(),
              (std::vector<std::string>{"Groceries.txt|file:///Users/me/Groceries.txt", "Untitled|"}));
}

// An unknown path yields, through the callback during runUntilIdle, a result with an error and no
// application.
TEST_F(DesktopServicesTest, OpeningWhatIsNotInstalledFails) {
    std::optional<workspace::LaunchResult> result;
    workspace::openApplication("/Applications/Missing.app", {},
                               [&](const workspace::LaunchResult& r) { result = r; });
    desk->runUntilIdle();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->application);
    EXPECT_TRUE(result->error);
}

// The system's requests are queued to the main queue; the delegate's handlers run on main only
// when runUntilIdle drains it, and the simulator records each answer in order.
TEST_F(DesktopServicesTest, TheApplicationBecomesAnAccessoryAndAnswersTheSystemsRequests) {
    workspace::setActivationPolicy(workspace::ActivationPolicy::accessory);
    EXPECT_EQ(workspace::currentApplication().activationPolicy, workspace::ActivationPolicy::accessory);

    std::vector<std::string> asked;
    workspace::setApplicationDelegate({.shouldHandleReopen =
                                           [&](bool visible) {
                                               EXPECT_TRUE(dispatch::isMain());
                                               asked.push_back(visible ? "reopen visible" : "reopen");
                                               return false;
                                           },
                                       .shouldTerminate =
                                           [&] {
                                               asked.push_back("terminate");
                                               return workspace::TerminateReply::now;
                                           }});
    services().requestReopen(false);
    services().requestTerminate();
    EXPECT_TRUE(asked.empty()) << "requests arrive on the main queue";
    desk->runUntilIdle();
    EXPECT_EQ(asked, (std::vector<std::string>{"reopen", "terminate"}));
    EXPECT_EQ(services().reopenAnswers(), std::vector<bool>{false});
    EXPECT_EQ(services().terminateAnswers(),
              std::vector<workspace::TerminateReply>{workspace::TerminateReply::now});
}

// A distributed notification posted under another user ID, here getuid() + 1, is dropped before it
// reaches observers; one posted by this process under its own user arrives after runUntilIdle.
TEST_F(DesktopServicesTest, TheReopenNotificationOfAnotherUserIsRefused) {
    int reopened = 0;
    workspace::addDistributedObserver("kr.halvory.corvane.reopen", [&](const std::string&) { ++reopened; });
    desk->postDistributedNotification("kr.halvory.corvane.reopen", ::getuid() + 1);
    desk->runUntilIdle();
    EXPECT_EQ(reopened, 0);
    workspace::postDistributedNotification("kr.halvory.corvane.reopen");
    desk->runUntilIdle();
    EXPECT_EQ(reopened, 1);
}

TEST_F(DesktopServicesTest, AProgramStartedIsSeenToExit) {
    const std::filesystem::path guardian = "/Applications/Corvane.app/Contents/MacOS/CorvaneGuardian";
    // Registering the path with default settings lets launchProcess start it; the process is then
    // listed under its name until endProgram ends it.
    services().setProgram(guardian, {});
    std::vector<std::pair<int, system::ExitStatus>> ended;
    auto started = system::launchProcess({.executable = guardian, .arguments = {"100"}},
                                         [&](int pid, system::ExitStatus status) {
                                             ended.push_back({pid, status});
                                         });
    // The message is built only when the assertion fails, so error is dereferenced only when no
    // process was started.
    ASSERT_TRUE(started.process) << *started.error;
    const int pid = started.process->pid();
    EXPECT_EQ(system::processIDs("CorvaneGuardian"), std::vector<int>{pid});
    ASSERT_EQ(services().startedPrograms().size(), 1u);
    EXPECT_EQ(services().startedPrograms()[0].spec.arguments, std::vector<std::string>{"100"});

    // Ending the program calls the exit callback at once with the pid and status, with no
    // runUntilIdle, and the handle reports the same status.
    services().endProgram(pid, {.signal = 9});
    EXPECT_EQ(ended, (std::vector<std::pair<int, system::ExitStatus>>{{pid, {.signal = 9}}}));
    EXPECT_EQ(started.process->exitStatus(), (system::ExitStatus{.signal = 9}));
    EXPECT_TRUE(system::processIDs("CorvaneGuardian").empty());
}

// A program set to exit with code 1 starts, and waiting on it returns that code; a program set as
// unable to start returns its message as the error, and a path never registered fails too.
TEST_F(DesktopServicesTest, ProgramsThatCannotStartOrRunToTheirEnd) {
    services().setProgram("/usr/bin/ditto", {.exitsWith = system::ExitStatus{.code = 1}});
    services().setProgram("/bin/sh", {.cannotStart = "The file “sh” couldn’t be opened."});
    auto ditto = system::launchProcess({.executable = "/usr/bin/ditto", .arguments = {"a", "b"}}, {});
    ASSERT_TRUE(ditto.process);
    EXPECT_EQ(ditto.process->waitUntilExit().code, 1);
    EXPECT_EQ(system::launchProcess({.executable = "/bin/sh"}, {}).error,
              "The file “sh” couldn’t be opened.");
    EXPECT_TRUE(system::launchProcess({.executable = "/nowhere/CorvaneGuardian"}, {}).error);
}

// processIDs lists only the processes of this user with that name, so it leaves out the one added
// with ofThisUser false and the one named Other; after removal none are left.
TEST_F(DesktopServicesTest, ProcessListingsKeepToThisUser) {
    const int mine = services().addProcess("CorvaneGuardian");
    services().addProcess("CorvaneGuardian", /*ofThisUser*/ false);
    services().addProcess("Other");
    EXPECT_EQ(system::processIDs("CorvaneGuardian"), std::vector<int>{mine});
    services().removeProcess(mine);
    EXPECT_TRUE(system::processIDs("CorvaneGuardian").empty());
}

// With a requirement, a program starts only if its signing info meets it: the same signing
// identifier under team TEAM123456 starts, while under another team it is refused with an error
// and no process.
TEST_F(DesktopServicesTest, ALaunchRequirementStartsOnlyTheProgramThatMeetsIt) {
    const signing::LaunchRequirement requirement{.teamIdentifier = "TEAM123456",
                                                 .signingIdentifier = "kr.halvory.corvane.guardian",
                                                 .categories = {signing::ValidationCategory::developerID}};
    services().setProgram("/a/CorvaneGuardian",
                          {.signing = signing::SigningInfo{"kr.halvory.corvane.guardian", "TEAM123456"}});
    services().setProgram("/b/CorvaneGuardian",
                          {.signing = signing::SigningInfo{"kr.halvory.corvane.guardian", "OTHERTEAM1"}});
    EXPECT_TRUE(
        system::launchProcess({.executable = "/a/CorvaneGuardian", .requirement = requirement}, {}).process);
    const auto refused =
        system::launchProcess({.executable = "/b/CorvaneGuardian", .requirement = requirement}, {});
    EXPECT_FALSE(refused.process);
    EXPECT_TRUE(refused.error);
}

// With nothing configured, the process's own signing info is readable but empty. checkRequirement
// returns a message for programs not marked as meeting requirements and for unknown paths, and
// returns nullopt once the requirement is met.
TEST_F(DesktopServicesTest, SignaturesAnswerQuietlyUnlessATestSaysOtherwise) {
    EXPECT_EQ(signing::ownSigningInformation(), signing::SigningInfo{}) << "readable, without a team";
    services().setOwnSigning(std::nullopt);
    EXPECT_EQ(signing::ownSigningInformation(), std::nullopt);

    services().setProgram("/a/CorvaneGuardian", {});
    EXPECT_TRUE(signing::checkRequirement("/a/CorvaneGuardian", "anchor apple generic", 17));
    services().setProgram("/a/CorvaneGuardian", {.meetsRequirements = true});
    EXPECT_EQ(signing::checkRequirement("/a/CorvaneGuardian", "anchor apple generic", 17), std::nullopt);
    EXPECT_TRUE(signing::checkRequirement("/unknown", "anchor apple generic", 17));
}

// Registering returns nullopt and switches the status to enabled; once an error is set,
// unregistering returns that message and leaves the status unchanged.
TEST_F(DesktopServicesTest, TheLoginItemIsRecorded) {
    EXPECT_EQ(system::loginItemStatus(), system::LoginItemStatus::notRegistered);
    EXPECT_EQ(system::registerLoginItem(), std::nullopt);
    EXPECT_EQ(system::loginItemStatus(), system::LoginItemStatus::enabled);
    services().setLoginItemError("Operation not permitted");
    EXPECT_EQ(system::unregisterLoginItem(), "Operation not permitted");
    EXPECT_EQ(system::loginItemStatus(), system::LoginItemStatus::enabled)
        << "a refused change changes nothing";
}

// A registered hot key fires only on its key with its modifiers, and its handler runs on main
// after runUntilIdle. After unregistering, presses match nothing, and a combination taken
// elsewhere makes registration report hotKeyTaken with no reference.
TEST_F(DesktopServicesTest, AHotKeyIsPressedOrFoundTaken) {
    std::vector<std::uint32_t> pressed;
    system::installHotKeyHandler([&](const system::HotKeyID& id) {
        EXPECT_TRUE(dispatch::isMain());
        pressed.push_back(id.id);
    });
    const std::uint32_t controlOption = system::hotKeyControl | system::hotKeyOption;
    const auto registered =
        system::registerHotKey(3, controlOption, {.signature = system::fourCharCode("ZARN"), .id = 1});
    EXPECT_EQ(registered.status, system::hotKeyOK);
    ASSERT_TRUE(registered.reference);

    // pressHotKey returns whether a registration matched; control alone does not match the
    // registered control-and-option pair.
    EXPECT_FALSE(services().pressHotKey(3, system::hotKeyControl)) << "another combination";
    EXPECT_TRUE(services().pressHotKey(3, controlOption));
    EXPECT_TRUE(pressed.empty());
    desk->runUntilIdle();
    EXPECT_EQ(pressed, std::vector<std::uint32_t>{1});

    system::unregisterHotKey(*registered.reference);
    EXPECT_FALSE(services().pressHotKey(3, controlOption));
    // Marks the combination as held by something else, so the next registration is refused.
    services().takeHotKey(3, controlOption);
    const auto taken =
        system::registerHotKey(3, controlOption, {.signature = system::fourCharCode("ZARN"), .id = 1});
    EXPECT_EQ(taken.status, system::hotKeyTaken);
    EXPECT_FALSE(taken.reference);
}

// Within a TempHome the facts give fixed defaults: not a disk image, a path left as it is, a crash
// folder under the temporary home, a main bundle that is not an application, and no updater
// controller. The setters then change each answer.
TEST_F(DesktopServicesTest, FactsAnswerAsAMacOnItsQuietPath) {
    corvane::test::TempHome home;
    EXPECT_EQ(system::osVersionString(), "Version 14.5 (Build 23F79)");
    EXPECT_FALSE(system::isDiskImage("/Volumes/Corvane"));
    EXPECT_EQ(system::untranslocatedPath("/private/var/folders/x/AppTranslocation/1/d/Corvane.app"),
              "/private/var/folders/x/AppTranslocation/1/d/Corvane.app");
    // The folder is derived from the home that TempHome sets up.
    EXPECT_EQ(system::crashReportsFolder(), home.path() / "Library/Logs/DiagnosticReports");
    EXPECT_FALSE(bundle::mainBundle().isApplication);
    EXPECT_FALSE(updates::makeUpdaterController(nullptr)) << "no controller unless a test supplies one";

    services().setDiskImage("/Volumes/Corvane", true);
    services().setTranslocated("/private/var/folders/x/AppTranslocation/1/d/Corvane.app",
                               "/Users/me/Downloads/Corvane.app");
    services().setMainBundle({.path = "/Applications/Corvane.app", .isApplication = true});
    EXPECT_TRUE(system::isDiskImage("/Volumes/Corvane"));
    EXPECT_EQ(system::untranslocatedPath("/private/var/folders/x/AppTranslocation/1/d/Corvane.app"),
              "/Users/me/Downloads/Corvane.app");
    EXPECT_EQ(bundle::mainBundle().path, "/Applications/Corvane.app");
}

// addCrashReport writes the fixture's bytes into the crash folder with the given modification time
// and returns the file's path. Names that are empty, that climb to the parent or that hold a
// separator are refused.
TEST_F(DesktopServicesTest, TheCrashReporterWritesReportsFromFixtures) {
    corvane::test::TempHome home;
    const auto fixture = corvane::test::readFile(std::filesystem::path(CORVANE_PLATFORM_FIXTURES) /
                                                 "Corvane-2026-12-15-101500.ips");
    ASSERT_TRUE(fixture);
    // An hour in the past, so that a file left with the current time would fail the time check.
    const auto modified = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    const auto report = services().addCrashReport("Corvane-2026-12-15-101500.ips", *fixture, modified);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->parent_path(), system::crashReportsFolder());
    EXPECT_EQ(corvane::test::readFile(*report), fixture);
    EXPECT_EQ(std::filesystem::last_write_time(*report), modified);

    for (const char* bad : {"", "..", "../Corvane.ips", "sub/Corvane.ips"}) {
        EXPECT_FALSE(services().addCrashReport(bad, "x", modified)) << bad;
    }
    // Written from inside the crash folder, "../Corvane.ips" would land here; finding nothing
    // shows that the refused name wrote no file.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Library/Logs/Corvane.ips"));
}

} // namespace
