/*
 * Checks the engine's StripTabBar, which owns a strip panel and a skirt panel under it and
 * registers the skirt's window number in shared StripTables. place sets both frames through the
 * framework. move with an unchanged width repositions the windows by window number only, until the
 * next place. The tables outlive the bar, so releasing the bar must remove its entry. A bar
 * dropped inside its strip's own callback retires the strip and frees it on a later turn.
 */
#include "support/DesktopFixture.h"

#include "Corvane/engine/StripTabBar.h"
#include "platform/appkit/Application.h"
#include "platform/cg/OwnWindows.h"

#include <gtest/gtest.h>

using namespace corvane;
using app::StripTabBar;
using app::StripTables;

namespace {

class StripTabBarTest : public corvane::test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        platform::appkit::ensureApplication();
        desk->addApp({.pid = 501, .bundleID = "com.example.notes", .name = "Notes"});
        desk->runUntilIdle();
        tables = std::make_shared<StripTables>();
        // The tables are made first and handed to the bar, so the test can inspect them after the
        // bar is gone.
        bar = std::make_shared<StripTabBar>(tables);
    }
    void TearDown() override {
        bar.reset();
        // Lets the bar's deferred clean-up run before the desktop fixture tears down.
        desk->runUntilIdle();
        DesktopFixture::TearDown();
    }
    static core::Tab tab(std::uint32_t id, std::string title) {
        // Every tab belongs to pid 501 with the frame (100, 100, 800, 600).
        return core::Tab(501, id, "com.example.notes", std::move(title), {100, 100, 800, 600});
    }
    std::shared_ptr<StripTables> tables;
    std::shared_ptr<StripTabBar> bar;
};

} // namespace

TEST_F(StripTabBarTest, PlacingPutsTheStripAboveTheFrameAndTheSkirtUnderIt) {
    // The strip ends at the given top edge, 130, so its 30 points start at y 100. The 28-point
    // skirt starts at 130.
    bar->place(100, 130, 800);
    EXPECT_EQ(bar->panel().serverFrame(), Rect(100, 100, 800, 30));
    EXPECT_EQ(bar->skirt().serverFrame(), Rect(100, 130, 800, 28));
    EXPECT_EQ(bar->panelFrame(), Rect(100, 100, 800, 30));
    // The tables map the strip panel's number to its skirt's number.
    EXPECT_EQ(tables->skirtOf(bar->panelNumber()), bar->skirt().windowNumber());
}

TEST_F(StripTabBarTest, ALiveMoveWithTheSameWidthMovesByWindowNumberUntilTheNextPlacement) {
    bar->place(100, 130, 800);
    // 800.4 counts as the same width as 800, so the windows are moved behind the framework's back;
    // the 800.5 below does not.
    bar->move(150, 180, 800.4);
    EXPECT_TRUE(bar->movedBehind());
    // windowFrame reads the window server by number, which shows the move even though the
    // framework still holds the old frame.
    EXPECT_EQ(platform::cg::windowFrame(bar->panelNumber()), Rect(150, 150, 800, 30));
    EXPECT_EQ(platform::cg::windowFrame(bar->skirt().windowNumber()), Rect(150, 180, 800, 28));
    EXPECT_EQ(bar->panelFrame(), Rect(150, 150, 800, 30));

    // Back to where the framework believes the panels are: both are set and moved again.
    bar->place(100, 130, 800);
    EXPECT_FALSE(bar->movedBehind());
    EXPECT_EQ(platform::cg::windowFrame(bar->panelNumber()), Rect(100, 100, 800, 30));

    bar->move(150, 180, 800.5); // a width change places instead
    EXPECT_FALSE(bar->movedBehind());
    EXPECT_EQ(bar->panel().serverFrame(), Rect(150, 150, 800.5, 30));
}

