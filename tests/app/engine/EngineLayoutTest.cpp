/*
 * Tests the engine's layout pass. It sends frames only to windows out of place yet still places
 * the bar each time. It learns minimum sizes from windows that refuse a size and grows the group
 * to them, and lets a shown window that stops short hold the hidden tabs. It spans the bar over
 * both panes of a side-by-side split and limits how often a moved-away shown window is followed.
 * sentAt records frames sent, so clearing it before a call shows whether layout wrote anything.
 */
#include "app/engine/EngineFixture.h"

#include "core/model/SplitGeometry.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;
using corvane::Size;

namespace {

using Layout = test::EngineTest;
using Event = app::WindowWatch::Event;

// A settled group laid out again should send no frame and log no out-of-place line, but add
// exactly one bar placement.
TEST_F(Layout, AGroupInPlaceSetsNothingAndStillPlacesTheBar) {
    const auto id = group({n1, m1});
    desk->advance(1s);
    engine->sentAt.clear();
    const auto bar = barOf(id);
    const auto places = bar->places.size();

    engine->layout(id, false, 0);

    EXPECT_TRUE(engine->sentAt.empty());
    EXPECT_EQ(bar->places.size(), places + 1);
    desk->advance(1s);
    EXPECT_EQ(logged("제자리에 없음"), 0);
}

// big refuses anything under 750x550, so the group is expected to take that size for both windows.
// The minimum is kept on the tab, logged once and written to the state file.
TEST_F(Layout, AWindowThatRefusesASizeTeachesItsMinimumAndTheGroupGrows) {
    const auto big = desk->addWindow(notes, {.frame = {100, 100, 800, 600}, .minSize = Size{750, 550}});
    desk->runUntilIdle();

    group({m1, big});

    ASSERT_TRUE(only().tabs[1].minSize);
    EXPECT_EQ(*only().tabs[1].minSize, (Size{750, 550}));
    EXPECT_EQ(logged("최소 크기 com.example.notes 750x550"), 1);
    EXPECT_EQ(frame(m1), Rect(300, 200, 750, 550));
    EXPECT_EQ(frame(big), Rect(300, 200, 750, 550));
    EXPECT_EQ(stateFile()->groups[0].tabs[1].minSize, (Size{750, 550}));
}

// term resizes only in 7x13 steps, and 494 is the largest multiple of 13 under 500. A 700x500
// request therefore stops at 700x494, and hidden m1 is given that same frame.
TEST_F(Layout, AShownWindowThatStopsSmallerHoldsTheHiddenTabsInside) {
    const auto term = desk->addWindow(notes, {.frame = {100, 100, 700, 494}, .sizeStep = Size{7, 13}});
    desk->runUntilIdle();

    const auto id = group({m1, term}, 1);

    EXPECT_EQ(frame(term), Rect(300, 200, 700, 494));
    EXPECT_EQ(frame(m1), Rect(300, 200, 700, 494));
    EXPECT_EQ(logged("보이는 탭이 700x500 요청에 700x494 로 멈춤: 숨은 탭 1개를 그 안으로"), 1);

    desk->advance(1s);
    engine->sentAt.clear();
    // Once the stopped size is known, a later layout sends nothing and the stop is not logged a
    // second time.
    engine->layout(id, false, 0);
    EXPECT_TRUE(engine->sentAt.empty());
    EXPECT_EQ(logged("로 멈춤"), 1);
}

// In a side-by-side split the bar spans both pane widths, m1 starts where n1 ends, and the bar
// sits behind the pane that is not frontmost. Switching to tab 1 fronts m1 and moves the bar
// behind n1. Setting rows narrows the bar to one window's width.
TEST_F(Layout, ASideBySideSplitsBarSpansBothPanesAndSitsBehindTheRearOne) {
    const auto id =
        engine->createGroup({n1, m1}, 0, std::nullopt, core::SavedSplit(std::nullopt, 1, {1200, 600}), {});
    desk->runUntilIdle();
    ASSERT_TRUE(core::rightPane(only()));
    const auto panes = core::splitSizes(only());
    ASSERT_TRUE(panes);
    const auto bar = barOf(id);

    EXPECT_EQ(bar->places.back().width, panes->left.width + panes->right.width);
    EXPECT_EQ(frame(m1).x(), frame(n1).maxX());
    EXPECT_EQ(bar->behind.back(), frontmostOf({n1, m1}) == n1 ? m1 : n1);

    EXPECT_EQ(engine->switchTab(id, 1, std::nullopt), "오른쪽 칸 탭: 앞으로");
    EXPECT_EQ(frontmostOf({n1, m1}), m1);
    EXPECT_EQ(bar->behind.back(), n1);

    engine->groups[0].split->rows = true;
    engine->syncBar(id);
    EXPECT_EQ(bar->places.back().width, frame(n1).width());
}

// With m1 raised by its app, ending the split and laying out must front n1, the shown tab, and
// give m1 n1's frame.
TEST_F(Layout, EndingASplitRaisesTheShownWindowUnasked) {
    const auto id =
        engine->createGroup({n1, m1}, 0, std::nullopt, core::SavedSplit(std::nullopt, 1, {1200, 600}), {});
    desk->runUntilIdle();
    desk->raiseByApp(m1);

    engine->groups[0].split.reset();
    engine->layout(id, false, 0);

    EXPECT_EQ(frontmostOf({n1, m1}), n1);
    EXPECT_EQ(frame(m1), frame(n1));
}

// After a wake, minimum learning is put off: the group waits in relearn and nothing is logged at
// 3.5s. The minimum is learned and logged by 4.5s, emptying relearn.
TEST_F(Layout, AfterAWakeMinimumsAreLearnedOnlyOnceThePeriodIsOver) {
    engine->handle(Event::plain(Event::Kind::wake));
    EXPECT_EQ(logged("깨어남 · 잠금 풂: 묶음을 다시 맞춤"), 1);
    const auto big = desk->addWindow(notes, {.frame = {100, 100, 800, 600}, .minSize = Size{750, 550}});
    desk->runUntilIdle();

    const auto id = group({m1, big});

    EXPECT_EQ(logged("최소 크기"), 0);
    EXPECT_EQ(engine->relearn, (std::set<core::Uuid>{id}));
    engine->layout(id, false, 0);
    desk->advance(3500ms);
    EXPECT_EQ(logged("최소 크기"), 0);
    desk->advance(1s);
    EXPECT_TRUE(engine->relearn.empty());
    EXPECT_EQ(logged("최소 크기 com.example.notes 750x550"), 1);
}

// The app moves n1 away both before and after every layout. Over four tries half a second apart,
// the out-of-place log is expected only three times, with the group left in recheckLater.
TEST_F(Layout, AShownWindowMovedAwayIsFollowedAtMostThreeTimesInTenSeconds) {
    const auto id = group({n1, m1});
    desk->advance(1s);
    for (int i = 1; i <= 4; ++i) {
        desk->setFrameByApp(n1, Rect(100 + 20 * i, 100, 800, 600));
        engine->layout(id, false, 0);
        // The layout itself puts it back; the application moves it away again at once.
        desk->setFrameByApp(n1, Rect(100 + 20 * i, 100, 800, 600));
        desk->advance(500ms);
    }
    EXPECT_EQ(logged("보이는 탭이 제자리에 없음"), 3);
    EXPECT_EQ(engine->recheckLater, (std::set<core::Uuid>{id}));
}

// Even with no groups, relayoutAll saves once. A group made with per-tab sizes 800x600 and 600x400
// is then evened out so every tab takes the shown tab's 800x600 and m1 lands at 100,100.
TEST_F(Layout, RelayoutAllGivesEveryTabTheShownSize) {
    engine->relayoutAll();
    EXPECT_EQ(saves, 1);
    engine->perTabSize = true;
    engine->createGroup({n1, m1}, 0, std::vector<Size>{{800, 600}, {600, 400}}, std::nullopt, {});
    engine->perTabSize = false;
    engine->relayoutAll();
    for (const auto& tab : only().tabs) {
        EXPECT_EQ(tab.size, (Size{800, 600}));
    }
    EXPECT_EQ(frame(m1), Rect(100, 100, 800, 600));
}

} // namespace
