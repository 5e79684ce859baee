/*
 * Tests the engine's commands on groups: moving and closing tabs, ungrouping one group or all of
 * them, and how hung or quit applications affect ungrouping. Refusals are read through
 * test::refusal, which returns the text of the refusal a call raises. Results are checked in the
 * groups, the saved state file, the bars, the window frames and the event log.
 */
#include "app/engine/EngineFixture.h"
#include "app/engine/Refusal.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;
using test::refusal;

namespace {

using Commands = test::EngineTest;

TEST_F(Commands, MovingATabKeepsTheShownWindowAndOnlyTouchesTheStrip) {
    const auto id = group({n1, n2, m1});
    const auto bar = barOf(id);
    const auto before = saves;

    // Moving tab 0 to index 2 carries the shown tab with it, so active becomes 2. The state is
    // saved once and no window frame changes.
    engine->moveTab(id, 0, 2);

    EXPECT_EQ(only().tabs[2].windowID, n1);
    EXPECT_EQ(only().active, 2);
    EXPECT_EQ(bar->updates.back().windows, (std::vector<std::uint32_t>{n2, m1, n1}));
    EXPECT_EQ(saves, before + 1);
    EXPECT_EQ(stateFile()->groups[0].tabs[0].windowID, n2);
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));

    // With three tabs, index 3 is out of range. An unknown group gets the same refusal text.
    EXPECT_EQ(refusal([&] { engine->moveTab(id, 0, 3); }), "없는 탭");
    EXPECT_EQ(refusal([&] { engine->moveTab(core::Uuid::random(), 0, 1); }), "없는 탭");
}

TEST_F(Commands, ClosingPressesTheCloseButtonAndTheTabLeavesWhenTheWindowDoes) {
    const auto id = group({n1, n2, m1});
    engine->closeTab(id, 1);
    // The tab leaves only once the window's destruction has reached the engine.
    desk->runUntilIdle();
    EXPECT_FALSE(desk->hasWindow(n2));
    EXPECT_EQ(only().count(), 2);
    EXPECT_EQ(logged("창 닫힘: 탭 1 ‹Recipes›"), 1);
}

TEST_F(Commands, AWindowThatCannotBeClosedStaysAndTheRefusalIsTold) {
    const auto sticky =
        desk->addWindow(mail, {.frame = {300, 200, 700, 500}, .title = "Sticky", .closeButton = false});
    const auto id = group({n1, sticky});
    EXPECT_EQ(refusal([&] { engine->closeTab(id, 1); }), "닫기 단추를 못 누름");
    // With two tabs, index 2 is out of range.
    EXPECT_EQ(refusal([&] { engine->closeTab(id, 2); }), "없는 탭");
    EXPECT_EQ(only().count(), 2);
}

TEST_F(Commands, UngroupingPutsEveryWindowBackAndForgetsTheGroup) {
    const auto id = group({n1, m1});
    const std::weak_ptr<test::RecordingBar> bar = barOf(id);

    const auto report = engine->ungroup(id);

    EXPECT_TRUE(engine->groups.empty());
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
    EXPECT_EQ(frame(m1), Rect(300, 200, 700, 500));
    EXPECT_NE(report.find("되돌림 " + std::to_string(m1)), std::string::npos);
    // One newline means a two-line report, one line per window put back.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1);
    EXPECT_TRUE(engine->windows.empty());
    EXPECT_TRUE(stateFile()->groups.empty());
    EXPECT_FALSE(bar.lock()->panelVisible());
    desk->runUntilIdle();
    // The bar stays alive until the desktop drains, and is then released.
    EXPECT_TRUE(bar.expired());
    EXPECT_EQ(engine->ungroup(id), "없는 묶음");
}

TEST_F(Commands, WithoutPermissionNothingIsReleased) {
    group({n1, m1});
    const auto m2 = desk->addWindow(mail, {.frame = {200, 200, 700, 500}, .title = "Drafts"});
    group({n2, m2});
    desk->setTrusted(false);

    // Without permission, each of the two groups reports its own refusal line, joined by a
    // newline, and both groups stay.
    EXPECT_EQ(engine->ungroupAll(), "손쉬운 사용 권한이 없어 풀지 않음\n손쉬운 사용 권한이 없어 풀지 않음");
    EXPECT_EQ(engine->groups.size(), 2u);

    desk->setTrusted(true);
    engine->ungroupAll();
    EXPECT_TRUE(engine->groups.empty());
    EXPECT_EQ(engine->ungroupAll(), "");
}

TEST_F(Commands, AHungApplicationsTabIsKeptForLaterAndItsWindowsStayWatchedUntilItQuits) {
    const auto id = group({n1, m1});
    desk->hang(mail);

    const auto report = engine->ungroup(id);

    EXPECT_NE(report.find("못 옮김(앱이 답하지 않음 · 권한 없음) " + std::to_string(m1)), std::string::npos);
    EXPECT_TRUE(engine->isStalled(mail));
    ASSERT_EQ(engine->leftovers.size(), 1u);
    EXPECT_EQ(engine->leftovers[0].tabs[0].windowID, m1);
    // The state file keeps the leftover group so that the window can still be put back later.
    EXPECT_EQ(stateFile()->groups.size(), 1u); // the watchdog still puts it back
    EXPECT_TRUE(engine->watch->observer(mail));

    desk->quit(mail);
    // Quitting clears the stalled mark, the observer and the leftover tab.
    desk->runUntilIdle();
    EXPECT_FALSE(engine->isStalled(mail));
    EXPECT_FALSE(engine->watch->observer(mail));
    EXPECT_TRUE(engine->leftovers.empty());

    // An application that has quit is not marked: nothing would ever answer the probe.
    engine->markStalled(mail);
    EXPECT_FALSE(engine->isStalled(mail));
}

TEST_F(Commands, AnApplicationThatQuitBeforeItsWindowsWentBackIsNotMarked) {
    const auto id = group({n1, m1});
    desk->quit(mail);

    // Mail has already quit, so ungrouping neither marks it stalled nor logs that it failed to
    // answer.
    engine->ungroup(id);

    EXPECT_FALSE(engine->isStalled(mail));
    EXPECT_EQ(logged("앱 " + std::to_string(mail) + " 이 답하지 않음"), 0);
}

} // namespace
