/*
 * Checks side-by-side view. split(id, tab) keeps the shown tab in the left pane and puts the given
 * tab in the right one. setSplitOption switches rows, swap and center, and toggleSplit turns the
 * split off or logs why it cannot. Refusals arrive as messages through the refusal helper and
 * leave the group, its frames and its saved state as they were. Further tests cover a pane that
 * stops at its minimum size, which becomes the split's bound, and a pair hidden while shown that
 * comes back as a pair.
 */
#include "app/engine/EngineFixture.h"
#include "app/engine/Refusal.h"

#include <functional>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;
using test::refusal;

namespace {

using Splitting = test::EngineTest;

TEST_F(Splitting, TwoTabsSideBySideThenStackedThenBackToOne) {
    const auto id = group({n1, n2, m1});

    // Tab 2 is m1; the 800-wide frame is halved, so n1 spans 100..500 and m1 starts at 500.
    engine->split(id, 2);
    desk->runUntilIdle();

    ASSERT_TRUE(only().split);
    EXPECT_EQ(only().split->left, n1);
    EXPECT_EQ(only().split->right, m1);
    EXPECT_EQ(frame(n1), Rect(100, 100, 400, 600));
    EXPECT_EQ(frame(m1), Rect(500, 100, 400, 600));
    // The bar spans the whole split, not just one pane.
    EXPECT_EQ(barOf(id)->places.back().width, 800);
    EXPECT_EQ(logged("나란히 보기: 오른쪽 칸 2 ‹Inbox›"), 1);
    EXPECT_TRUE(stateFile()->groups[0].split);

    engine->setSplitOption(id, core::SplitOption::rows(true));
    desk->runUntilIdle();
    // Rows halve the height instead: 600 gives two 300-high panes, with m1 at y = 100+300 = 400.
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 300));
    EXPECT_EQ(frame(m1), Rect(100, 400, 800, 300));
    EXPECT_EQ(engine->barWidth(only(), frame(n1)), 800);
    EXPECT_EQ(logged("나란히 보기 rows(true)"), 1);

    engine->setSplitOption(id, core::SplitOption::rows(false));
    desk->runUntilIdle();
    // rows(false) resets rows to nullopt, which lays the panes out side by side again.
    EXPECT_EQ(only().split->rows, std::nullopt);
    EXPECT_EQ(frame(m1), Rect(500, 100, 400, 600));

    engine->toggleSplit(id);
    desk->runUntilIdle();
    EXPECT_FALSE(only().split);
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
    EXPECT_EQ(logged("나란히 보기 끔"), 1);
}

TEST_F(Splitting, SwapExchangesThePanesAndMirrorsTheDivider) {
    const auto id = group({n1, m1});
    engine->split(id, 1);
    // Swap puts m1 on the left and makes it the shown tab (index 1), with no ratio set.
    engine->setSplitOption(id, core::SplitOption::swap());
    desk->runUntilIdle();
    EXPECT_EQ(only().active, 1);
    EXPECT_EQ(only().split->left, m1);
    EXPECT_EQ(only().split->right, n1);
    EXPECT_EQ(only().split->ratio, std::nullopt);
    EXPECT_EQ(frame(m1), Rect(100, 100, 400, 600));
    EXPECT_EQ(frame(n1), Rect(500, 100, 400, 600));

    // A ratio of 0.3 is mirrored to 1-0.3 = 0.7, and the shown tab flips back to 0.
    engine->groups[0].split->ratio = 0.3;
    engine->setSplitOption(id, core::SplitOption::swap());
    EXPECT_DOUBLE_EQ(*only().split->ratio, 0.7);
    EXPECT_EQ(only().active, 0);

    // Center clears the ratio.
    engine->setSplitOption(id, core::SplitOption::center());
    desk->runUntilIdle();
    EXPECT_EQ(only().split->ratio, std::nullopt);
    EXPECT_EQ(logged("나란히 보기 swap"), 2);
    EXPECT_EQ(logged("나란히 보기 center"), 1);
}

TEST_F(Splitting, SplittingALiveSplitWithAThirdTabKeepsItsSizeAndDivider) {
    const auto id = group({n1, n2, m1});
    engine->split(id, 1);
    // Replacing the right pane of a live split keeps its ratio and its 800x600 size.
    engine->groups[0].split->ratio = 0.25;
    engine->split(id, 2);
    desk->runUntilIdle();
    EXPECT_EQ(only().split->right, m1);
    EXPECT_EQ(only().split->ratio, 0.25);
    EXPECT_EQ(only().split->size, (Size{800, 600}));
    EXPECT_EQ(frame(n1), Rect(100, 100, 300, 600));
    EXPECT_EQ(frame(m1), Rect(400, 100, 500, 600));
}

