/*
 * Tests the status-bar menu by rebuilding it from an AppMenu::State snapshot and reading its items
 * as text lines through test::shown, where "-" is a separator, "(off)" a disabled item and " >" an
 * item with a submenu. The fixture's provider lambda returns the member snapshot on each rebuild,
 * so a test fills snapshot first and then rebuilds or opens the menu. The file also covers the
 * static helpers that truncate titles and name groups, and the status icon with its badge.
 */
#include "CorvaneUI/menu/AppMenu.h"
#include "CorvaneUI/menu/StatusIcon.h"
#include "core/text/L10n.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/StatusItem.h"
#include "support/DesktopFixture.h"
#include "ui/MenuLines.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::ui::AppMenu;
using Lines = std::vector<std::string>;

namespace {

class AppMenuTest : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        core::L10n::setLanguage(core::Language::en);
        // The lambda returns the State by value, so every rebuild gets a copy of whatever snapshot
        // holds at that moment.
        menu = std::make_unique<AppMenu>([this] { return snapshot; });
    }
    void TearDown() override {
        // The menu is released before the desktop fixture tears down, the reverse of the order
        // SetUp built them in.
        menu.reset();
        DesktopFixture::TearDown();
    }
    Lines rebuilt() {
        menu->rebuild();
        return test::shown(*menu->menu);
    }

    AppMenu::State snapshot;
    std::unique_ptr<AppMenu> menu;
};

TEST_F(AppMenuTest, WithNoGroupsTheMenuShowsTheirAbsenceAndDisablesWhatNeedsThem) {
    // With an empty snapshot, the find item and the items that act on groups are disabled, and "No
    // Groups" stands in for the group list.
    EXPECT_EQ(rebuilt(),
              (Lines{"Group Windows…", "Find Tab… (off)", "-", "Groups (off)", "No Groups (off)",
                     "Ungroup All (off)", "-", "Help & Support >", "Settings…", "-", "Quit Corvane"}));
}

TEST_F(AppMenuTest, EveryConditionalPartAppearsOnlyWithItsCondition) {
    snapshot.update = "2.1";
    snapshot.groupApp = "Notes";
    snapshot.canRestore = true;
    snapshot.presets = {"Morning"};
    snapshot.groups = {{"A", "B"}};
    snapshot.active = {1};
    snapshot.groupIDs = {core::Uuid::random()};
    const auto lines = rebuilt();
    // Each set field adds its own part. update adds the restart item, groupApp the group-all item,
    // and canRestore the restore item. presets adds the saved-groups section with a delete
    // submenu. The one group, shown at tab index 1, is titled "B +1 more".
    EXPECT_EQ(lines, (Lines{"Update and Restart (2.1)", "-", "Group All Notes Windows", "Group Windows…",
                            "Find Tab…", "-", "Groups (off)", "B +1 more >", "Restore Previous Groups",
                            "Ungroup All", "-", "Saved Groups (off)", "Morning", "Delete Saved Group >", "-",
                            "Help & Support >", "Settings…", "-", "Quit Corvane"}));
}

TEST_F(AppMenuTest, TheFindItemShowsTheShortcutOnlyWhenItIsOn) {
    snapshot.groups = {{"A"}};
    rebuilt();
    const auto findItem = [&] {
        for (const auto& item : menu->menu->items) {
            if (item.title.starts_with("Find Tab")) {
                return item;
            }
        }
        return platform::appkit::MenuItem{};
    };
    // Without findShortcut the item has no key equivalent, and with it the item shows
    // Control-Option-F.
    EXPECT_EQ(platform::appkit::keyEquivalentText(findItem()), "");
    snapshot.findShortcut = true;
    rebuilt();
    EXPECT_EQ(platform::appkit::keyEquivalentText(findItem()), "⌃⌥F");
}

TEST_F(AppMenuTest, ChoosingATabNamesItsGroupByIdAndItsWindowAsSnapshotted) {
    const auto third = core::Uuid::random();
    snapshot.groups = {{"a"}, {"b"}, {"c1", "c2"}};
    snapshot.groupIDs = {core::Uuid::random(), core::Uuid::random(), third};
    snapshot.windows = {{11}, {12}, {13, 14}};
    std::vector<std::pair<core::Uuid, std::uint32_t>> chosen;
    menu->onSelectTab = [&](const core::Uuid& id, std::uint32_t window) { chosen.emplace_back(id, window); };
    rebuilt();
    // With three groups, the lines run Group Windows…, Find Tab…, separator, Groups header, then
    // one line per group, so index 6 is the third group.
    const auto& groupItem = menu->menu->items.at(6);
    ASSERT_TRUE(groupItem.submenu);
    const auto& tab = groupItem.submenu->items.at(1);
    // Item 1 of that submenu is "c2", so choosing it must report the third group's id and window
    // 14, the second window in that group's list.
    tab.action(tab);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], std::make_pair(third, std::uint32_t{14}));
    // With no active index, the first tab is the shown one and carries the mark. The tooltip lists
    // every tab, one per line.
    EXPECT_EQ(test::shown(*groupItem.submenu), (Lines{"c1 [x]", "c2"}));
    EXPECT_EQ(groupItem.toolTip, "c1\nc2");
}

