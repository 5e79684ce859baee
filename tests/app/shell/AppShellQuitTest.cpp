/*
 * Tests the shell's quit path and how it answers session notifications. The Quit fixture starts
 * the shell and runs the desk until idle, so each test begins with an active shell, input running
 * and automatic grouping on. Quitting must happen only once, stop input and grouping, and write
 * the groups to the session file, which a fresh shell reads back after a restart. Termination
 * signals and the menu's quit command must end with exit status 0. Power-off and user-switch
 * notifications change grouping without quitting.
 */
#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/session/Session.h"
#include "app/shell/ShellFixture.h"
#include "core/store/SessionFile.h"
#include "platform/sim/VirtualScheduler.h"

#include <csignal>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

class Quit : public test::ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        shell->start();
        desk->runUntilIdle();
    }
};

TEST_F(Quit, QuittingStopsInputAndGroupingOnceAndRefusesActivation) {
    shell->quit();
    // A second quit must change nothing: input is stopped only once, as inputStops shows.
    shell->quit();
    EXPECT_TRUE(shell->quitting);
    EXPECT_EQ(inputStops, 1);
    EXPECT_FALSE(shell->autoGrouping->running);
    // active is forced off so that activate's refusal is visible in the flag.
    shell->active = false;
    shell->activate();
    EXPECT_FALSE(shell->active) << "no activation once quitting";
    // With the permission still held, the quit takes the normal path and the log line for quitting
    // without it never appears.
    EXPECT_EQ(shellLogged("권한 없이 끝남"), 0);
}

TEST_F(Quit, APermissionRevokedJustBeforeQuittingLeavesTheGroupsToTheWatchdog) {
    group({n1, m1});
    // The clock is not advanced, so the permission timer has not run yet; quit itself finds the
    // permission gone, logs it and leaves the group in the state file.
    trusted = false; // the timer has not noticed yet
    shell->quit();
    EXPECT_EQ(shellLogged("권한 없이 끝남: 묶음 1개를 상태 파일에 남김"), 1);
    EXPECT_EQ(stateFile()->groups.size(), 1u) << "the watchdog puts them back";
}

TEST_F(Quit, TerminationSignalsQuitInOrderWithStatusZero) {
    // Each signal gets a fresh, started shell, and exits is cleared so only this round's exit
    // statuses are compared.
    for (const int signal : {SIGTERM, SIGINT}) {
        remake(false);
        shell->start();
        desk->runUntilIdle();
        exits.clear();
        desk->virtualScheduler()->raiseSignal(signal);
        desk->runUntilIdle();
        EXPECT_TRUE(shell->quitting) << signal;
        EXPECT_EQ(exits, std::vector<int>{0}) << signal;
    }
}

TEST_F(Quit, TheMenusQuitCommandQuitsAndEndsWithStatusZero) {
    shell->quitNow();
    EXPECT_TRUE(shell->quitting);
    EXPECT_EQ(exits, std::vector<int>{0});
}

// Two groups that only differ by their windows: the same application and the same titles.
TEST_F(Quit, LookAlikeGroupsBothComeBackAfterQuittingAndStartingAgain) {
    // Four windows of one Editor process share the title Untitled and differ only in frame:
    // (100,100), (140,130), (180,160) and (220,190), each 700 by 500.
    const auto editor = desk->addApp({.pid = 520, .bundleID = "com.example.editor", .name = "Editor"});
    std::vector<std::uint32_t> untitled;
    for (int i = 0; i < 4; ++i) {
        untitled.push_back(desk->addWindow(
            editor, {.frame = {100.0 + 40 * i, 100.0 + 30 * i, 700, 500}, .title = "Untitled"}));
    }
    desk->runUntilIdle();
    group({untitled[0], untitled[1]});
    group({untitled[2], untitled[3]});

    // Quitting writes both groups to the session file and ungroups them in the engine, which the
    // next two checks confirm.
    shell->quit();
    const auto file = core::SessionFile::load(core::SessionFile::file());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->groups.size(), 2u);
    ASSERT_TRUE(engine->groups.empty());

    remake(false);
    shell->start();
    // The restarted shell has 10 s to restore, and both groups must come back with all four window
    // ids, each window in its own group rather than swapped by title.
    desk->advance(10s);
    desk->runUntilIdle();
    ASSERT_EQ(engine->groups.size(), 2u);
    EXPECT_EQ(engine->groupedWindowIDs(), std::set<std::uint32_t>(untitled.begin(), untitled.end()));
    // No saved group is left waiting for windows.
    EXPECT_TRUE(shell->session->pending.empty());
}

TEST_F(Quit, PowerOffLogsButDoesNotQuit) {
    // Power-off only logs once; the shell keeps running.
    desk->postNotification(platform::workspace::Notification::willPowerOff);
    desk->runUntilIdle();
    EXPECT_EQ(shellLogged("로그아웃 · 재시동 · 끄기: 창을 원래대로"), 1);
    EXPECT_FALSE(shell->quitting);
}

TEST_F(Quit, AUserSwitchStopsAutomaticGroupingAndComingBackStartsItAgain) {
    // Resigning the active session stops automatic grouping but leaves input alone.
    desk->postNotification(platform::workspace::Notification::sessionDidResignActive);
    desk->runUntilIdle();
    EXPECT_FALSE(shell->autoGrouping->running);
    EXPECT_EQ(inputStops, 0) << "input stays";

    desk->postNotification(platform::workspace::Notification::sessionDidBecomeActive);
    desk->runUntilIdle();
    EXPECT_TRUE(shell->autoGrouping->running);

    desk->postNotification(platform::workspace::Notification::sessionDidResignActive);
    desk->runUntilIdle();
    // The permission is lost while the session is away, so the return checks it and neither
    // activates the shell nor restarts grouping.
    trusted = false;
    desk->postNotification(platform::workspace::Notification::sessionDidBecomeActive);
    desk->runUntilIdle();
    EXPECT_FALSE(shell->active) << "the permission is checked on the way back";
    EXPECT_FALSE(shell->autoGrouping->running);
}

} // namespace