TEST_F(Splitting, RefusalsSayWhyAndLeaveTheGroupAlone) {
    const auto id = group({n1, n2, m1});
    // An unknown group and an out-of-range tab give the same message.
    EXPECT_EQ(refusal([&] { engine->split(core::Uuid::random(), 1); }), "없는 탭");
    EXPECT_EQ(refusal([&] { engine->split(id, 3); }), "없는 탭");
    // Tab 0 is already the shown, left pane, so it cannot be split with.
    EXPECT_EQ(refusal([&] { engine->split(id, 0); }), "보이는 탭은 이미 왼쪽 칸");
    engine->groups[0].tabs[1].rest = core::Rest::minimized;
    EXPECT_EQ(refusal([&] { engine->split(id, 1); }), "쉬는 탭은 나란히 둘 수 없음");
    engine->stall(mail);
    // Each refusal above left the group unsplit and n1 unmoved.
    EXPECT_EQ(refusal([&] { engine->split(id, 2); }), "앱이 답하지 않아 나누지 않음");
    EXPECT_FALSE(only().split);
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
}

TEST_F(Splitting, PanesThatCannotBothFitAreNotSplit) {
    const auto id = group({n1, m1});
    // With minimum widths of 900 and 500 the split is refused, logged, and kept out of the saved
    // state.
    engine->groups[0].tabs[0].minSize = Size{900, 200};
    engine->groups[0].tabs[1].minSize = Size{500, 200};

    EXPECT_EQ(refusal([&] { engine->split(id, 1); }), "두 창이 나란히 들어갈 자리가 없어 나누지 않음");
    EXPECT_FALSE(only().split);
    EXPECT_EQ(logged("나란히 보기 풀림"), 1);
    EXPECT_FALSE(stateFile()->groups[0].split);

    // The shortcut logs the refusal instead of throwing it.
    engine->toggleSplit(id);
    EXPECT_EQ(logged("나란히 보기 못 함: 두 창이 나란히 들어갈 자리가 없어 나누지 않음"), 1);
}

TEST_F(Splitting, TheShortcutDoesNothingWithoutASecondAwakeTab) {
    const auto id = group({n1, m1});
    // The only other tab is hidden, so toggleSplit finds no second awake tab and returns without
    // logging a line.
    engine->groups[0].tabs[1].rest = core::Rest::hidden;
    const auto lines = engine->events.size();
    engine->toggleSplit(id);
    EXPECT_FALSE(only().split);
    EXPECT_EQ(engine->events.size(), lines);
}

TEST_F(Splitting, APaneThatStopsNearItsSizeBecomesTheSplitsBound) {
    // Drafts cannot shrink below 430 wide, so its half of 400 ends at 430. The split takes 400+430
    // = 830 as its size and the bar widens with it.
    const auto drafts =
        desk->addWindow(mail, {.frame = {300, 200, 700, 500}, .title = "Drafts", .minSize = Size{430, 200}});
    const auto id = group({n1, drafts});

    engine->split(id, 1);
    desk->runUntilIdle();

    ASSERT_TRUE(only().split);
    EXPECT_EQ(logged("칸의 창이 400x600 · 430x600 에서 멈춤: 그 크기를 경계로 받음"), 1);
    EXPECT_EQ(only().split->size, (Size{830, 600}));
    EXPECT_EQ(frame(n1), Rect(100, 100, 400, 600));
    EXPECT_EQ(frame(drafts), Rect(500, 100, 430, 600));
    EXPECT_EQ(barOf(id)->places.back().width, 830);
}

TEST_F(Splitting, APairHiddenWhileShownComesBackAsAPairWhenItsApplicationsReturn) {
    const auto id = group({n1, m1, n2});
    engine->split(id, 1);
    desk->runUntilIdle();

    // With the pair shown, hiding notes makes the awake partner m1 the shown tab. Hiding mail as
    // well records the pair.
    desk->hide(notes);
    desk->runUntilIdle();
    EXPECT_EQ(only().active, 1); // the awake partner shows
    desk->hide(mail);
    desk->runUntilIdle();
    EXPECT_TRUE(engine->pairWasShown.count(id));

    desk->unhide(notes);
    desk->runUntilIdle();
    EXPECT_TRUE(engine->pairWasShown.count(id)); // the right pane still rests
    // Only once both applications are back is the pair restored, with tab 0 shown and both halves
    // at their places.
    desk->unhide(mail);
    desk->runUntilIdle();
    EXPECT_EQ(only().active, 0);
    EXPECT_FALSE(engine->pairWasShown.count(id));
    EXPECT_EQ(frame(n1), Rect(100, 100, 400, 600));
    EXPECT_EQ(frame(m1), Rect(500, 100, 400, 600));
}

} // namespace
