// The simulated workspace: launching and opening, notifications with removable tokens, and system facts.
#include "platform/ax/Accessibility.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Notifications.h"
#include "platform/workspace/Preferences.h"
#include "platform/workspace/Workspace.h"
#include "support/DesktopFixture.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Adds helpers that record workspace notifications in posting order, together with the tokens
// needed to remove them.
class DesktopWorkspaceTest : public corvane::test::DesktopFixture {
protected:
    // Notes every application notification as "name pid".
    void observeAll() {
        using N = workspace::Notification;
        for (N name : {N::didLaunchApplication, N::didTerminateApplication, N::didActivateApplication,
                       N::didHideApplication, N::didUnhideApplication}) {
            // The tokens are kept so a test can later remove exactly these observers.
            tokens.push_back(workspace::addObserver(name, [this](const workspace::NotificationInfo& info) {
                EXPECT_TRUE(dispatch::isMain());
                seen.push_back(std::string(workspace::toString(info.name)) + " " +
                               std::to_string(info.application ? info.application->pid : 0));
            }));
        }
    }

    std::vector<workspace::ObserverToken> tokens;
    std::vector<std::string> seen;
};

TEST_F(DesktopWorkspaceTest, ApplicationNotificationsCarryTheApplication) {
    observeAll();
    // Adding a running application sends didLaunchApplication.
    desk->addApp({.pid = 700, .name = "Preview"});
    desk->activate(700);
    desk->hide(700);
    desk->unhide(700);
    desk->quit(700);
    // Notifications are delivered only when the queue runs, so all five arrive here in the order
    // they were posted.
    desk->runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"didLaunchApplication 700", "didActivateApplication 700",
                                              "didHideApplication 700", "didUnhideApplication 700",
                                              "didTerminateApplication 700"}));
    // After quit, the pid no longer names a running application.
    EXPECT_FALSE(workspace::runningApplication(700));

    for (auto token : tokens) {
        workspace::removeObserver(token);
    }
    // This launch is posted after the removal, so seen keeps only the five earlier entries.
    desk->addApp({.pid = 701, .name = "Other"});
    desk->runUntilIdle();
    EXPECT_EQ(seen.size(), 5u) << "removed observers hear nothing";
}

