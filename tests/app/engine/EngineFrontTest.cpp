/*
 * Checks how the engine reacts when an application, not the engine, brings one of a group's
 * windows to the front. A hidden tab fronted from outside becomes the shown tab. A fronting that
 * comes right after a switch is treated once as that switch's echo. The check waits out a drag,
 * and a full-screen shown tab keeps the group untouched. Each test groups fixture windows, runs
 * the simulated desktop's clock, then reads the group, the log, the saved state and the window
 * order.
 */
#include "app/engine/EngineFixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;

namespace {

using Front = test::EngineTest;

// With n1 fronted by its app, the group should show tab 0, save, and keep m1's frame. The bar's
// panel should sit directly after n1 in windowOrder, so the strip follows the newly shown window.
TEST_F(Front, AnApplicationBringingForwardAHiddenTabMakesItTheShownTab) {
    const auto id = group({n1, m1}, 1);
    desk->advance(1s);
    const auto before = saves;

    desk->setRaiseOnActivate(notes, n1);
    desk->activate(notes);
    desk->advance(1s);

    EXPECT_EQ(only().active, 0);
    EXPECT_EQ(logged("밖에서 앞으로 온 탭 0 ‹Groceries›"), 1);
    EXPECT_GT(saves, before);
    EXPECT_EQ(stateFile()->groups[0].active, 0);
    EXPECT_EQ(frame(m1), Rect(100, 100, 800, 600));
    const auto order = desk->windowOrder();
    const auto bar = barOf(id);
    EXPECT_EQ(std::find(order.begin(), order.end(), bar->panel) - order.begin(),
              std::find(order.begin(), order.end(), n1) - order.begin() + 1);
}

// The first app raise of tab 0, within 400ms after the switch's own watch, is answered by raising
// tab 2 again. The second identical raise is taken at face value, so the echo rule fires only
// once.
TEST_F(Front, TheSwitchedApplicationFrontingItsOtherTabIsTheSwitchsEchoOnce) {
    const auto id = group({n1, m1, n2}, 1);
    desk->advance(1s);
    engine->switchTab(id, 2, std::nullopt);
    desk->advance(500ms); // past the switch's own watch

    desk->raiseByApp(n1);
    desk->advance(400ms);
    EXPECT_EQ(logged("전환 직후 같은 앱이 탭 0 창을 앞으로 올림(앱 활성화): 고른 탭 2 을 다시 올림"), 1);
    EXPECT_EQ(only().active, 2);
    EXPECT_EQ(frontmostOf({n1, n2, m1}), n2);

    desk->raiseByApp(n1);
    desk->advance(400ms);
    EXPECT_EQ(logged("밖에서 앞으로 온 탭 0 ‹Groceries›"), 1);
    EXPECT_EQ(only().active, 0);
}

// While dragging is set, the front check stays pending in frontWork even a full second later.
// Clearing the drag lets it run within 200ms.
TEST_F(Front, ChecksWaitForTheEchoPeriodAndForADragToEnd) {
    const auto id = group({n1, m1}, 1);
    desk->advance(1s);
    engine->dragging = id;
    desk->raiseByApp(n1);
    desk->advance(1s);
    EXPECT_EQ(only().active, 1);
    EXPECT_TRUE(engine->frontWork);
    engine->dragging.reset();
    desk->advance(200ms);
    EXPECT_EQ(only().active, 0);
}

// Setting the shown tab's rest to fullScreen should make an outside raise of m1 change neither the
// active tab nor the bar's update count.
TEST_F(Front, AGroupWhoseShownTabIsInFullScreenIsLeftAlone) {
    const auto id = group({n1, m1});
    desk->advance(1s);
    engine->groups[0].tabs[0].rest = core::Rest::fullScreen;
    const auto syncs = barOf(id)->updates.size();
    desk->raiseByApp(m1);
    desk->advance(1s);
    EXPECT_EQ(only().active, 0);
    EXPECT_EQ(barOf(id)->updates.size(), syncs);
}

} // namespace
