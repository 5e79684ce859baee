/*
 * Tests the shell's status menu: the snapshot that menuState builds from the engine's groups,
 * choosing groups and tabs through the simulated menu, the permission gate on window commands, and
 * the update badge on the status item. The fixture sets English text, installs the menu and marks
 * the shell active. Tests then click the status item and walk the open menu the way a user would.
 * A tab or group that has gone since the menu opened is expected to be chosen as nothing, not
 * replaced by whatever now sits in its place.
 */
#include "Corvane/updates/Updates.h"
#include "CorvaneUI/menu/AppMenu.h"
#include "CorvaneUI/onboarding/OnboardingWindowController.h"
#include "CorvaneUI/settings/SettingsWindowController.h"
#include "app/shell/ShellFixture.h"
#include "core/text/L10n.h"
#include "platform/appkit/Bundle.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/StatusItem.h"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

class ShellMenu : public test::ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        core::L10n::setLanguage(core::Language::en);
        shell->installMenu();
        shell->active = true;
    }
    // Opens the status menu as a user clicks it; the open menu.
    std::shared_ptr<platform::appkit::Menu> open() {
        // performClick must report the click as handled. The menu is actually opened during
        // runUntilIdle.
        EXPECT_TRUE(shell->statusItem->performClick());
        desk->runUntilIdle();
        return platform::appkit::openMenu();
    }
    // Returns the first item whose title starts with the prefix. If none does, it records a
    // failure and falls back to 0, so the test carries on to its later checks.
    std::size_t indexOf(const platform::appkit::Menu& menu, std::string_view prefix) {
        for (std::size_t i = 0; i < menu.items.size(); ++i) {
            if (menu.items[i].title.starts_with(prefix)) {
                return i;
            }
        }
        ADD_FAILURE() << "no item " << prefix;
        return 0;
    }
};

TEST_F(ShellMenu, TheSnapshotListsEachGroupByIdWithItsShownTabAndIcons) {
    // The group is created with active tab 2, so the snapshot shows active 2. canRestore is false
    // because nothing is pending, and no update has been set.
    const auto id = group({n1, n2, m1}, 2);
    const auto state = shell->menuState();
    ASSERT_EQ(state.groups.size(), 1u);
    EXPECT_EQ(state.groups[0], (std::vector<std::string>{"Groceries", "Recipes", "Inbox"}));
    EXPECT_EQ(state.groupIDs, std::vector<core::Uuid>{id});
    EXPECT_EQ(state.active, std::vector<int>{2});
    ASSERT_EQ(state.icons.at(0).size(), 3u);
    EXPECT_FALSE(state.canRestore);
    EXPECT_FALSE(state.update);
}

TEST_F(ShellMenu, ChoosingATabInTheStatusMenuSwitchesToIt) {
    const auto id = group({n1, m1});
    auto menu = open();
    ASSERT_TRUE(menu);
    // The group's item carries the title of its shown tab, which is Groceries while tab 0 is
    // active.
    const auto groupItem = indexOf(*menu, "Groceries");
    ASSERT_TRUE(menu->choose(groupItem));
    auto tabs = menu->openSubmenu();
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(tabs->choose(1));
    desk->runUntilIdle();
    EXPECT_EQ(engine->groups.at(0).active, 1);
    EXPECT_EQ(engine->groups.at(0).id, id);
    EXPECT_EQ(frontmostOf({n1, m1}), m1);
}

TEST_F(ShellMenu, ATabThatClosedWhileTheMenuWasOpenIsChosenAsNothing) {
    group({n1, n2, m1});
    auto menu = open();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->choose(indexOf(*menu, "Groceries")));
    auto tabs = menu->openSubmenu();
    ASSERT_TRUE(tabs);
    // Recipes closes while the user reads the list; Inbox is now the second tab.
    desk->destroyWindow(n2);
    desk->advance(1s);
    desk->runUntilIdle();
    ASSERT_EQ(engine->groups.at(0).tabs.size(), 2u);

    // Index 1 was Recipes when the submenu opened. Choosing it now selects nothing, so Groceries
    // stays active and in front.
    ASSERT_TRUE(tabs->choose(1));
    desk->runUntilIdle();
    EXPECT_EQ(engine->groups.at(0).active, 0) << "Inbox is not chosen in its place";
    EXPECT_EQ(frontmostOf({n1, m1}), n1);
}

TEST_F(ShellMenu, AGroupThatVanishedWhileTheMenuWasOpenIsChosenAsNothing) {
    const auto first = group({n1, n2});
    // The snapshot keeps the old group's id. After ungrouping, a new group sits at index 0, and
    // selecting by the old id leaves it untouched.
    const auto snapshot = shell->menuState();
    engine->ungroupAll();
    desk->runUntilIdle();
    const auto left = group({n2, m1});
    shell->selectTab(first, n2);
    shell->selectGroup(first);
    desk->runUntilIdle();
    EXPECT_EQ(engine->groups.at(0).id, left);
    EXPECT_EQ(engine->groups.at(0).active, 0) << "the new group at the old index is left alone";
    EXPECT_EQ(snapshot.groupIDs.at(0), first);
}

TEST_F(ShellMenu, WithoutThePermissionWindowCommandsShowOnboardingAndChangeNothing) {
    const auto id = group({n1, m1});
    // With the shell inactive, each command must show onboarding and leave the single group as it
    // was, with active 0.
    shell->active = false;
    const std::vector<std::pair<const char*, std::function<void()>>> commands{
        {"select group", [&] { shell->selectGroup(id); }},
        {"select tab", [&] { shell->selectTab(id, m1); }},
        {"ungroup all", [&] { shell->ungroupAll(); }},
        {"restore", [&] { shell->restoreGroups(); }},
        {"group the front app", [&] { shell->groupFrontApp(); }},
        {"pick windows", [&] { shell->pickWindows(*shell->menu); }},
    };
    for (const auto& [name, command] : commands) {
        // Onboarding is cleared before each command so that every command is checked for showing
        // it on its own.
        shell->onboarding.reset();
        command();
        desk->runUntilIdle();
        EXPECT_TRUE(onboardingShown()) << name;
        EXPECT_EQ(engine->groups.size(), 1u) << name;
        EXPECT_EQ(engine->groups.at(0).active, 0) << name;
    }
    shell->onboarding.reset();
    // Settings stay reachable without the permission and do not bring up onboarding.
    shell->openSettings();
    EXPECT_FALSE(onboardingShown()) << "the settings open without the permission";
}

TEST_F(ShellMenu, AReadyUpdateDotsTheIconAndItsGoingRestoresThePlainOne) {
    std::vector<bool> told;
    shell->onUpdateChanged = [&](bool ready) { told.push_back(ready); };
    shell->updates->onChange = [this] { shell->refreshUpdateBadge(); };
    auto* button = shell->statusItem->button();
    ASSERT_TRUE(button);
    const auto plain = button->image()->pixels;

    // A ready version changes both the accessibility label and the icon pixels, and is logged
    // once. Clearing it brings back the exact plain pixels, and onUpdateChanged hears true and
    // then false.
    shell->updates->setReady("2.0", [] {});
    EXPECT_EQ(button->accessibilityLabel(), "Corvane, Update available");
    EXPECT_NE(button->image()->pixels, plain);
    EXPECT_EQ(shellLogged("새 판 2.0 있음: 메뉴 맨 위 · 아이콘 점"), 1);

    shell->updates->setReady(std::nullopt, {});
    EXPECT_EQ(button->accessibilityLabel(), "Corvane");
    EXPECT_EQ(button->image()->pixels, plain);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

} // namespace