// The application of a pid and the active one, answered without the whole list, are the list's entries
// through every change of the applications.
TEST_F(DesktopWorkspaceTest, OneApplicationIsTheListsEntry) {
    // Scans the full list. With a pid it finds that application, and with nullopt it finds the
    // active one. The first match wins, and no match gives nullopt.
    const auto fromList = [](std::optional<Pid> pid) {
        std::optional<workspace::RunningApplication> found;
        for (const auto& app : workspace::runningApplications()) {
            if (pid ? app.pid == *pid : app.active) {
                found = app;
                break;
            }
        }
        return found;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps run in order and build on each other. After each one the direct answers must still
    // match the list.
    const Step steps[] = {
        {"two applications",
         [&] {
             desk->addApp({.pid = 700, .bundleID = "com.example.preview", .name = "Preview"});
             desk->addApp({.pid = 701, .name = "Other"});
         }},
        {"one active", [&] { desk->activate(700); }},
        {"the other active", [&] { desk->activate(701); }},
        {"the active one hidden", [&] { desk->hide(701); }},
        {"shown again", [&] { desk->unhide(701); }},
        {"the active one quit", [&] { desk->quit(701); }},
        {"the other quit", [&] { desk->quit(700); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        desk->runUntilIdle();
        // 702 is never added, so both sides must give nullopt for it.
        for (const Pid pid : {700, 701, 702}) {
            EXPECT_EQ(workspace::runningApplication(pid), fromList(pid)) << pid;
        }
        // Once the active application is hidden or quit, frontmostApplication must agree with
        // whichever entry the list marks active, or with none.
        EXPECT_EQ(workspace::frontmostApplication(), fromList(std::nullopt));
    }
}

TEST_F(DesktopWorkspaceTest, LaunchByBundleIdentifierCompletesOffTheMainThread) {
    observeAll();
    // The editor is installed but not running, so launching it starts a new application with a
    // fresh pid.
    desk->addInstalledApp({.bundleID = "com.example.editor", .name = "Editor"});
    std::optional<workspace::LaunchResult> result;
    bool onMain = true;
    workspace::launchApplication("com.example.editor", [&](const workspace::LaunchResult& r) {
        onMain = dispatch::isMain();
        result = r;
    });
    desk->runUntilIdle();
    ASSERT_TRUE(result && result->application);
    // The completion runs off the main thread, unlike the notification observers.
    EXPECT_FALSE(onMain);
    EXPECT_FALSE(result->error);
    EXPECT_EQ(workspace::runningApplications("com.example.editor").size(), 1u);
    // The launch produces exactly one didLaunchApplication, for the new pid.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"didLaunchApplication " + std::to_string(result->application->pid)}));

    std::optional<workspace::LaunchResult> missing;
    workspace::launchApplication("com.example.none", [&](const workspace::LaunchResult& r) { missing = r; });
    // This error is set after the first launch. The test expects the openDocument below to get it
    // even though the editor is already running.
    desk->setLaunchError("com.example.editor", "broken");
    std::optional<workspace::LaunchResult> refused;
    workspace::openDocument("/tmp/a.txt", "com.example.editor",
                            [&](const workspace::LaunchResult& r) { refused = r; });
    desk->runUntilIdle();
    ASSERT_TRUE(missing && refused);
    // An unknown bundle identifier gives an error.
    EXPECT_TRUE(missing->error);
    EXPECT_EQ(refused->error, "broken");
}

TEST_F(DesktopWorkspaceTest, OpeningADocumentShowsItInANewWindow) {
    // The editor is already running as 710, so opening the document uses that process instead of
    // launching a new one.
    desk->addApp({.pid = 710, .bundleID = "com.example.editor", .name = "Editor"});
    std::optional<workspace::LaunchResult> result;
    workspace::openDocument("/Users/me/Report.docx", "com.example.editor",
                            [&](const workspace::LaunchResult& r) { result = r; });
    desk->runUntilIdle();
    ASSERT_TRUE(result && result->application);
    EXPECT_EQ(result->application->pid, 710) << "the running application opens it";
    auto windows = ax::copyAttribute(ax::application(710), "AXWindows");
    ASSERT_EQ(windows.value.asArray()->size(), 1u);
    const auto window = *(*windows.value.asArray())[0].asElement();
    EXPECT_EQ(ax::copyAttribute(window, "AXDocument").value.asString(), "/Users/me/Report.docx");
    // The new window is titled with the file's last path component.
    EXPECT_EQ(ax::copyAttribute(window, "AXTitle").value.asString(), "Report.docx");
}

TEST_F(DesktopWorkspaceTest, ALaunchByBundleIdentifierOpensItsWindowsAndDocumentsAfterItsDelay) {
    desk->addInstalledApp({.bundleID = "com.example.editor", .name = "Editor"});
    // The launch windows appear 2s after the launch; the configured list holds one window titled
    // Untitled.
    desk->setLaunchWindows("com.example.editor", 2s, {{.title = "Untitled"}});
    // Gives title|document for each of pid's windows in window order, with an empty document as an
    // empty string.
    auto titles = [&](Pid pid) {
        std::vector<std::string> out;
        for (const auto number : desk->windowOrder()) {
            if (desk->window(number).pid == pid) {
                out.push_back(desk->window(number).title + "|" + desk->window(number).document.value_or(""));
            }
        }
        return out;
    };
    std::optional<workspace::LaunchResult> opened;
    workspace::openDocument("/Users/me/Report.docx", "com.example.editor",
                            [&](const workspace::LaunchResult& r) { opened = r; });
    desk->runUntilIdle();
    ASSERT_TRUE(opened && opened->application);
    const Pid pid = opened->application->pid;
    EXPECT_EQ(titles(pid), std::vector<std::string>{}) << "the application starts before its windows";
    desk->advance(1999ms);
    EXPECT_EQ(titles(pid), std::vector<std::string>{});
    desk->advance(1ms);
    // At exactly 2s both windows appear: the document's window first in the order, then the
    // configured Untitled one.
    EXPECT_EQ(titles(pid), (std::vector<std::string>{"Report.docx|/Users/me/Report.docx", "Untitled|"}));

    // An application that quits before its delay opens nothing.
    desk->quit(pid);
    std::optional<workspace::LaunchResult> launched;
    workspace::launchApplication("com.example.editor",
                                 [&](const workspace::LaunchResult& r) { launched = r; });
    desk->runUntilIdle();
    ASSERT_TRUE(launched && launched->application);
    const Pid again = launched->application->pid;
    EXPECT_NE(again, pid);
    // The application quits 1s into its 2s delay. The following 2s pass its due time, and still
    // nothing opens.
    desk->advance(1s);
    desk->quit(again);
    desk->advance(2s);
    EXPECT_EQ(titles(again), std::vector<std::string>{});
}

TEST_F(DesktopWorkspaceTest, DistributedAndSystemNotifications) {
    int reopen = 0;
    int wakes = 0;
    // A distributed observer receives the notification's name. The token is kept so it can be
    // removed below.
    auto token = workspace::addDistributedObserver("kr.halvory.corvane.reopen", [&](const std::string& name) {
        EXPECT_EQ(name, "kr.halvory.corvane.reopen");
        ++reopen;
    });
    // This didWake observer is never removed.
    workspace::addObserver(workspace::Notification::didWake,
                           [&](const workspace::NotificationInfo&) { ++wakes; });
    workspace::postDistributedNotification("kr.halvory.corvane.reopen");
    // No one observes this name, so posting it does not change reopen.
    workspace::postDistributedNotification("com.apple.screenIsUnlocked");
    // System notifications are posted through the fixture, not through the distributed channel.
    desk->postNotification(workspace::Notification::didWake);
    desk->runUntilIdle();
    EXPECT_EQ(reopen, 1);
    EXPECT_EQ(wakes, 1);
    workspace::removeObserver(token);
    workspace::postDistributedNotification("kr.halvory.corvane.reopen");
    desk->runUntilIdle();
    // After removal, the second post reaches no observer.
    EXPECT_EQ(reopen, 1);
}

TEST_F(DesktopWorkspaceTest, SystemFacts) {
    // The preference is unset by default, and an unset preference reads as natural scrolling in
    // the swipe tests.
    EXPECT_FALSE(workspace::preference("com.apple.swipescrolldirection"));
    desk->setPreference("com.apple.swipescrolldirection", false);
    EXPECT_EQ(workspace::preference("com.apple.swipescrolldirection")->asBool(), false);
    desk->setPreferredLanguages({"ko-KR", "en-US"});
    EXPECT_EQ(workspace::preferredLanguages().front(), "ko-KR");
    desk->setReduceMotion(true);
    EXPECT_TRUE(workspace::reduceMotion());
    // The default major version is 14 unless setOSVersion changes it.
    EXPECT_EQ(workspace::osVersion().major, 14);
}

} // namespace
