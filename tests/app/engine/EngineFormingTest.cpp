/*
 * Checks forming groups, attaching and detaching tabs, and what happens when a window cannot be
 * put back. That covers refusals, clamping of the requested active index, given sizes and splits,
 * and the room kept near a screen corner. It also checks when bars are freed, leftovers for
 * windows that cannot be found, and the state file the watchdog reads. Table-driven tests call
 * TearDown and then SetUp for each case, so every case starts from a fresh fixture.
 */
#include "app/engine/EngineFixture.h"

#include "ax/Restore.h"
#include "core/common/CorvaneError.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>
#include <functional>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;

namespace {

using Forming = test::EngineTest;

// Returns the order's size when the window is absent.
std::size_t orderIndex(const std::vector<std::uint32_t>& order, std::uint32_t window) {
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), window) - order.begin());
}

TEST_F(Forming, TwoApplicationsWindowsShareOneFrameWithTheBarRightBehindTheShownOne) {
    const auto id = group({n1, m1}, 1);

    ASSERT_EQ(engine->groups.size(), 1u);
    EXPECT_EQ(only().active, 1);
    // The anchor and the shared frame come from the first tab's window, not from the shown one.
    EXPECT_EQ(only().anchor, (Point{100, 100}));
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
    EXPECT_EQ(frame(m1), Rect(100, 100, 800, 600));
    EXPECT_EQ(frontmostOf({n1, m1}), m1);
    const auto bar = barOf(id);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->panelVisible());
    EXPECT_TRUE(bar->skirtVisible());
    EXPECT_EQ(bar->places.back().x, 100);
    EXPECT_EQ(bar->places.back().y, 100);
    EXPECT_EQ(bar->places.back().width, 800);
    const auto order = desk->windowOrder();
    // The panel sits directly behind the shown window, and the skirt directly behind the panel.
    EXPECT_EQ(orderIndex(order, bar->panel), orderIndex(order, m1) + 1);
    EXPECT_EQ(orderIndex(order, bar->skirt), orderIndex(order, bar->panel) + 1);
    EXPECT_EQ(logged("묶음 " + id.toString().substr(0, 8) + " 2탭"), 1);

    const auto state = stateFile();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->zarnPID, 100);
    ASSERT_EQ(state->groups.size(), 1u);
    // Each tab keeps the frame it had before grouping, so it can be put back later.
    EXPECT_EQ(state->groups[0].tabs[0].original, Rect(100, 100, 800, 600));
    EXPECT_EQ(state->groups[0].tabs[1].original, Rect(300, 200, 700, 500));
}

