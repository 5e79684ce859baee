#include "StripFixture.h"

#include "CorvaneUI/strip/TabCell.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/workspace/Workspace.h"

#include <gtest/gtest.h>

using namespace corvane;
using Lines = std::vector<std::string>;
using Mode = ui::TabStripView::Drag::Mode;

namespace {

// Three tabs 120 wide from x 4 in a strip 400 wide at (100, 70): tab k spans 4 + 120k to 124 + 120k.
class TabStripInputTest : public StripFixture {
protected:
    void SetUp() override {
        StripFixture::SetUp();
        showStrip(400, tabs(3), 0);
    }
};

} // namespace

TEST_F(TabStripInputTest, AClickSelectsOnThePressAndReportsNothingOnRelease) {
    press(150);
    EXPECT_EQ(log, Lines{"select 1"});
    dragTo(153, 17); // within the slop: still a click
    release(153, 17);
    EXPECT_EQ(log, Lines{"select 1"});
    EXPECT_FALSE(strip->drag());
}

TEST_F(TabStripInputTest, ADoubleClickIsTwoSelections) {
    press(150, 15, 1);
    release(150);
    press(150, 15, 2);
    release(150);
    EXPECT_EQ(log, (Lines{"select 1", "select 1"}));
}

TEST_F(TabStripInputTest, DraggingATabAlongTheStripReordersIt) {
    press(30); // the shown tab, 26 points into it
    dragTo(40);
    EXPECT_EQ(strip->drag()->mode, Mode::reorder);
    dragTo(280);
    settle();
    EXPECT_EQ(strip->drag()->target, 2);
    release(280);
    EXPECT_EQ(log, (Lines{"select 0", "reorder 0 2"}));
    // The shown tab stays shown at its new place.
    EXPECT_EQ(strip->active(), 2);
    EXPECT_EQ(strip->items()[2].id, 1000u);
}

TEST_F(TabStripInputTest, AReorderCountsThePinnedTabsAndNeverDragsAPinnedOne) {
    showStrip(600, tabs(4, 1), 0);
    const double tabsX = strip->shape().tabsX;
    const double w = strip->shape().tabWidth;
    press(20); // the pinned tab
    dragTo(300);
    EXPECT_FALSE(strip->drag());
    release(300);
    press(tabsX + 10);
    dragTo(tabsX + 2 * w + 10);
    release(tabsX + 2 * w + 10);
    EXPECT_EQ(log, (Lines{"select 0", "select 1", "reorder 1 3"}));
}

TEST_F(TabStripInputTest, TheGhostOfADetachingTabIsBetween150And200PointsWide) {
    const std::pair<int, int> cases[] = {{3, 150}, {2, 180}, {1, 200}};
    for (const auto& [count, width] : cases) {
        showStrip(count == 1 ? 800 : 400, tabs(count), 0);
        press(30);
        dragTo(30, 100);
        ASSERT_TRUE(strip->ghostPanel());
        EXPECT_EQ(strip->ghostPanel()->serverFrame().width(), width) << count << " tabs";
        EXPECT_EQ(strip->ghostPanel()->serverFrame().height(), 28);
        release(30, 100);
    }
}

TEST_F(TabStripInputTest, ReleasingOverItsOwnSlotReportsNothing) {
    press(150);
    dragTo(170);
    release(170);
    EXPECT_EQ(log, Lines{"select 1"});
}

TEST_F(TabStripInputTest, DraggingDownPastTheDetachDistanceDetachesAndBackUpReorders) {
    press(150);
    dragTo(150, 30 + 24); // 24 below the bottom edge: still reordering
    EXPECT_EQ(strip->drag()->mode, Mode::reorder);
    dragTo(150, 30 + 24.5);
    EXPECT_EQ(strip->drag()->mode, Mode::detach);
    ASSERT_TRUE(strip->ghostPanel());
    EXPECT_TRUE(strip->ghostPanel()->isVisible());
    EXPECT_FALSE(strip->cells()[1]->isVisible());
    dragTo(150, 30); // at the bottom edge again
    EXPECT_EQ(strip->drag()->mode, Mode::reorder);
    EXPECT_FALSE(strip->ghostPanel());

    dragTo(150, 120);
    release(150, 120);
    EXPECT_EQ(log, (Lines{"select 1", "detach 1 at 250,190"}));
    EXPECT_EQ(strip->items().size(), 2u);
    EXPECT_FALSE(strip->ghostPanel());
}

TEST_F(TabStripInputTest, DetachingTheShownTabShowsTheTabThatTookItsPlace) {
    strip->update(tabs(3), 2);
    press(270);
    dragTo(270, 100);
    release(270, 100);
    EXPECT_EQ(strip->active(), 1);
}

TEST_F(TabStripInputTest, EscapeDuringATabDragPutsTheTabBack) {
    // With another application in front the global monitor hears the key; with Corvane in front, the local
    // one, which swallows it.
    for (const bool corvaneInFront : {false, true}) {
        SCOPED_TRACE(corvaneInFront ? "Corvane in front" : "another application in front");
        log.clear();
        desk->activate(corvaneInFront ? platform::workspace::currentApplication().pid : 501);
        desk->runUntilIdle();
        press(30);
        dragTo(200);
        ASSERT_EQ(strip->drag()->mode, Mode::reorder);
        desk->keyDown(53);
        desk->runUntilIdle();
        EXPECT_FALSE(strip->drag());
        release(200);
        settle();
        EXPECT_EQ(log, Lines{"select 0"});
        EXPECT_EQ(cellFrame(0).x(), 4);
    }
}

