/*
 * Tests how the engine keeps a group's bar in step with its windows. It covers hiding and showing
 * the bar when the shown tab is minimised or in full screen, raising a group (including a stalled
 * one), the strip's contents, and the diagnostic text.
 */
#include "app/engine/EngineFixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;

namespace {

using Bar = test::EngineTest;

TEST_F(Bar, AMinimisedShownTabHidesTheBarAndRaisingWakesIt) {
    const auto id = group({n1, m1});
    const auto bar = barOf(id);
    desk->minimize(n1);
    // The rest is set by hand so that syncBar sees the minimised tab without waiting for the
    // desktop's notification.
    engine->groups[0].tabs[0].rest = core::Rest::minimized;

    engine->syncBar(id);
    EXPECT_FALSE(bar->panelVisible());
    EXPECT_FALSE(bar->skirtVisible());

    // Raising un-minimises the shown tab, clears its rest, logs one wake line, shows the panel
    // again and brings n1 in front of m1.
    engine->raise(id, false);

    EXPECT_FALSE(only().tabs[0].rest);
    EXPECT_FALSE(desk->window(n1).minimized);
    EXPECT_EQ(logged("깨움: "), 1);
    EXPECT_TRUE(bar->panelVisible());
    EXPECT_EQ(frontmostOf({n1, m1}), n1);
}

TEST_F(Bar, SyncingAGroupThatIsGoneStillTellsTheHub) {
    changes = 0;
    // The random id names no group, yet the change callback still fires exactly once.
    engine->syncBar(core::Uuid::random());
    EXPECT_EQ(changes, 1);
}

TEST_F(Bar, TheStripShowsTheTabsAndTheSelectedOne) {
    const auto id = group({n1, n2, m1}, 1);
    const auto& update = barOf(id)->updates.back();
    EXPECT_EQ(update.windows, (std::vector<std::uint32_t>{n1, n2, m1}));
    EXPECT_EQ(update.active, 1);
    EXPECT_TRUE(update.paired.empty());
    EXPECT_FALSE(update.displayNow);
}

TEST_F(Bar, TheDiagnosticTextHasOneLinePerTab) {
    const auto id = group({n1, m1});
    const auto text = engine->describeGroup(0);
    EXPECT_TRUE(text.starts_with("묶음 0 " + id.toString().substr(0, 8) +
                                 " 자리 100,100 막대 100,70 800 (창 서버 100,70 800)"))
        << text;
    // Two newlines separate the header from the two tab lines, one line per tab.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_NE(text.find("  *0 " + std::to_string(n1) + " ‹Groceries› 100,100 800x600 제 800x600"),
              std::string::npos)
        << text;
}

TEST_F(Bar, RaisingAStalledGroupDoesNothingAtAll) {
    const auto id = group({n1, m1});
    const auto updates = barOf(id)->updates.size();
    desk->raiseByApp(m1);
    // Notes is marked stalled directly, so raising leaves m1 in front and sends no new bar update.
    engine->stalled.insert(notes);

    engine->raise(id, false);

    EXPECT_EQ(frontmostOf({n1, m1}), m1);
    EXPECT_EQ(barOf(id)->updates.size(), updates);
}

TEST_F(Bar, RaisingAGroupWhoseShownTabIsInFullScreenLeavesItThere) {
    const auto id = group({n1, m1});
    desk->enterFullScreen(n1);
    desk->advance(100ms);
    // The rest is set after the window enters full screen. Raising then keeps it in full screen,
    // leaves the panel hidden and logs no wake.
    engine->groups[0].tabs[0].rest = core::Rest::fullScreen;

    engine->raise(id, false);

    EXPECT_EQ(only().tabs[0].rest, core::Rest::fullScreen);
    EXPECT_TRUE(desk->window(n1).fullScreen);
    EXPECT_FALSE(barOf(id)->panelVisible());
    EXPECT_EQ(logged("깨움"), 0);
}

} // namespace
