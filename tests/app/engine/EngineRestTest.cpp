/*
 * Checks how groups react when tabs come to rest: hidden, minimised or full screen. A resting
 * shown tab hands over to the next awake tab. A tab that already rests is not marked again. A
 * group with no awake tab keeps its shown tab but hides its bar. For a split group, the pair is
 * remembered when both panes are minimised but not when they go full screen. The fixture adds a
 * second mail window m2, so two groups can each hold one notes and one mail window.
 */
#include "app/engine/EngineFixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;

namespace {

class Resting : public test::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        m2 = desk->addWindow(mail, {.frame = {400, 250, 700, 500}, .title = "Draft"});
        desk->runUntilIdle();
    }
    std::uint32_t m2 = 0;
};

TEST_F(Resting, HidingAnApplicationShowingTwoGroupsShowsTheNextTabInEach) {
    const auto a = group({n1, m1});
    const auto b = group({n2, m2});

    // Hiding notes rests n1 and n2, the shown tabs of both groups, so each group shows its tab 1.
    desk->hide(notes);
    desk->runUntilIdle();

    for (const auto& id : {a, b}) {
        const auto& g = engine->groups[*engine->groupIndex(id)];
        EXPECT_EQ(g.active, 1);
        EXPECT_EQ(g.tabs[0].rest, core::Rest::hidden);
    }
    EXPECT_EQ(logged("쉼(hidden): ‹Groceries›"), 1);
    EXPECT_EQ(logged("쉼(hidden): ‹Recipes›"), 1);
    // The rest reaches the saved state, here for the second group.
    EXPECT_EQ(stateFile()->groups[1].tabs[0].rest, core::Rest::hidden);

    // Unhiding wakes the tab but does not switch back to it.
    desk->unhide(notes);
    desk->runUntilIdle();
    EXPECT_FALSE(engine->groups[0].tabs[0].rest);
    EXPECT_EQ(engine->groups[0].active, 1); // the shown tab stays what it became
}

TEST_F(Resting, AGroupWithNoAwakeTabKeepsItsShownTabAndHidesItsBar) {
    const auto id = group({n1, m1});
    desk->minimize(m1);
    desk->runUntilIdle();
    desk->minimize(n1);
    desk->runUntilIdle();
    // With both tabs minimised, no awake tab is left to take over, so active stays 0.
    EXPECT_EQ(only().active, 0);
    EXPECT_FALSE(barOf(id)->panelVisible());

    // A tab that already rests is not marked again.
    engine->markResting(core::Rest::hidden, [](const core::Tab&) { return true; });
    EXPECT_EQ(only().tabs[0].rest, core::Rest::minimized);
    EXPECT_EQ(logged("쉼(hidden)"), 0);
}

TEST_F(Resting, HidingTheApplicationOfAHiddenTabOnlySyncsTheBar) {
    const auto id = group({n1, m1});
    const auto before = desk->window(n1).frame;
    // Hiding the application of tab 1, which is not shown, changes neither the shown tab nor n1's
    // frame.
    desk->hide(mail);
    desk->runUntilIdle();
    EXPECT_EQ(only().active, 0);
    EXPECT_EQ(only().tabs[1].rest, core::Rest::hidden);
    EXPECT_EQ(frame(n1), before);
    EXPECT_TRUE(barOf(id)->panelVisible());
}

TEST_F(Resting, MinimisingBothPanesRemembersThePairButFullScreenNever) {
    const auto a = group({n1, m1});
    const auto b = group({n2, m2});
    for (const auto& id : {a, b}) {
        // Splitting each group with tab 1 gives two pairs, n1|m1 and n2|m2.
        engine->split(id, 1);
    }
    desk->runUntilIdle();
    EXPECT_EQ(engine->groups[0].split->left, n1);

    const std::set<std::uint32_t> both{n1, m1};
    // Minimising both panes of a records the pair in pairWasShown; doing the same with full screen
    // for b records nothing.
    engine->markResting(core::Rest::minimized,
                        [&](const core::Tab& t) { return both.count(t.windowID) > 0; });
    EXPECT_TRUE(engine->pairWasShown.count(a));

    const std::set<std::uint32_t> others{n2, m2};
    engine->markResting(core::Rest::fullScreen,
                        [&](const core::Tab& t) { return others.count(t.windowID) > 0; });
    EXPECT_FALSE(engine->pairWasShown.count(b));
    EXPECT_EQ(engine->groups[1].active, 0); // a shown tab in full screen stays the shown tab
}

} // namespace
