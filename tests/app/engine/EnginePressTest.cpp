/*
 * Drives a simulated desk through mouse presses on grouped windows and checks how the engine
 * tracks them. A press on the shown window's title bar makes a press with a strip, and the first
 * movement turns it into a drag of the whole group. During the drag the hidden tabs are parked at
 * half size behind the shown window and the bar follows it. The mouse-up ends the press and
 * settles the layout. Virtual time is advanced after each event so the engine's press timer can
 * tick.
 */
#include "app/engine/DragFixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Point;
using corvane::Rect;

namespace {

using Pressing = test::DragTest;

// Drags the pointer from `from` to `to` in steps of 10 points, 3 ms apart.
void dragBy(test::DragTest& t, Point from, Point to) {
    // Ten steps of integer interpolation; at i == steps the full delta is added, so the last move
    // lands exactly on `to`, e.g. (310,115) to (410,215) moves 10 points per step.
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        t.desk->mouseDrag({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        t.desk->advance(3ms);
    }
}

TEST_F(Pressing, ADraggedShownWindowCarriesItsStripAndItsParkedHiddenTabs) {
    const auto id = group({n1, n2, m1});
    desk->advance(1s);

    // y = 110 lies in the title-bar band; the next test shows 139 still counts and 140 does not.
    desk->mouseDown({300, 110});
    desk->advance(3ms);
    ASSERT_TRUE(engine->press);
    EXPECT_TRUE(engine->press->strip);
    // A press alone starts no drag: the drag line is logged only once the pointer moves.
    EXPECT_EQ(logged("끌기 시작"), 0);

    desk->mouseDrag({310, 115});
    desk->advance(3ms);
    EXPECT_EQ(logged("끌기 시작"), 1);
    EXPECT_EQ(engine->dragging, id);
    desk->runUntilIdle();
    // Parked at half size, centred behind the shown window.
    EXPECT_EQ(frame(n2), Rect(310, 255, 400, 300));
    // n1 has moved from (100,100) by (10,5) to (110,105); half of 800x600 is 400x300, centred at
    // 110+200 = 310 and 105+150 = 255.
    EXPECT_EQ(frame(m1), Rect(310, 255, 400, 300));

    dragBy(*this, {310, 115}, {410, 215});
    desk->runUntilIdle();
    // After another (100,100) the shown window is at (210,205), and the parked tab follows to
    // 210+200 = 410 and 205+150 = 355.
    EXPECT_EQ(frame(n1).origin, (Point{210, 205}));
    EXPECT_EQ(frame(m1), Rect(410, 355, 400, 300));
    const auto bar = movingBar(id);
    ASSERT_FALSE(bar->moves.empty());
    EXPECT_EQ(bar->moves.back().x, 210);
    EXPECT_EQ(bar->moves.back().y, 205);
    EXPECT_EQ(logged("끌기 시작"), 1);
    EXPECT_TRUE(engine->settleWork.empty()); // a tracked press settles only when it ends

    desk->mouseUp({410, 215});
    // The mouse-up ends press, timer and drag, and the settle gives hidden tabs the full size at
    // the new anchor.
    desk->advance(100ms);
    EXPECT_FALSE(engine->press);
    EXPECT_FALSE(engine->pressTimer);
    EXPECT_FALSE(engine->dragging);
    EXPECT_EQ(only().anchor, (Point{210, 205}));
    EXPECT_EQ(frame(m1), Rect(210, 205, 800, 600));
    EXPECT_EQ(logged("맞춤: 자리 210,205 크기 800x600 (끌기 끝)"), 1);
    // The saved state carries the anchor the drag left behind.
    EXPECT_EQ(stateFile()->groups[0].anchor, (Point{210, 205}));
}

TEST_F(Pressing, OnlyATitleBarPressParksTheHiddenTabs) {
    group({n1, m1});
    desk->advance(1s);
    // Row 139 still starts a strip press; one point lower, at 140, the press is tracked without a
    // strip.
    desk->mouseDown({300, 139});
    desk->runUntilIdle();
    ASSERT_TRUE(engine->press);
    EXPECT_TRUE(engine->press->strip);
    desk->mouseUp({300, 139});
    desk->runUntilIdle();
    desk->mouseDown({300, 140});
    desk->runUntilIdle();
    ASSERT_TRUE(engine->press);
    EXPECT_FALSE(engine->press->strip);
    desk->mouseUp({300, 140});
    desk->advance(50ms);
    // Plain clicks: nothing moved, so no drag and no settle.
    EXPECT_EQ(logged("끌기 시작"), 0);
    EXPECT_FALSE(engine->dragging);
    EXPECT_TRUE(engine->settleWork.empty());
}

TEST_F(Pressing, PressesOutsideAShownAwakeWindowAreNotTracked) {
    const auto id = group({n1, m1});
    desk->advance(1s);
    desk->mouseDown({1200, 800}); // the desktop
    desk->mouseUp({1200, 800});
    desk->runUntilIdle();
    EXPECT_FALSE(engine->press);
    const auto panel = barOf(id)->panelFrame();
    // A press on the group's own bar panel is not tracked either.
    desk->mouseDown({panel.midX(), panel.midY()});
    desk->runUntilIdle();
    EXPECT_FALSE(engine->press);
    desk->mouseUp({panel.midX(), panel.midY()});
    desk->runUntilIdle();
}

TEST_F(Pressing, AStillPressIdlesAtThirtyMillisecondsAndWakesOnMovement) {
    group({n1, m1});
    desk->advance(1s);
    desk->mouseDown({300, 110});
    // After 600 ms without movement the press has gone slow.
    desk->advance(600ms);
    ASSERT_TRUE(engine->press);
    EXPECT_TRUE(engine->press->slow);
    desk->mouseDrag({320, 110});
    // One 30 ms slow interval is enough to see the movement, leave slow mode and start the drag.
    desk->advance(30ms);
    ASSERT_TRUE(engine->press);
    EXPECT_FALSE(engine->press->slow);
    EXPECT_EQ(logged("끌기 시작"), 1);
    desk->mouseUp({320, 110});
    desk->advance(100ms);
    EXPECT_FALSE(engine->dragging);
}

TEST_F(Pressing, AMouseUpThatNeverArrivesEndsThePressAtTheNextTick) {
    group({n1, m1});
    desk->advance(1s);
    // pressBegan is called directly while the desk button is up, so the next tick finds no button
    // and ends both press and timer.
    engine->pressBegan({300, 110}); // the button is not down on the desktop
    ASSERT_TRUE(engine->press);
    desk->advance(3ms);
    EXPECT_FALSE(engine->press);
    EXPECT_FALSE(engine->pressTimer);
}

TEST_F(Pressing, AParkAskedForWhileABatchRunsWaitsForIt) {
    const auto id = group({n1, n2, m1});
    desk->advance(1s);
    // A hand-made press makes followHidden run as it would mid-press, leaving followBusy set.
    engine->press = app::Engine::Press{id, n1};
    engine->followHidden(id, Rect(150, 150, 800, 600));
    ASSERT_TRUE(engine->followBusy);

    // While a follow batch is busy, the park is recorded in parkWant instead of run.
    engine->parkHidden(only(), Rect(150, 150, 800, 600));

    ASSERT_TRUE(engine->parkWant);
    desk->runUntilIdle();
    EXPECT_FALSE(engine->parkWant);
    EXPECT_FALSE(engine->followBusy);
    // It parks behind where the shown window stands when it starts.
    EXPECT_EQ(frame(n2), Rect(300, 250, 400, 300));
    // The offset (200,150) is n2's parked origin (300,250) minus n1's origin (100,100).
    EXPECT_EQ(engine->hiddenFollow.at(m1).off, (Point{200, 150}));
    engine->press.reset();
}

TEST_F(Pressing, ADragEndsWithItsGroupWhenTheApplicationQuits) {
    const auto id = group({n1, m1});
    desk->advance(1s);
    desk->mouseDown({300, 110});
    dragBy(*this, {300, 110}, {350, 130});
    ASSERT_EQ(engine->dragging, id);

    // Quitting mail leaves one tab, so the group ends, and the press and drag end with it.
    desk->quit(mail);
    desk->runUntilIdle();

    EXPECT_TRUE(engine->groups.empty());
    EXPECT_FALSE(engine->press);
    EXPECT_FALSE(engine->pressTimer);
    EXPECT_FALSE(engine->dragging);
    // A late mouse-up finds no press or drag to end.
    desk->mouseUp({350, 130});
    desk->advance(1s);
    EXPECT_FALSE(engine->dragging);
}

TEST_F(Pressing, APressedWindowThatClosesEndsThePressAndItsDragSettlesWithTheButton) {
    const auto id = group({n1, n2, m1});
    desk->advance(1s);
    desk->mouseDown({300, 110});
    dragBy(*this, {300, 110}, {350, 130});
    // The pressed window goes; the group keeps n2 and m1, and the drag still waits for the button.
    desk->destroyWindow(n1);
    desk->runUntilIdle();
    EXPECT_FALSE(engine->press);
    EXPECT_FALSE(engine->pressTimer);
    desk->mouseUp({350, 130});
    desk->advance(200ms);
    EXPECT_FALSE(engine->dragging);
    EXPECT_EQ(only().count(), 2);
    (void)id;
}

} // namespace
