/*
 * Drives group moves through moveGroup's began, changed and ended phases and checks what reaches
 * the windows. A move keeps one step in flight. Points arriving while it runs replace the wanted
 * point rather than queue, and setting busy by hand holds that step so want can be read. Each
 * delta is measured from the drag's start, rounded to whole points and kept below the usable top.
 * Moves are refused for a resting or stalled shown tab or while another group moves, and ending
 * the group or losing a window mid-move must clear groupMove and dragging.
 */
#include "app/engine/DragFixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using core::DragPhase;
using corvane::Point;
using corvane::Rect;

namespace {

using GroupMove = test::DragTest;

// The 10ms answers keep the first step (anchor 100,100 plus 10,10 gives 110,110) busy while five
// more points arrive. Only the ended delta 100,50 survives, giving 200,150. That delta counts from
// the drag's start, not added to the earlier ones.
TEST_F(GroupMove, AGroupDraggedByItsStripFollowsOnlyTheNewestPointAndSettlesWhereItStops) {
    const auto id = group({n1, m1});
    desk->advance(1s);
    desk->answerSlowly(notes, 10ms);

    engine->moveGroup(id, DragPhase::began, {0, 0});
    EXPECT_EQ(engine->dragging, id);
    engine->moveGroup(id, DragPhase::changed, {10, 10});
    for (int i = 2; i <= 6; ++i) {
        engine->moveGroup(id, DragPhase::changed, {10.0 * i, 10.0 * i});
    }
    engine->moveGroup(id, DragPhase::ended, {100, 50});
    desk->advance(1s);

    // The first step, then only the last of the points that came while it ran.
    EXPECT_EQ(panelMoves(), (std::vector<Point>{{110, 110}, {200, 150}}));
    EXPECT_FALSE(engine->groupMove);
    EXPECT_FALSE(engine->dragging);
    EXPECT_EQ(only().anchor, (Point{200, 150}));
    EXPECT_EQ(frame(m1), Rect(200, 150, 800, 600));
    EXPECT_EQ(barOf(id)->places.back().x, 200);
}

TEST_F(GroupMove, WholePointsAndTheTopOfTheScreen) {
    struct Case {
        std::string name;
        Point delta;
        Point want;
    };
    // From anchor 100,100 halves round upward: 101.4 gives 101, 101.5 gives 102, 98.5 gives 99.
    // The last case would put y at -400 and is held at 55.
    const std::vector<Case> cases{
        {"1.4 right", {1.4, 0}, {101, 100}},
        {"1.5 right", {1.5, 0}, {102, 100}},
        {"1.5 left", {-1.5, 0}, {99, 100}},
        {"above the usable top", {-50, -500}, {50, 55}},
    };
    const auto id = group({n1, m1});
    desk->advance(1s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine->moveGroup(id, DragPhase::began, {0, 0});
        engine->groupMove->busy = true; // hold the step to read the point it would apply
        engine->moveGroup(id, DragPhase::changed, c.delta);
        EXPECT_EQ(engine->groupMove->want, c.want);
        // Both are cleared and the queue drained so each case begins a fresh move from the same
        // anchor.
        engine->groupMove.reset();
        engine->dragging.reset();
        desk->runUntilIdle();
    }
}

// On a display at negative x, -1000 + 1.5 = -998.5 gives -998 and -1001.5 gives -1001. Halves
// still round upward, not away from zero as std::round would.
TEST_F(GroupMove, ADisplayLeftOfTheMainOneMovesByTheSameWholePoints) {
    desk->addDisplay({.frame = {-1440, 0, 1440, 900}});
    const auto left1 = desk->addWindow(notes, {.frame = {-1000, 100, 800, 600}, .title = "Left"});
    const auto left2 = desk->addWindow(mail, {.frame = {-900, 150, 700, 500}, .title = "Lefter"});
    desk->runUntilIdle();
    const auto id = group({left1, left2});
    desk->advance(1s);
    engine->moveGroup(id, DragPhase::began, {0, 0});
    engine->groupMove->busy = true;
    engine->moveGroup(id, DragPhase::changed, {1.5, 0});
    EXPECT_EQ(engine->groupMove->want, (Point{-998, 100}));
    engine->moveGroup(id, DragPhase::changed, {-1.5, 0});
    EXPECT_EQ(engine->groupMove->want, (Point{-1001, 100}));
    engine->groupMove.reset();
    engine->dragging.reset();
}

// Each refusal is checked in turn. A minimized shown tab blocks began. A stalled notes app blocks
// both began and changed, so n1 stays at 100,100. With b already moving, a's began leaves
// groupMove on b.
TEST_F(GroupMove, NothingMovesForARestingOrStalledShownTabOrWhileAnotherGroupMoves) {
    const auto a = group({n1, m1});
    const auto m2 = desk->addWindow(mail, {.frame = {400, 250, 700, 500}, .title = "Draft"});
    const auto b = group({n2, m2});
    desk->advance(1s);

    engine->groups[0].tabs[0].rest = core::Rest::minimized;
    engine->moveGroup(a, DragPhase::began, {0, 0});
    EXPECT_FALSE(engine->groupMove);
    engine->groups[0].tabs[0].rest.reset();
    engine->stall(notes);
    engine->moveGroup(a, DragPhase::began, {0, 0});
    engine->moveGroup(a, DragPhase::changed, {20, 20});
    EXPECT_FALSE(engine->groupMove);
    desk->runUntilIdle();
    EXPECT_EQ(frame(n1).origin, (Point{100, 100}));

    // Clearing the stall by hand so only the other-group rule is left to refuse a's move.
    engine->stalled.erase(notes);
    engine->moveGroup(b, DragPhase::began, {0, 0});
    engine->moveGroup(a, DragPhase::began, {0, 0});
    ASSERT_TRUE(engine->groupMove);
    EXPECT_EQ(engine->groupMove->id, b);
}

// Quitting mail leaves the test expecting no groups at all. Move and drag state must clear without
// any ended phase arriving, or a new group's began would be refused.
TEST_F(GroupMove, AGroupThatEndsMidMoveLeavesNothingMoving) {
    const auto id = group({n1, m1});
    desk->advance(1s);
    engine->moveGroup(id, DragPhase::began, {0, 0});
    engine->moveGroup(id, DragPhase::changed, {30, 30});

    desk->quit(mail);
    desk->runUntilIdle();

    EXPECT_TRUE(engine->groups.empty());
    EXPECT_FALSE(engine->groupMove);
    EXPECT_FALSE(engine->dragging);
    // The strip that would have said "ended" is gone; another group can move at once.
    const auto n3 = desk->addWindow(notes, {.frame = {400, 250, 700, 500}, .title = "Third"});
    desk->runUntilIdle();
    const auto other = group({n2, n3});
    engine->moveGroup(other, DragPhase::began, {0, 0});
    EXPECT_TRUE(engine->groupMove);
}

// n1 is unwatched before it is destroyed, so no destroy event reaches the engine. The pending step
// must then leave the panel unmoved, and the late ended phase must still clear both move and drag.
TEST_F(GroupMove, AWindowThatVanishesMidMoveLeavesTheBarWhereItIs) {
    const auto id = group({n1, n2, m1});
    desk->advance(1s);
    engine->moveGroup(id, DragPhase::began, {0, 0});
    engine->moveGroup(id, DragPhase::changed, {30, 30});
    engine->watch->unwatchWindow(desk->windowElement(n1), notes);
    desk->destroyWindow(n1);
    desk->runUntilIdle();
    EXPECT_TRUE(panelMoves().empty());
    engine->moveGroup(id, DragPhase::ended, {30, 30});
    desk->advance(1s);
    EXPECT_FALSE(engine->groupMove);
    EXPECT_FALSE(engine->dragging);
}

} // namespace