TEST_F(StripTabBarTest, TabsBecomeStripItems) {
    auto named = tab(11, "Groceries");
    // The marks below show the three fields in action: "Mail" replaces the title, blue becomes the
    // colour, and true pins the tab.
    named.mark = core::TabMark{std::nullopt, core::TabColor::blue, std::nullopt};
    auto pinned = tab(12, "Inbox");
    pinned.mark = core::TabMark{"Mail", std::nullopt, true};
    auto full = tab(13, "Movie");
    full.rest = core::Rest::fullScreen;
    auto hidden = tab(14, "Draft");
    hidden.rest = core::Rest::hidden;
    // The set {11, 13} marks paired tabs: item 1, which has id 11, comes back paired.
    bar->update({pinned, named, full, hidden}, 1, {11, 13}, true, true);
    const auto& items = bar->strip().items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].title, "Mail");
    EXPECT_TRUE(items[0].pinned);
    EXPECT_EQ(items[1].title, "Groceries");
    EXPECT_EQ(items[1].color, core::TabColor::blue);
    EXPECT_FALSE(items[1].pinned);
    EXPECT_TRUE(items[1].paired);
    // Full-screen and hidden tabs are both dimmed. Only the full-screen one sets fullScreen.
    EXPECT_TRUE(items[2].dimmed && items[2].fullScreen);
    EXPECT_TRUE(items[3].dimmed && !items[3].fullScreen);
    EXPECT_EQ(items[0].appName, "Notes");
    EXPECT_TRUE(bar->strip().splitRows);
    EXPECT_EQ(bar->strip().active(), 1);
}

TEST_F(StripTabBarTest, ASkirtPaintsOnlyItsEnds) {
    bar->place(100, 130, 400);
    bar->orderFront();
    bar->skirt().display();
    const QImage& image = bar->skirt().image();
    const double s = image.devicePixelRatio();
    // Samples alpha along row 14, the middle of the 28-point skirt.
    auto alpha = [&](double x) { return image.pixelColor(int(x * s), int(14 * s)).alpha(); };
    // The 400-point skirt is opaque within 28 points of either end and clear between: 27 and 373
    // are painted, while 29 and 371 are not.
    EXPECT_EQ(alpha(1), 255);
    EXPECT_EQ(alpha(27), 255);
    EXPECT_EQ(alpha(29), 0);
    EXPECT_EQ(alpha(371), 0);
    EXPECT_EQ(alpha(373), 255);
}

TEST_F(StripTabBarTest, OrderingKeepsTheSkirtRightBehindTheStrip) {
    const auto window = desk->addWindow(501, {.frame = {100, 130, 800, 600}, .title = "Groceries"});
    bar->place(100, 130, 800);
    // The strip must sit directly behind the window in the order, and the skirt directly behind
    // the strip.
    bar->orderBehind(window);
    const auto order = desk->windowOrder();
    const auto at = [&](std::uint32_t n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_EQ(at(bar->panelNumber()), at(window) + 1);
    EXPECT_EQ(at(bar->skirt().windowNumber()), at(window) + 2);
    bar->orderOut();
    EXPECT_FALSE(bar->panelVisible());
}

TEST_F(StripTabBarTest, AfterABarIsReleasedMovingItsNumberMovesOnlyThatWindow) {
    const auto number = bar->panelNumber();
    const auto skirt = bar->skirt().windowNumber();
    bar->place(100, 130, 800);
    const auto skirtFrame = platform::cg::windowFrame(skirt);
    bar.reset();
    // Releasing the bar removes its entry, so the number no longer maps to a skirt.
    EXPECT_FALSE(tables->skirtOf(number));
    app::moveBarWindow(*tables, number, 300, 300);
    // Without a table entry, moving the old panel number leaves the skirt where it was.
    EXPECT_EQ(platform::cg::windowFrame(skirt), skirtFrame);
}

// The engine may drop a group's bar while the bar's strip is calling out (ungroup from its own menu): the
// strip is retired at once and goes only on a later turn, so the handler returns into a live view.
TEST_F(StripTabBarTest, ABarDroppedInsideItsStripsCallbackLetsTheCallbackReturn) {
    bar->update({tab(11, "A"), tab(12, "B")}, 0, {}, false, false);
    bar->place(100, 130, 400);
    bar->orderFront();
    std::vector<int> selected;
    bar->strip().onSelect = [&](int i) {
        selected.push_back(i);
        bar.reset();
    };
    platform::cg::Event down;
    down.type = platform::cg::leftMouseDown;
    down.location = {150, 115};
    down.setIntegerField(platform::cg::fieldMouseClickState, 1);
    // A press at (150, 115) is delivered straight to the strip panel, inside its 100–130 band over
    // the first tab.
    platform::appkit::deliverEvent(bar->panelNumber(), down);
    EXPECT_EQ(selected, std::vector<int>{0});
    // The bar is gone, yet the callback returned into its retired strip. runUntilIdle then lets
    // the later turn free it.
    EXPECT_FALSE(bar);
    desk->runUntilIdle();
}
