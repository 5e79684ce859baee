/*
 * Tests how the engine handles window notifications. Title changes reach the strip at once and are
 * saved on a five-second timer, and an unreadable title keeps the old one. A minimised shown tab
 * rests while another is shown until it is restored. An app moving its shown window takes the
 * group along a quarter second later, unless the move falls in the echo period, a press or a drag.
 * Windows outside every group reach only onWindowCreated.
 */
#include "app/engine/EngineFixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;

namespace {

using Notifications = test::EngineTest;

// Titles change at 0s, 1s and 2s. There is no save at 4.9s and one save by 5.1s, so the timer runs
// from the first change and later changes don't push it back. Repeating the same title starts no
// timer.
TEST_F(Notifications, TitleChangesReachTheStripAtOnceAndTheFileOnceFiveSecondsLater) {
    const auto id = group({n1, n2});
    const auto bar = barOf(id);
    const auto before = saves;
    const auto updates = bar->updates.size();

    desk->setTitle(n2, "Menu 1");
    desk->advance(1s);
    desk->setTitle(n2, "Menu 2");
    desk->advance(1s);
    desk->setTitle(n2, "Menu 3");
    desk->advance(2900ms);

    EXPECT_EQ(only().tabs[1].title, "Menu 3");
    EXPECT_GE(bar->updates.size(), updates + 3);
    EXPECT_EQ(bar->updates.back().windows, (std::vector<std::uint32_t>{n1, n2}));
    EXPECT_EQ(saves, before);
    desk->advance(200ms);
    EXPECT_EQ(saves, before + 1);
    EXPECT_FALSE(engine->titleSave);

    desk->setTitle(n2, "Menu 3"); // the same text: nothing
    desk->advance(6s);
    EXPECT_EQ(saves, before + 1);
}

// AXTitle is made to fail, so the change event brings no readable title. The tab keeps "Recipes"
// and the strip still lists both windows.
TEST_F(Notifications, ATitleThatCannotBeReadKeepsTheOldOne) {
    group({n1, n2});
    desk->overrideAttribute(desk->windowElement(n2), "AXTitle",
                            platform::ax::Result{platform::ax::failure, {}});
    desk->setTitle(n2, "Secret");
    desk->advance(6s);
    EXPECT_EQ(only().tabs[1].title, "Recipes");
    EXPECT_EQ(barOf(only().id)->updates.back().windows.size(), 2u);
}

// Minimising n1 makes m1 shown and fronted, marks the rest in memory and in the file, and logs it.
// Restoring n1 makes it shown again at its old frame.
TEST_F(Notifications, AMinimisedShownWindowRestsAndComesBackWhenRestored) {
    const auto id = group({n1, m1});
    desk->minimize(n1);
    desk->runUntilIdle();
    EXPECT_EQ(only().tabs[0].rest, core::Rest::minimized);
    EXPECT_EQ(only().active, 1);
    EXPECT_EQ(frontmostOf({n1, m1}), m1);
    EXPECT_EQ(logged("쉼(minimized): ‹Groceries›"), 1);
    EXPECT_EQ(stateFile()->groups[0].tabs[0].rest, core::Rest::minimized);

    desk->deminimize(n1);
    desk->runUntilIdle();
    EXPECT_FALSE(only().tabs[0].rest);
    EXPECT_EQ(only().active, 0);
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
    EXPECT_EQ(logged("깨움: ‹Groceries›"), 1);
    (void)id;
}

// No move is expected at 200ms; by 300ms the anchor and m1 follow to 200,150. The move must not
// count as a drag.
TEST_F(Notifications, AnApplicationMovingItsShownWindowTakesTheGroupAlongAQuarterSecondLater) {
    group({n1, m1});
    desk->advance(1s);
    desk->setFrameByApp(n1, Rect(200, 150, 800, 600));
    desk->advance(200ms);
    EXPECT_EQ(only().anchor, (Point{100, 100}));
    desk->advance(100ms);
    EXPECT_EQ(only().anchor, (Point{200, 150}));
    EXPECT_EQ(frame(m1), Rect(200, 150, 800, 600));
    EXPECT_EQ(logged("끌기 시작"), 0);
    EXPECT_FALSE(engine->dragging);
}

// Each case sets one blocker, then has the app move n1 away. No settle work may start and the
// anchor must stay at 100,100.
TEST_F(Notifications, MovesDuringTheEchoPeriodAPressOrADragAreDropped) {
    const auto id = group({n1, m1});
    struct Case {
        std::string name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases{
        {"echo", [&] { engine->oursUntil = desk->nowNanos() + 1'000'000'000; }},
        {"press",
         [&] {
             engine->press = app::Engine::Press{id, n1};
         }},
        {"drag", [&] { engine->dragging = id; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desk->advance(1s);
        c.arrange();
        desk->setFrameByApp(n1, Rect(300, 120, 800, 600));
        desk->runUntilIdle();
        EXPECT_TRUE(engine->settleWork.empty());
        EXPECT_EQ(only().anchor, (Point{100, 100}));
        engine->press.reset();
        engine->dragging.reset();
        desk->setFrameByApp(n1, Rect(100, 100, 800, 600));
        // The restore runs under a fresh echo period so it is not followed either and the next
        // case starts clean.
        engine->oursUntil = desk->nowNanos() + 1'000'000'000;
        desk->runUntilIdle();
    }
}

TEST_F(Notifications, WindowsOutsideEveryGroupOnlyReachAutomaticGrouping) {
    std::vector<std::uint32_t> created;
    // Records every window the engine reports as created, to show n3's move, title change and
    // minimise reach nothing else.
    engine->onWindowCreated = [&](const ax::AXWindow& w) { created.push_back(w.id); };
    group({n1, m1});
    const auto n3 = desk->addWindow(notes, {.frame = {50, 50, 600, 400}, .title = "Loose"});
    desk->runUntilIdle();
    const auto before = engine->groups;
    desk->setFrameByApp(n3, Rect(60, 60, 600, 400));
    desk->setTitle(n3, "Still loose");
    desk->minimize(n3);
    desk->advance(1s);
    EXPECT_EQ(created, (std::vector<std::uint32_t>{n3}));
    EXPECT_EQ(engine->groups, before);
}

} // namespace