TEST_F(Forming, RefusalsNameTheWindowAndChangeNothing) {
    struct Case {
        std::string name;
        std::function<void(Forming&)> setUp;
        std::function<std::vector<std::uint32_t>(Forming&)> windows;
        std::function<std::string(Forming&)> text;
    };
    const std::vector<Case> cases{
        {"same twice", [](auto&) {},
         [](auto& f) {
             return std::vector{f.n1, f.n1};
         },
         [](auto&) { return "서로 다른 창 번호 둘 이상"; }},
        {"one window", [](auto&) {}, [](auto& f) { return std::vector{f.n1}; },
         [](auto&) { return "서로 다른 창 번호 둘 이상"; }},
        {"already grouped",
         [](auto& f) {
             f.group({f.n1, f.m1});
         },
         [](auto& f) {
             return std::vector{f.n2, f.m1};
         },
         [](auto& f) { return std::to_string(f.m1) + " 는 이미 묶음 안"; }},
        {"leftover",
         [](auto& f) {
             f.engine->leftovers.emplace_back(
                 core::Uuid::random(), std::vector{core::Tab(notes, f.n2, "com.example.notes", "", {})}, 0,
                 Point{});
         },
         [](auto& f) {
             return std::vector{f.n2, f.m1};
         },
         [](auto& f) { return std::to_string(f.n2) + " 는 아직 묶기 전 크기로 못 돌린 창"; }},
        {"no such window", [](auto&) {},
         [](auto& f) {
             return std::vector<std::uint32_t>{f.n1, 9999};
         },
         [](auto&) { return "9999 창 없음"; }},
        {"minimised", [](auto& f) { f.desk->minimize(f.m1); },
         [](auto& f) {
             return std::vector{f.n1, f.m1};
         },
         [](auto& f) { return std::to_string(f.m1) + " 창 없음"; }},
        {"stalled", [](auto& f) { f.engine->stalled.insert(mail); },
         [](auto& f) {
             return std::vector{f.n1, f.m1};
         },
         [](auto& f) { return std::to_string(f.m1) + " 앱이 답하지 않음"; }},
        {"full screen",
         [](auto& f) {
             f.desk->enterFullScreen(f.m1);
             // The full-screen transition takes simulated time; 100 ms lets it finish before the
             // group is asked for.
             f.desk->advance(100ms);
         },
         [](auto& f) {
             return std::vector{f.m1, f.n1};
         },
         [](auto& f) { return std::to_string(f.m1) + " 는 전체 화면"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt for each case, and the framework's own TearDown at the end cleans
        // up the last one.
        TearDown();
        SetUp();
        c.setUp(*this);
        desk->runUntilIdle();
        const auto before = engine->groups;
        try {
            engine->createGroup(c.windows(*this), 0, std::nullopt, std::nullopt, {});
            ADD_FAILURE() << "not refused";
        } catch (const core::CorvaneError& error) {
            EXPECT_EQ(error.description(), c.text(*this));
        }
        // A refused request must leave the group list exactly as it was.
        EXPECT_EQ(engine->groups, before);
    }
}

TEST_F(Forming, ActiveIsClampedAndGivenSizesFollowTheActiveTab) {
    struct Case {
        int active;
        std::optional<std::vector<Size>> sizes;
        int wantActive;
        Size wantSize;
    };
    const std::vector<Case> cases{
        {-3, std::nullopt, 0, {800, 600}},
        {9, std::nullopt, 1, {800, 600}},
        {1, std::vector<Size>{{500, 400}, {600, 450}}, 1, {600, 450}},
        {1, std::vector<Size>{{500, 400}}, 1, {800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        TearDown();
        SetUp();
        engine->createGroup({n1, m1}, c.active, c.sizes, std::nullopt, {});
        EXPECT_EQ(only().active, c.wantActive);
        for (const auto& tab : only().tabs) {
            EXPECT_EQ(tab.size, c.wantSize);
        }
    }
}

TEST_F(Forming, AGivenSplitPairsTheActiveTabAndOneOutOfRangeIsDropped) {
    // Index 5 lies outside a two-tab group, so the split is dropped.
    engine->createGroup({n1, m1}, 0, std::nullopt, core::SavedSplit(std::nullopt, 5, {1200, 600}), {});
    EXPECT_FALSE(only().split);
    TearDown();
    SetUp();
    engine->createGroup({n1, m1}, 0, std::nullopt, core::SavedSplit(std::nullopt, 1, {1200, 600}), {});
    ASSERT_TRUE(only().split);
    // The active tab goes on the left and the given index on the right.
    EXPECT_EQ(only().split->left, n1);
    EXPECT_EQ(only().split->right, m1);
}

TEST_F(Forming, RoomIsAtLeastTheSmallestGroupNearTheScreensCorner) {
    // This window runs off the bottom-right corner of the 1440 x 900 display.
    const auto corner = desk->addWindow(mail, {.frame = {1400, 860, 300, 200}});
    desk->runUntilIdle();
    group({corner, n1});
    ASSERT_TRUE(only().room);
    EXPECT_GE(only().room->width, 200);
    EXPECT_GE(only().room->height, 150);
}

TEST_F(Forming, AttachAddsTheWindowsAsShownTabsAtTheGroupsSize) {
    const auto id = group({n1, m1});
    // An unknown group id and an empty window list are both refused.
    EXPECT_THROW(engine->attach({n2}, core::Uuid::random(), {}), core::CorvaneError);
    EXPECT_THROW(engine->attach({}, id, {}), core::CorvaneError);

    engine->attach({n2}, id, {{n2, {10, 20}}});
    desk->runUntilIdle();

    ASSERT_EQ(only().count(), 3);
    EXPECT_EQ(only().active, 2);
    // The given origin 10,20 replaces n2's own origin, while its 700x500 size is kept as its
    // original frame.
    EXPECT_EQ(only().tabs[2].original, Rect(10, 20, 700, 500));
    EXPECT_EQ(frame(n2), Rect(100, 100, 800, 600));
    // The attached window becomes the active tab and moves in front.
    EXPECT_EQ(frontmostOf({n1, n2, m1}), n2);
}

TEST_F(Forming, DetachingTheShownTabOfTwoReleasesBothWindowsAndTheBar) {
    const auto id = group({m1, n1}, 1);
    // m1 is tab 0, so the group's frame is m1's 300,200 700x500, and n1 is resized to it.
    EXPECT_EQ(frame(n1), Rect(300, 200, 700, 500));
    const auto bar = barOf(id);
    changes = 0;

    engine->detach(id, 1, Point{400, 250});

    EXPECT_TRUE(engine->groups.empty());
    // The detached window goes to the drop point at its own 800x600 size. The last tab, m1, is
    // released at its original frame.
    EXPECT_EQ(frame(n1), Rect(400, 250, 800, 600));
    EXPECT_EQ(frame(m1), Rect(300, 200, 700, 500));
    EXPECT_EQ(frontmostOf({n1, m1}), n1);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(bar->panelVisible());
    EXPECT_FALSE(bar->skirtVisible());
    EXPECT_TRUE(engine->bars.empty());
    EXPECT_EQ(logged("떼기: 탭 1"), 1);
    EXPECT_EQ(logged("탭이 하나 남아 묶음 풂"), 1);
    EXPECT_TRUE(stateFile()->groups.empty());
}

TEST_F(Forming, AnEndedGroupsBarLivesUntilTheMainQueueTurns) {
    const auto id = group({m1, n1});
    const std::weak_ptr<test::RecordingBar> weak = barOf(id);

    // As a strip command would: the group ends inside the bar's own call.
    engine->detach(id, 0, std::nullopt);

    ASSERT_FALSE(weak.expired());
    EXPECT_FALSE(weak.lock()->panelVisible());
    desk->runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(Forming, TheLastTabWithoutACachedHandleIsLookedUpAgainAndPutBack) {
    const auto id = group({m1, n1});
    // Without a cached handle, the engine must look the window up again to restore it.
    engine->windows.erase(n1);

    engine->detach(id, 0, std::nullopt);

    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
    EXPECT_TRUE(engine->leftovers.empty());
}

TEST_F(Forming, TheLastTabThatCannotBeFoundAgainStaysInTheStateFileForTheWatchdog) {
    const auto id = group({m1, n1});
    engine->windows.erase(n1);
    desk->hang(notes);

    engine->detach(id, 0, std::nullopt);

    // The lookup on the hung Notes times out, which marks it stalled. The tab is kept as a
    // leftover and written to the state file.
    EXPECT_TRUE(engine->isStalled(notes));
    ASSERT_EQ(engine->leftovers.size(), 1u);
    const auto state = stateFile();
    ASSERT_TRUE(state);
    ASSERT_EQ(state->groups.size(), 1u);
    EXPECT_EQ(state->groups[0].tabs[0].windowID, n1);
    EXPECT_EQ(state->groups[0].tabs[0].original, Rect(100, 100, 800, 600));

    // The watchdog's pass over that file, once Notes answers again, puts the window back.
    desk->recover(notes);
    std::vector<std::string> lines;
    const auto left = ax::restoreAll(*state, {}, {}, lines);
    EXPECT_TRUE(left.groups.empty());
    // The restore write is applied by the desktop after a short delay.
    desk->advance(10ms);
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
}

TEST_F(Forming, ATabRemovedWithoutAHandleKeepsItsWayBack) {
    group({m1, n1, n2});
    engine->windows.erase(n1);
    // Notes answers, but no longer lists the window as one.
    desk->overrideWindowNumber(n1, std::pair{platform::ax::failure, 0u});

    engine->removeTab(0, 1, Rect(50, 50, 800, 600), "떼기", false);

    EXPECT_EQ(only().count(), 2);
    EXPECT_FALSE(engine->isStalled(notes));
    ASSERT_EQ(engine->leftovers.size(), 1u);
    EXPECT_EQ(engine->leftovers[0].tabs[0].windowID, n1);
    EXPECT_EQ(engine->leftovers[0].tabs[0].original, Rect(100, 100, 800, 600));
    // The state file now holds two groups: the remaining group and the leftover.
    EXPECT_EQ(stateFile()->groups.size(), 2u);
}

TEST_F(Forming, ARefusedDetachShowsTheTabInTheStripAgain) {
    const auto id = group({n1, m1}, 1);
    const auto bar = barOf(id);
    desk->hang(mail);

    try {
        engine->detach(id, 1, std::nullopt);
        ADD_FAILURE() << "not refused";
    } catch (const core::CorvaneError& error) {
        // The hung Mail cannot be put back, so the detach is refused.
        EXPECT_EQ(error.description(), "앱이 답하지 않아 떼지 않음 (묶기 전 크기로 못 돌림)");
    }

    EXPECT_EQ(only().count(), 2);
    // The strip is redrawn with both windows, so the refused tab shows again.
    EXPECT_EQ(bar->updates.back().windows, (std::vector<std::uint32_t>{n1, m1}));
    EXPECT_EQ(logged("앱이 답하지 않아 탭을 빼지 않음(떼기)"), 1);
    EXPECT_EQ(logged("앱 502 이 답하지 않음"), 1);
}

TEST_F(Forming, AVanishedWindowGroupedAgainWhereItLeftGetsItsFirstFrameBack) {
    group({n1, m1});
    EXPECT_EQ(frame(m1), Rect(100, 100, 800, 600));

    // The last argument marks the window as gone. A group of two left with one tab dissolves, and
    // the callback gets the group as it was before, with two tabs.
    engine->removeTab(0, 1, std::nullopt, "창이 사라짐", true);

    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].count(), 2);
    EXPECT_TRUE(engine->groups.empty());
    group({n2, m1});
    // m1 still sits where the group left it, yet grouping it again restores its first original
    // frame, not its current one.
    EXPECT_EQ(only().tabs[1].original, Rect(300, 200, 700, 500));
    EXPECT_EQ(logged("다시 묶인 창 " + std::to_string(m1)), 1);
}

} // namespace
