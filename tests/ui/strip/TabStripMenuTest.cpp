#include "StripFixture.h"

#include "CorvaneUI/strip/NamePrompt.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/Menu.h"
#include "ui/MenuLines.h"

#include <gtest/gtest.h>

using namespace corvane;
using platform::appkit::ControlState;
using platform::appkit::Menu;
using Lines = std::vector<std::string>;

namespace {

using test::shown;

class TabStripMenuTest : public StripFixture {
protected:
    void SetUp() override {
        StripFixture::SetUp();
        auto list = tabs(4, 1);
        list[2].color = core::TabColor::green;
        list[2].paired = true;
        list[3].paired = true;
        showStrip(600, list, 3);
        strip->displays = [this] { return displays; };
        strip->onRename = [this](int i, std::optional<std::string> name) {
            log.push_back("rename " + std::to_string(i) + " " + name.value_or("<none>"));
        };
        strip->onColor = [this](int i, std::optional<core::TabColor> c) {
            log.push_back("color " + std::to_string(i) + " " + (c ? core::toString(*c) : "<none>"));
        };
        strip->onPin = [this](int i, bool pin) {
            log.push_back("pin " + std::to_string(i) + (pin ? " on" : " off"));
        };
        strip->onSplit = [this](std::optional<int> i) {
            log.push_back("split " + (i ? std::to_string(*i) : "off"));
        };
        strip->onSavePreset = [this](std::string name) { log.push_back("save " + name); };
        strip->onUngroup = [this] { log.push_back("ungroup"); };
        strip->askName = [this](std::string title, std::optional<std::string>, std::string value) {
            log.push_back("ask " + title + " [" + value + "]");
            return answer;
        };
    }
    // Pinned tab 0 at x 4..44; unpinned tabs from x 44 in slots of the remaining width.
    double tabX(int i) const {
        return i == 0 ? 20 : strip->shape().tabsX + (i - 1) * strip->shape().tabWidth + 10;
    }
    std::shared_ptr<Menu> menuOf(int i) { return strip->menuFor({tabX(i), 15}); }
    // Opens the menu and chooses an item (and one of its submenu), as the user would.
    void pick(const std::shared_ptr<Menu>& menu, std::size_t index,
              std::optional<std::size_t> inSubmenu = {}) {
        if (!menu->isOpen()) {
            menu->popUp({100, 100});
        }
        EXPECT_TRUE(menu->choose(index));
        if (inSubmenu) {
            ASSERT_TRUE(menu->openSubmenu());
            EXPECT_TRUE(menu->openSubmenu()->choose(*inSubmenu));
        }
        // The closed panels go before the menus that drew them.
        desk->runUntilIdle();
    }

    std::vector<ui::DisplayEntry> displays{{1, "Built-in", {0, 0, 1440, 900}}};
    std::optional<std::string> answer;
};

} // namespace