TEST_F(TabStripInputTest, EscapeDuringAGroupMoveDoesNothing) {
    press(398); // the background right of the plus button
    dragTo(408, 25);
    desk->keyDown(53);
    desk->runUntilIdle();
    release(418, 35);
    EXPECT_EQ(log, (Lines{"group began 0,0", "group changed 10,10", "group ended 20,20"}));
}

TEST_F(TabStripInputTest, AMiddleClickClosesButNotAcrossTabsNorOnPinnedTabs) {
    middleClick(150, 260);
    EXPECT_TRUE(log.empty());
    middleClick(150, 160);
    EXPECT_EQ(log, Lines{"close 1"});

    log.clear();
    showStrip(400, tabs(3, 1), 0);
    middleClick(20, 20);
    EXPECT_TRUE(log.empty());
}

TEST_F(TabStripInputTest, WithCloseDetachingTheMiddleClickDetachesAtTheCell) {
    strip->setCloseDetaches(true);
    middleClick(150, 150);
    // The cell's lower left corner (124, 30) on the desktop, 24 points right and down.
    EXPECT_EQ(log, Lines{"detach 1 at 248,124"});
}

// A middle click or a close during a tab drag ends the drag first: the drag must not keep the index of a
// tab that is gone, nor move another tab on release.
TEST_F(TabStripInputTest, AMiddleClickDuringATabDragEndsTheDragFirst) {
    press(270);
    dragTo(200);
    ASSERT_TRUE(strip->drag());
    middleClick(30, 30);
    EXPECT_FALSE(strip->drag());
    EXPECT_FALSE(strip->ghostPanel());
    // The owner removes the closed tab; the release then moves nothing.
    strip->update({tabs(3)[1], tabs(3)[2]}, 0);
    release(200);
    EXPECT_EQ(log, (Lines{"select 2", "close 0"}));
}

TEST_F(TabStripInputTest, ACellsCloseActionDuringADetachEndsTheDrag) {
    press(150);
    dragTo(150, 100);
    ASSERT_EQ(strip->drag()->mode, Mode::detach);
    EXPECT_TRUE(platform::appkit::performAccessibilityAction(strip->cells()[0], "Close Tab"));
    EXPECT_FALSE(strip->drag());
    EXPECT_FALSE(strip->ghostPanel());
    release(150, 100);
    EXPECT_EQ(log, (Lines{"select 1", "close 0"}));
}

TEST_F(TabStripInputTest, TheTabSetChangingUnderADragEndsIt) {
    press(150);
    dragTo(260);
    auto fewer = tabs(3);
    fewer.erase(fewer.begin());
    strip->update(fewer, 0);
    EXPECT_FALSE(strip->drag());
    release(260);
    EXPECT_EQ(log, Lines{"select 1"});
}

TEST_F(TabStripInputTest, TheWheelScrollsAnOverflowingRowOnly) {
    wheel(-3);
    EXPECT_EQ(strip->scroll(), 0);

    showStrip(500, tabs(8), 0);
    wheel(-3); // three lines of 10 points
    EXPECT_DOUBLE_EQ(strip->scroll(), 30);
    wheel(-5, true); // a trackpad: points
    EXPECT_DOUBLE_EQ(strip->scroll(), 35);
    wheel(-100);
    EXPECT_DOUBLE_EQ(strip->scroll(), strip->shape().maxScroll());
    wheel(200);
    EXPECT_DOUBLE_EQ(strip->scroll(), 0);
}

TEST_F(TabStripInputTest, TheArrowsScrollByAPage) {
    showStrip(500, tabs(8), 0);
    click(450); // the right arrow
    EXPECT_DOUBLE_EQ(strip->scroll(), 412 - 100);
    click(450);
    EXPECT_DOUBLE_EQ(strip->scroll(), 388);
    EXPECT_FALSE(strip->rightButton().isEnabled());
    click(10);
    EXPECT_DOUBLE_EQ(strip->scroll(), 388 - 312);
}

TEST_F(TabStripInputTest, TheCloseButtonClosesTheTabByItsWindowNumber) {
    click(124 - 7 - 8); // the shown tab's close button
    EXPECT_EQ(log, Lines{"close 0"});
}

TEST_F(TabStripInputTest, TheFindAndUpdateButtonsCallTheirCallbacks) {
    showStrip(800, tabs(2), 0);
    int finds = 0;
    int updates = 0;
    strip->onFindTabs = [&] { ++finds; };
    strip->onUpdate = [&] { ++updates; };
    strip->setUpdateAvailable(true);
    click(strip->findButton().geometry().center().x());
    click(strip->updateButton().geometry().center().x());
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(updates, 1);
}

TEST_F(TabStripInputTest, ARetiredStripCallsNoMore) {
    strip->onSelect = [this](int i) {
        log.push_back("select " + std::to_string(i));
        strip->retire();
    };
    press(30);
    dragTo(200);
    release(200);
    EXPECT_EQ(log, Lines{"select 0"});
}
