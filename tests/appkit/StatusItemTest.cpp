/*
 * Checks status items in the menu bar strip at the top of the 1440-wide display, the menus their
 * buttons open, and a transient popover. Items are laid out from the right edge leftwards and laid
 * out again when one is removed. A click on a button rebuilds its menu and opens it beneath the
 * button, which stays highlighted until tracking ends.
 */
#include "AppkitFixture.h"

#include "platform/appkit/Menu.h"
#include "platform/appkit/Popover.h"
#include "platform/appkit/StatusItem.h"
#include "platform/appkit/Symbol.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace platform;
using appkit::StatusBar;

namespace {

using StatusItemTest = AppkitFixture;

} // namespace

TEST_F(StatusItemTest, ASquareItemSitsAtTheRightEndOfTheMenuBarAndItsClickOpensTheMenuUnderIt) {
    auto item = StatusBar::statusItem();
    ASSERT_NE(item->button(), nullptr);
    item->button()->setImage(appkit::symbolImage("rectangle.stack", 16));
    item->button()->setAccessibilityLabel("Corvane");
    item->menu = appkit::Menu::make();
    int rebuilt = 0;
    item->menu->onWillOpen = [&](appkit::Menu& m) {
        ++rebuilt;
        m.removeAllItems();
        m.addItem({.title = "Settings…", .action = [](const appkit::MenuItem&) {}});
    };

    const auto frame = item->button()->screenFrame();
    // 25 points square and 8 points from the display's right edge: x = 1440 - 8 - 25 = 1407.
    EXPECT_EQ(frame, (appkit::Rect{1440 - 8 - 25, 0, 25, 25}));
    EXPECT_EQ(desk->window(item->window()->windowNumber()).layer, cg::statusWindowLevel);

    click(item->window()->windowNumber(), {frame.midX(), frame.midY()});
    ASSERT_TRUE(item->menu->isOpen());
    EXPECT_EQ(rebuilt, 1);
    EXPECT_TRUE(item->button()->isHighlighted());
    // Under the button, kept on the screen.
    EXPECT_EQ(item->menu->window()->serverFrame().y(), 25);
    EXPECT_LE(item->menu->window()->serverFrame().maxX(), 1440);

    item->menu->cancelTracking();
    EXPECT_FALSE(item->button()->isHighlighted());
    desk->runUntilIdle();
}

TEST_F(StatusItemTest, ASecondItemGoesToTheLeftOfTheFirst) {
    auto first = StatusBar::statusItem();
    auto second = StatusBar::statusItem();
    EXPECT_LT(second->button()->screenFrame().x(), first->button()->screenFrame().x());
    StatusBar::removeStatusItem(first);
    EXPECT_EQ(first->button(), nullptr);
    // The removed item loses its button, and the second item moves into the rightmost place.
    EXPECT_EQ(second->button()->screenFrame().x(), 1440 - 8 - 25);
}

TEST_F(StatusItemTest, WithoutAMenuBarAnItemHasNoButton) {
    // A visible frame equal to the whole display leaves no menu bar strip.
    desk->setDisplayFrame(display, {0, 0, 1440, 900}, appkit::Rect{0, 0, 1440, 900});
    auto item = StatusBar::statusItem();
    EXPECT_EQ(item->button(), nullptr);
    EXPECT_FALSE(item->performClick());
}

TEST_F(StatusItemTest, ATransientPopoverShowsUnderItsAnchorAndClosesOnAClickOutside) {
    appkit::Popover popover;
    QPushButton add("Add");
    add.setFixedSize(120, 40);
    popover.setContentView(&add);
    int closed = 0;
    popover.onDidClose = [&] { ++closed; };

    popover.show(appkit::Rect{600, 0, 25, 25}, appkit::RectEdge::maxY);
    ASSERT_TRUE(popover.isShown());
    const auto frame = popover.window()->serverFrame();
    EXPECT_DOUBLE_EQ(frame.y(), 25);
    // The popover is centred on its anchor, 600 + 25 / 2 = 612.5, and its top is the anchor's
    // bottom edge at 25.
    EXPECT_DOUBLE_EQ(frame.midX(), 612.5);
    EXPECT_TRUE(popover.window()->isKeyWindow());

    int adds = 0;
    QObject::connect(&add, &QPushButton::clicked, [&] { ++adds; });
    // The click lands below the arrow, inside the button, and leaves the transient popover open.
    click(popover.window()->windowNumber(), {frame.midX(), frame.y() + appkit::popoverArrowHeight + 20});
    EXPECT_EQ(adds, 1);
    EXPECT_TRUE(popover.isShown());

    click(0, {100, 600});
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(closed, 1);
}
