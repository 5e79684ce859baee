#include "app/engine/EngineFixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;
using Event = app::WindowWatch::Event;
using Kind = Event::Kind;

namespace {

using Vanished = test::EngineTest;

// The window goes without a word to the engine, as when its notification was lost.
void vanishQuietly(test::EngineTest& t, std::uint32_t window) {
    t.engine->watch->unwatchWindow(t.desk->windowElement(window), t.desk->window(window).pid);
    t.desk->destroyWindow(window);
    t.desk->runUntilIdle();
}

TEST_F(Vanished, ARemovedDisplaysGroupIsBroughtToTheMainOneASecondLater) {
    const auto second = desk->addDisplay({.frame = {1440, 0, 1280, 800}});
    const auto far1 = desk->addWindow(notes, {.frame = {1600, 100, 700, 500}, .title = "Far"});
    const auto far2 = desk->addWindow(mail, {.frame = {1700, 200, 700, 500}, .title = "Farther"});
    desk->runUntilIdle();
    group({far1, far2});
    desk->advance(1s);

    const int changes = logged("화면 구성 바뀜");
    desk->removeDisplay(second);
    desk->advance(900ms);
    EXPECT_EQ(logged("화면 구성 바뀜"), changes + 1);
    EXPECT_EQ(only().anchor.x, 1600);
    desk->advance(200ms);

    EXPECT_EQ(logged("화면 밖 묶음을 주 화면으로"), 1);
    EXPECT_EQ(only().anchor, (Point{0, 55}));
    EXPECT_EQ(frame(far2).origin, (Point{0, 55}));
    EXPECT_EQ(frame(far2).size, (Size{700, 500})); // the size is not adopted so soon after the change

    desk->addDisplay({.frame = {1440, 0, 1280, 800}});
    desk->advance(1100ms);
    EXPECT_EQ(logged("화면 구성 바뀜"), changes + 2);
    EXPECT_EQ(only().anchor, (Point{0, 55}));
}

TEST_F(Vanished, WakeFollowedByAScreenChangeRefitsTwiceAndHoldsSizesFourSecondsAfterTheLast) {
    group({n1, m1});
    desk->advance(1s);
    const auto wake = desk->nowNanos();
    engine->handle(Event::plain(Kind::wake));
    desk->advance(500ms);
    engine->handle(Event::plain(Kind::screens));
    EXPECT_EQ(engine->screensUntil, wake + 4'500'000'000u);
    EXPECT_EQ(logged("깨어남 · 잠금 풂: 묶음을 다시 맞춤"), 1);

    // The application resizes its window meanwhile: the group follows the place, not the size.
    engine->oursUntil = desk->nowNanos() + 2'000'000'000;
    desk->setFrameByApp(n1, Rect(120, 110, 600, 400));
    desk->advance(1100ms);
    EXPECT_EQ(only().anchor, (Point{120, 110}));
    EXPECT_EQ(only().tabs[0].size, (Size{800, 600}));
}

TEST_F(Vanished, VanishedWindowsLeaveOnePerScanAndAStalledApplicationsStay) {
    const auto n3 = desk->addWindow(notes, {.frame = {120, 120, 700, 500}, .title = "Third"});
    desk->runUntilIdle();
    group({n1, n2, n3});
    group({m1, desk->addWindow(mail, {.frame = {200, 200, 700, 500}, .title = "Draft"})});
    desk->advance(1s);

    vanishQuietly(*this, n2);
    vanishQuietly(*this, n3);
    engine->stall(mail);
    vanishQuietly(*this, m1);

    engine->handle(Event::plain(Kind::wake));
    desk->advance(1100ms);

    EXPECT_EQ(logged("창이 사라짐: 탭 1 ‹Recipes›"), 1);
    EXPECT_EQ(logged("창이 사라짐: 탭 1 ‹Third›"), 1);
    EXPECT_EQ(engine->groups.size(), 1u); // the first group ended with one tab left
    EXPECT_TRUE(engine->locateWindow(m1));
    EXPECT_EQ(gone.size(), 2u);
}

// The front check reads the window list once for the vanished windows and the front: a tab whose window went
// quietly leaves, one whose window is only off screen stays.
TEST_F(Vanished, TheFrontCheckRemovesQuietlyVanishedTabsAndKeepsThoseOffScreen) {
    const auto n3 = desk->addWindow(notes, {.frame = {120, 120, 700, 500}, .title = "Third"});
    desk->runUntilIdle();
    group({n1, n2, n3});
    desk->advance(1s);

    engine->watch->unwatchWindow(desk->windowElement(n3), notes);
    desk->minimize(n3);
    vanishQuietly(*this, n2);
    engine->checkFront(true);

    EXPECT_EQ(logged("창이 사라짐: 탭 1 ‹Recipes›"), 1);
    EXPECT_FALSE(engine->locateWindow(n2));
    EXPECT_TRUE(engine->locateWindow(n3));
    EXPECT_TRUE(engine->locateWindow(n1));
}

} // namespace
