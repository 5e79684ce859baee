/*
 * Checks the strip's hover tip. It appears once the pointer rests on one tab long enough, and its
 * text joins the tab's title and application name. A press dismisses it until the pointer reaches
 * another tab. It hangs below and right of the pointer, or above the pointer near the screen's
 * bottom edge. The fixture shows a 400-point strip of three "Notes" tabs titled "Tab 0", "Notes"
 * and an empty title.
 */
#include "StripFixture.h"

#include "platform/appkit/ScreenGeometry.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

class HoverTipTest : public StripFixture {
protected:
    void SetUp() override {
        StripFixture::SetUp();
        auto list = tabs(3);
        list[1].title = "Notes";
        list[2].title = "";
        showStrip(400, list, 0);
    }
    bool shown() const { return strip->tip().isShown(); }
};

} // namespace

TEST_F(HoverTipTest, TheTipShowsTitleAndApplicationAfterThePointerRests) {
    moveTo(30);
    // After 690 ms the tip is still hidden. The move within the same tab does not restart the
    // wait, so the tip appears by 710 ms in total.
    desk->advance(690ms);
    EXPECT_FALSE(shown());
    moveTo(40); // the same tab: the wait goes on
    desk->advance(20ms);
    EXPECT_TRUE(shown());
    EXPECT_EQ(strip->tip().text(), "Tab 0\nNotes");
    // The tip hangs 22 points below the pointer, 2 to its right.
    const auto frame = strip->tip().panel()->serverFrame();
    EXPECT_DOUBLE_EQ(frame.x(), originX + 40 + 2);
    EXPECT_DOUBLE_EQ(frame.y(), originY + 15 + 22);
}

TEST_F(HoverTipTest, ATitleEqualToTheApplicationIsOneLineAndAnUntitledTabSaysSo) {
    EXPECT_EQ(strip->tipText({150, 15}), "Notes");
    // x 270 falls in the third tab, whose title is empty and so reads "Untitled".
    EXPECT_EQ(strip->tipText({270, 15}), "Untitled\nNotes");
    // x 380 is past the three tabs, over the add button.
    EXPECT_EQ(strip->tipText({380, 15}), "Add Windows");
}

TEST_F(HoverTipTest, APressDismissesTheTipUntilThePointerMovesToAnotherTab) {
    moveTo(30);
    desk->advance(800ms);
    ASSERT_TRUE(shown());
    // The press dismisses the tip, and moving within the same tab (35) keeps it dismissed even
    // after a full second.
    click(30);
    EXPECT_FALSE(shown());
    moveTo(35);
    desk->advance(1s);
    EXPECT_FALSE(shown());
    moveTo(200);
    desk->advance(800ms);
    EXPECT_TRUE(shown());
}

TEST_F(HoverTipTest, LeavingTheStripHidesTheTipAndTheHover) {
    moveTo(30);
    desk->advance(800ms);
    strip->clearHover();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(strip->hoveredID());
    EXPECT_FALSE(strip->tip().text());
}

TEST_F(HoverTipTest, TheTipViewIsCutAt480Points) {
    auto view = ui::TabStripView::tipView(std::string(200, 'W') + "\n\nsecond");
    EXPECT_EQ(view->width(), 480);
    auto small = ui::TabStripView::tipView("a\n\nb");
    auto one = ui::TabStripView::tipView("a");
    // "a\n\nb" is three lines. Its height exceeding twice a single line, less 12, shows that the
    // blank line still takes room.
    EXPECT_GT(small->height(), 2 * one->height() - 12);
}

TEST_F(HoverTipTest, ATipNearTheBottomOfTheScreenStandsAboveThePointer) {
    // Moves the strip near the bottom of the 900-point screen, so there is no room for the tip
    // below the pointer.
    panel->setFrame(platform::appkit::toCocoa(Rect{100, 880, 400, 30}));
    desk->mouseMove({130, 895});
    strip->tip().update("Tab 0");
    desk->advance(800ms);
    const auto frame = strip->tip().panel()->serverFrame();
    // The tip's bottom edge sits 16 points above the pointer's y of 895.
    EXPECT_DOUBLE_EQ(frame.maxY(), 895 - 16);
}