TEST_F(AppMenuTest, TheMenuIsRebuiltFromAFreshSnapshotEachTimeItOpens) {
    auto item = menu->makeStatusItem();
    ASSERT_TRUE(item->button());
    EXPECT_EQ(item->button()->accessibilityLabel(), "Corvane");
    snapshot.groups = {{"Later"}};
    snapshot.groupIDs = {core::Uuid::random()};
    // Clicking opens the menu, which rebuilds from the snapshot as changed after the item was
    // made. Index 4 is then the first group's line.
    ASSERT_TRUE(item->performClick());
    desk->runUntilIdle();
    EXPECT_EQ(test::shown(*menu->menu).at(4), "Later >");
    // Ends the open menu's tracking so that no menu stays open after the test.
    menu->menu->cancelTracking();
}

struct Truncation {
    std::string title;
    std::size_t limit;
    std::string shown;
};

TEST(AppMenuTitles, TruncateCountsCharactersAsTheUserSeesThem) {
    const std::string e48(48, 'e');
    const std::vector<Truncation> cases{
        {e48, 48, e48},
        {e48 + "f", 48, std::string(47, 'e') + "…"},
        {"", 48, "—"},
        // Seven flags are seven characters, not fourteen code points.
        {"🇰🇷🇰🇷🇰🇷🇰🇷🇰🇷🇰🇷🇰🇷", 7, "🇰🇷🇰🇷🇰🇷🇰🇷🇰🇷🇰🇷🇰🇷"},
        {"한국어제목입니다", 4, "한국어…"},
    };
    // The limit counts characters as the user sees them. A title at the limit is kept whole. A
    // longer one keeps limit − 1 characters plus an ellipsis, so 49 characters at limit 48 give 47
    // plus "…", and eight Korean syllables at limit 4 give three plus "…". An empty title shows an
    // em dash.
    for (const auto& c : cases) {
        EXPECT_EQ(AppMenu::truncateTitle(c.title, c.limit), c.shown) << c.title;
    }
}

TEST(AppMenuTitles, AGroupIsTitledByItsShownTab) {
    core::L10n::setLanguage(core::Language::en);
    const std::string long33(33, 'x');
    // The shown tab, index 1, is cut to 32 characters: its 33 x's become 31 x's plus "…". Then "
    // +2 more" counts the other tabs.
    EXPECT_EQ(AppMenu::groupTitle({"a", long33, "c"}, 1), std::string(31, 'x') + "… +2 more");
    EXPECT_EQ(AppMenu::groupTitle({"", "b"}, 0), "— +1 more");
    EXPECT_EQ(AppMenu::groupTitle({"a", "b"}, 5), "a +1 more") << "an index outside uses the first tab";
    // No tabs gives the em dash alone, and a single tab gets no "more" suffix.
    EXPECT_EQ(AppMenu::groupTitle({}, 0), "—");
    EXPECT_EQ(AppMenu::groupTitle({"only"}, 0), "only");
}

TEST_F(AppMenuTest, TheBadgedIconHasItsDotInTheTopRightCornerWithAClearRing) {
    const auto base = ui::StatusIcon::glyph();
    // The plain glyph is an 18 by 16 point template image. badged() adds the dot to a copy of it.
    EXPECT_EQ(base.size(), (Size{18, 16}));
    EXPECT_TRUE(base.isTemplate);
    EXPECT_EQ(base.accessibilityDescription, "Corvane");
    const auto dotted = ui::StatusIcon::badged(base);
    // Pixels at scale 2, top-left origin: the dot's centre is at (15, 3) points.
    const auto alphaAt = [&](double x, double y) {
        // Point coordinates are doubled into pixel coordinates of the scale-2 image and cut to
        // whole pixels.
        return dotted.pixels.pixelColor(int(x * 2), int(y * 2)).alpha();
    };
    EXPECT_EQ(alphaAt(15, 3), 255) << "the dot";
    // The outline's top edge runs through the ring.
    EXPECT_GT(base.pixels.pixelColor(23, 3).alpha(), 0) << "the outline without the dot";
    // (11.5, 1.75) points is pixel (23, 3), the same pixel the assertion above found opaque in the
    // plain glyph, so the badge has cleared a ring there around the dot.
    EXPECT_EQ(alphaAt(11.5, 1.75), 0) << "the ring is cleared over the outline";
}

} // namespace
