/*
 * Checks pop-up menus and their submenus against the simulated desktop. Menus are rebuilt by
 * onWillOpen at each opening and shown as pop-up level panels. They are chosen by index, by mouse
 * events delivered to their windows, by keys or by clicks through the desktop. choose() on an open
 * menu either closes the open menus and runs the item's action, or, for an item with a submenu,
 * opens that submenu.
 */
#include "AppkitFixture.h"

#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/Menu.h"

#include <gtest/gtest.h>

using namespace platform;
using appkit::Menu;
using appkit::MenuItem;

namespace {

// A context menu built afresh at every opening: "Rename", a separator, a disabled "Pin", "Colour" with a
// submenu of two colours.
class MenuTest : public AppkitFixture {
protected:
    void SetUp() override {
        AppkitFixture::SetUp();
        menu = Menu::make();
        colours = Menu::make("Colour");
        for (const char* name : {"Red", "Blue"}) {
            colours->addItem(
                {.title = name, .action = [this](const MenuItem& item) { chosen.push_back(item.title); }});
        }
        // After each rebuild the indexes are 0 Rename, 1 separator, 2 Pin and 3 Colour, which the
        // tests below rely on.
        menu->onWillOpen = [this](Menu& m) {
            ++opened;
            // Clearing first keeps repeated openings from stacking duplicate items, and drops
            // anything added to the menu before it opened.
            m.removeAllItems();
            m.addItem({.title = "Rename", .tag = 7, .action = [this](const MenuItem& item) {
                           chosen.push_back(item.title + " " + std::to_string(item.tag));
                       }});
            m.addSeparator();
            m.addItem({.title = "Pin", .enabled = false, .action = [this](const MenuItem&) {
                           chosen.push_back("Pin");
                       }});
            m.addItem({.title = "Colour", .submenu = colours});
        };
    }

    void TearDown() override {
        // Closes any menu a test left open, so that it does not carry over into the next test.
        menu->cancelTracking();
        AppkitFixture::TearDown();
    }

    // The centre of a row of an open menu, in window-server coordinates.
    static appkit::Point rowCentre(const Menu& m, double rowTop) {
        const auto frame = m.window()->serverFrame();
        // 40 points in from the left and 11 below the given row top are taken as inside the row;
        // for the first row, with top 5, that is 16 below the menu's top.
        return {frame.x() + 40, frame.y() + rowTop + 11};
    }

    std::shared_ptr<Menu> menu;
    std::shared_ptr<Menu> colours;
    std::vector<std::string> chosen;
    int opened = 0;
};

} // namespace

TEST_F(MenuTest, AMenuIsRebuiltJustBeforeItOpensAndShowsAsAPopUpPanel) {
    menu->popUp({300, 200});

    EXPECT_EQ(opened, 1);
    ASSERT_EQ(appkit::openMenu(), menu);
    ASSERT_EQ(menu->items.size(), 4u);
    const auto frame = menu->window()->serverFrame();
    EXPECT_EQ(frame.origin, (appkit::Point{300, 200}));
    EXPECT_EQ(desk->window(menu->window()->windowNumber()).layer, cg::popUpMenuWindowLevel);
    EXPECT_EQ(onScreenOrder().front(), menu->window()->windowNumber());
    EXPECT_FALSE(menu->window()->image().isNull());
}

TEST_F(MenuTest, ChoosingAnItemClosesTheMenuThenRunsItsAction) {
    menu->popUp({300, 200});
    EXPECT_TRUE(menu->choose(0));

    EXPECT_EQ(chosen, (std::vector<std::string>{"Rename 7"}));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(appkit::openMenu(), nullptr);
    desk->runUntilIdle();
}

TEST_F(MenuTest, SeparatorsHeadersAndDisabledItemsCannotBeChosen) {
    menu->addItem(MenuItem::sectionHeaderItem("Tabs"));
    // The header added here is dropped by the rebuild that popUp runs, so the indexes below count
    // only the rebuilt items.
    EXPECT_FALSE(menu->choose(0)); // not open
    menu->popUp({300, 200});
    menu->addItem(MenuItem::sectionHeaderItem("Tabs"));
    menu->addItem({.title = "No action"});

    // Items 4 and 5 are the header and the item without an action, both added after opening; 1 and
    // 2 are the separator and the disabled Pin, and 99 is out of range.
    EXPECT_FALSE(menu->choose(1));
    EXPECT_FALSE(menu->choose(2));
    EXPECT_FALSE(menu->choose(4));
    EXPECT_FALSE(menu->choose(5));
    EXPECT_FALSE(menu->choose(99));
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(menu->isOpen());
}