TEST_F(TabStripMenuTest, APinnedTabOffersUnpinAndSplitRight) {
    auto menu = menuOf(0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(shown(*menu),
              (Lines{"Remove from Group", "Close Tab", "-", "Rename Tab…", "Color >", "Unpin Tab",
                     "Split Right", "-", "Save Group…", "Minimize Group", "Ungroup Tabs"}));
    pick(menu, 5);
    EXPECT_EQ(log.back(), "pin 0 off");
}

TEST_F(TabStripMenuTest, AMarkedTabTicksItsColourAndAnUnmarkedOneTicksNone) {
    auto colours = [&](int i) { return shown(*menuOf(i)->items[4].submenu); };
    EXPECT_EQ(colours(2), (Lines{"Red", "Orange", "Yellow", "Green [x]", "Blue", "Purple", "Gray", "None"}));
    EXPECT_EQ(colours(1).back(), "None [x]");
    pick(menuOf(2), 4, 7);
    EXPECT_EQ(log.back(), "color 2 <none>");
}

TEST_F(TabStripMenuTest, SplitItemsFollowThePairAndTheShownTab) {
    // The shown tab (3) is in the pair: the split submenu offers the arrangement.
    EXPECT_EQ(shown(*menuOf(2)->items[6].submenu),
              (Lines{"Arrange Top and Bottom", "Swap Panes", "Center Divider", "-", "Exit Split View"}));
    strip->update(strip->items(), 1);
    EXPECT_EQ(shown(*menuOf(2)->items[6].submenu), Lines{"Exit Split View"});
    // On the shown tab outside the pair, and on a resting tab, "Split Right" is there but disabled.
    EXPECT_EQ(shown(*menuOf(1))[6], "Split Right (off)");
    auto resting = strip->items();
    resting[0].dimmed = true;
    strip->update(resting, 1);
    EXPECT_EQ(shown(*menuOf(0))[6], "Split Right (off)");
}

TEST_F(TabStripMenuTest, TheMoveItemFollowsTheOtherDisplays) {
    EXPECT_EQ(shown(*menuOf(1)).size(), 11u);
    displays.push_back({2, "Side", {1440, 0, 1920, 1080}});
    auto menu = menuOf(1);
    EXPECT_EQ(menu->items[8].title, "Move to Other Display");
    EXPECT_EQ(menu->items[8].tag, 2);
    displays.push_back({3, "Top", {0, 900, 1440, 900}});
    EXPECT_EQ(shown(*menuOf(1)->items[8].submenu), (Lines{"Side", "Top"}));
}

TEST_F(TabStripMenuTest, NoMenuOnTheBackgroundNorDuringAPress) {
    EXPECT_FALSE(strip->menuFor({590, 15}));
    press(tabX(1));
    EXPECT_FALSE(strip->menuFor({tabX(1), 15}));
    release(tabX(1));
    rightClick(tabX(1));
    ASSERT_TRUE(platform::appkit::openMenu());
    EXPECT_EQ(platform::appkit::openMenu()->items[1].title, "Close Tab");
    pick(platform::appkit::openMenu(), 1);
    EXPECT_EQ(log.back(), "close 1");
}

TEST_F(TabStripMenuTest, RenamingTrimsToNoneAndCancellingChangesNothing) {
    answer = "";
    pick(menuOf(1), 3);
    answer = std::nullopt;
    pick(menuOf(1), 3);
    EXPECT_EQ(log, (Lines{"ask Tab name (leave empty for the window title) [Tab 1]", "rename 1 <none>",
                          "ask Tab name (leave empty for the window title) [Tab 1]"}));
}

// The prompt is modal: while it is open the tab may go, or the whole group may end.
TEST_F(TabStripMenuTest, ARenameWhoseTabWentDuringThePromptDoesNothing) {
    strip->askName = [this](std::string, std::optional<std::string>, std::string) {
        auto rest = strip->items();
        rest.erase(rest.begin() + 1);
        strip->update(rest, 0);
        return std::optional<std::string>("Shopping");
    };
    pick(menuOf(1), 3);
    EXPECT_TRUE(log.empty());

    strip->askName = [this](std::string, std::optional<std::string>, std::string) {
        strip->retire();
        return std::optional<std::string>("Work");
    };
    pick(menuOf(2), 8);
    EXPECT_TRUE(log.empty());
}

TEST_F(TabStripMenuTest, SavingAGroupNeedsAName) {
    answer = "";
    pick(menuOf(1), 8);
    answer = "Work";
    pick(menuOf(1), 8);
    EXPECT_EQ(log.back(), "save Work");
    EXPECT_EQ(std::count(log.begin(), log.end(), "save Work"), 1);
}

// A command that waits holds the window number: it finds the tab again, or does nothing when it went.
TEST_F(TabStripMenuTest, AMenuCommandArrivingAfterItsTabWentDoesNothing) {
    auto menu = menuOf(1);
    menu->popUp({100, 100});
    auto rest = strip->items();
    rest.erase(rest.begin() + 1);
    strip->update(rest, 0);
    pick(menu, 1);
    EXPECT_TRUE(log.empty());

    menu = menuOf(2); // the tab of window 1003
    menu->popUp({100, 100});
    auto reordered = strip->items();
    std::swap(reordered[1], reordered[2]);
    strip->update(reordered, 0);
    pick(menu, 5);
    EXPECT_EQ(log, Lines{"pin 1 on"});
}

// The prompt runs inside the click on the menu item: while it waits, the main queue runs on (as the nested
// loop of a modal session does), and the closed menu's panel goes meanwhile. Answered either way, again and
// again, nothing may touch that panel once the click's handling returns.
TEST_F(TabStripMenuTest, SavingAGroupFromAClickOnItsItemSurvivesEveryAnswerToThePrompt) {
    using platform::appkit::keyCodeOf;
    strip->askName = ui::NamePrompt::ask;
    struct Case {
        std::vector<int> keys;
        std::optional<std::string> saved;
    };
    const std::vector<Case> cases{{{Qt::Key_Escape}, std::nullopt},
                                  {{Qt::Key_W, Qt::Key_O, Qt::Key_R, Qt::Key_K, Qt::Key_Return}, "work"}};
    for (int round = 0; round < 10; ++round) {
        for (const auto& c : cases) {
            log.clear();
            platform::appkit::setModalResponder([this, &c](platform::appkit::Alert&) {
                desk->runUntilIdle();
                for (int key : c.keys) {
                    desk->keyDown(keyCodeOf(key));
                    desk->keyUp(keyCodeOf(key));
                    desk->runUntilIdle();
                }
            });
            rightClick(tabX(1));
            auto menu = platform::appkit::openMenu();
            ASSERT_TRUE(menu);
            const auto described = menu->window()->describe();
            const auto& item = *described.asDictionary()->at("items").asArray()->at(8).asDictionary();
            ASSERT_EQ(item.at("title").asString().value_or(""), "Save Group…");
            const auto row = item.at("frame").asRect().value();
            desk->mouseDown({row.midX(), row.midY()});
            desk->mouseUp({row.midX(), row.midY()});
            desk->runUntilIdle();
            EXPECT_FALSE(platform::appkit::openMenu());
            EXPECT_EQ(log, c.saved ? Lines{"save " + *c.saved} : Lines{});
        }
    }
    platform::appkit::setModalResponder(nullptr);
}