TEST_F(MenuTest, AClickOnAnItemChoosesItAndAClickOutsideClosesWithoutChoosing) {
    menu->popUp({300, 200});
    const auto rename = rowCentre(*menu, 5);
    appkit::deliverEvent(menu->window()->windowNumber(), mouseEvent(cg::leftMouseDown, rename));
    appkit::deliverEvent(menu->window()->windowNumber(), mouseEvent(cg::leftMouseUp, rename));
    EXPECT_EQ(chosen, (std::vector<std::string>{"Rename 7"}));
    desk->runUntilIdle();

    menu->popUp({300, 200});
    appkit::deliverEvent(0, mouseEvent(cg::leftMouseDown, {900, 700}));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(chosen.size(), 1u);
    // Two openings, two rebuilds; the outside click ran no action.
    EXPECT_EQ(opened, 2);
}

TEST_F(MenuTest, ASubmenuOpensBesideItsItemAndItsChoiceClosesEveryMenu) {
    menu->popUp({300, 200});
    // Choosing an item with a submenu opens the submenu and reports success, without closing the
    // menu.
    ASSERT_TRUE(menu->choose(3));
    auto sub = menu->openSubmenu();
    ASSERT_EQ(sub, colours);
    EXPECT_GT(sub->window()->serverFrame().x(), menu->window()->serverFrame().x());

    EXPECT_TRUE(sub->choose(1));
    EXPECT_EQ(chosen, (std::vector<std::string>{"Blue"}));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_FALSE(colours->isOpen());
}

TEST_F(MenuTest, ASubmenuWithoutRoomOnTheRightOpensOnTheLeftOfItsMenu) {
    // A menu at the display's right edge, as a status item's menu is.
    menu->popUp({1430, 200});
    ASSERT_TRUE(menu->choose(3));
    const auto parent = menu->window()->serverFrame();
    const auto sub = menu->openSubmenu()->window()->serverFrame();
    // The menu is moved left to stay on the 1440-wide display, and the submenu ends within 4
    // points of the menu's left edge.
    EXPECT_LE(parent.maxX(), 1440);
    EXPECT_LT(sub.x(), parent.x());
    EXPECT_NEAR(sub.maxX(), parent.x(), 4.0);
}

TEST_F(MenuTest, KeysMoveTheHighlightOverSelectableItemsAndReturnChooses) {
    menu->popUp({300, 200});
    appkit::deliverEvent(0, keyEvent(Qt::Key_Down));
    // With nothing highlighted, Down goes to the first selectable item.
    EXPECT_EQ(menu->highlighted(), 0u);
    appkit::deliverEvent(0, keyEvent(Qt::Key_Down)); // over the separator and the disabled item
    EXPECT_EQ(menu->highlighted(), 3u);
    appkit::deliverEvent(0, keyEvent(Qt::Key_Up));
    // Up goes back from 3 to 0, so Return chooses Rename.
    appkit::deliverEvent(0, keyEvent(Qt::Key_Return));
    EXPECT_EQ(chosen, (std::vector<std::string>{"Rename 7"}));

    menu->popUp({300, 200});
    appkit::deliverEvent(0, keyEvent(Qt::Key_Escape));
    EXPECT_FALSE(menu->isOpen());
}

TEST(MenuItemText, KeyEquivalentsShowTheirModifiers) {
    MenuItem find{.title = "Find Tabs",
                  .keyEquivalent = "f",
                  .keyEquivalentModifiers = cg::flagControl | cg::flagOption};
    MenuItem settings{.title = "Settings", .keyEquivalent = ","};
    // The modifier symbols come before the key shown in upper case; an item with no modifiers set
    // still shows one symbol before its key, and an item without a key equivalent shows nothing.
    EXPECT_EQ(appkit::keyEquivalentText(find), "\u2303\u2325F");
    EXPECT_EQ(appkit::keyEquivalentText(settings), "\u2318,");
    EXPECT_EQ(appkit::keyEquivalentText(MenuItem{.title = "Quit"}), "");
}

TEST_F(MenuTest, TheDesktopSeesTheOpenMenusItemsAndAClickThereChoosesOne) {
    menu->popUp({300, 200});
    desk->runUntilIdle();
    const auto description = desk->windowDescription(menu->window()->windowNumber());
    const auto* dictionary = description.asDictionary();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->at("role").asString(), "AXMenu");
    const auto* items = dictionary->at("items").asArray();
    ASSERT_EQ(items->size(), 4u);
    const auto* rename = (*items)[0].asDictionary();
    EXPECT_EQ(rename->at("title").asString(), "Rename");
    EXPECT_EQ((*items)[2].asDictionary()->at("enabled").asBool(), false);

    const auto frame = rename->at("frame").asRect();
    ASSERT_TRUE(frame);
    // The item frame in the description is clicked at its centre through the desktop's mouse, so
    // it is taken in the desktop's coordinates.
    desk->mouseDown({frame->midX(), frame->midY()});
    desk->mouseUp({frame->midX(), frame->midY()});
    desk->runUntilIdle();
    EXPECT_EQ(chosen, (std::vector<std::string>{"Rename 7"}));
}
