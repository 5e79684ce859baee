/*
 * Tests FindTabs, which shows a window listing every tab of every engine group and switches to the
 * tab the user picks. It also registers and releases a global shortcut that opens it. A pick
 * checks the shell's active callback and finds the window again in the engine's current groups, so
 * the tab is found even if it moved after the list was shown. Registration failures are logged
 * once and tried again on the next call, and destroying the finder releases the shortcut. The hub
 * fixture checks that the command hub passes the engine and the shortcut setting on and wires each
 * strip's find button to open the finder.
 */
#include "Corvane/session/FindTabs.h"

#include "Corvane/hub/Interaction.h"
#include "app/engine/EngineFixture.h"
#include "core/text/L10n.h"
#include "platform/appkit/Application.h"
#include "platform/sim/SimServices.h"

#include <QLineEdit>

using namespace corvane;
using namespace corvane::app;
namespace psystem = platform::system;

namespace {

// The tab finder over the engine stories' desktop with one more Mail window: Notes' Groceries and Mail's
// Inbox in group 1, Notes' Recipes and Mail's Drafts in group 2.
class FindTabsTest : public test::EngineTest {
public:
    // The application object must exist before any finder window is made. The finder holds the
    // engine only as a weak reference, set here.
    void SetUp() override {
        EngineTest::SetUp();
        platform::appkit::ensureApplication();
        m2 = desk->addWindow(mail, {.frame = {350, 250, 700, 500}, .title = "Drafts"});
        desk->runUntilIdle();
        find = FindTabs::make();
        find->engine = engine;
    }
    // The language goes back to English so the Korean test does not affect later tests. The finder
    // is destroyed before the base TearDown, so its shortcut is released before the engine fixture
    // is gone.
    void TearDown() override {
        core::L10n::setLanguage(core::Language::en);
        find.reset();
        EngineTest::TearDown();
    }

    // first and second keep the group identifiers that tests pass to renameTab, moveTab and
    // ungroup.
    void twoGroups() {
        first = group({n1, m1});
        second = group({n2, m2});
    }
    platform::sim::SimServices& services() { return desk->services(); }
    // Returns whether the simulated services had a registration for the key; running until idle
    // lets the handler open the finder before the caller looks.
    bool pressShortcut() {
        const bool registered = services().pressHotKey(FindTabs::hotKeyCode, FindTabs::hotKeyModifiers);
        desk->runUntilIdle();
        return registered;
    }
    // Pulls one string member out of every finder entry, in list order, through a pointer to
    // member.
    std::vector<std::string> column(std::string ui::TabFinderEntry::*field) const {
        std::vector<std::string> values;
        for (const auto& entry : find->finder->entries()) {
            values.push_back(entry.*field);
        }
        return values;
    }
    // Filtering happens when the field's text changes, so the shown indices can be read straight
    // after setText.
    std::vector<int> search(const std::string& text) {
        find->finder->field().setText(QString::fromStdString(text));
        return find->finder->shown();
    }
    // Counts exact matches of a whole line in the system log, so a repeated failure would show up
    // as 2.
    int systemLogged(std::string_view line) const {
        return int(std::count(systemLog.begin(), systemLog.end(), line));
    }
    // Finds the group that currently holds the window; the exception fails the test if the window
    // is in no group.
    const core::TabGroup& groupOf(std::uint32_t window) const {
        for (const auto& g : engine->groups) {
            if (g.indexOf(window)) {
                return g;
            }
        }
        throw std::runtime_error("not grouped");
    }

    std::uint32_t m2 = 0;
    core::Uuid first, second;
    std::shared_ptr<FindTabs> find;
};

// The exact line expected in the system log when the shortcut is already registered elsewhere.
constexpr std::string_view takenLine = "Corvane: 탭 찾기 단축키를 못 걺 (-9878, 다른 앱이 씀?)";

} // namespace

// The shortcut is registered and its press is delivered, but with no groups there is nothing to
// list, so no finder is created.
TEST_F(FindTabsTest, TheShortcutWithNoGroupsDoesNothing) {
    find->setHotKey(true);
    EXPECT_TRUE(pressShortcut());
    EXPECT_FALSE(find->finder);
}

// Entries follow group order and then tab order within each group. For this unnamed tab the search
// terms are the shown title, the window title and the application name, so Inbox appears twice.
TEST_F(FindTabsTest, TheShortcutListsEveryTabOfEveryGroupInOrder) {
    twoGroups();
    find->setHotKey(true);
    EXPECT_EQ(services().registeredHotKeys(), 1u);
    pressShortcut();
    ASSERT_TRUE(find->finder);
    EXPECT_TRUE(find->finder->window().isVisible());
    EXPECT_EQ(column(&ui::TabFinderEntry::title),
              (std::vector<std::string>{"Groceries", "Inbox", "Recipes", "Drafts"}));
    EXPECT_EQ(
        column(&ui::TabFinderEntry::detail),
        (std::vector<std::string>{"Notes · Group 1", "Mail · Group 1", "Notes · Group 2", "Mail · Group 2"}));
    EXPECT_EQ(find->finder->entries()[1].search, (std::vector<std::string>{"Inbox", "Inbox", "Mail"}));
    EXPECT_TRUE(find->finder->entries()[0].icon);
}

TEST_F(FindTabsTest, TheGroupTextIsInTheUsersLanguage) {
    twoGroups();
    core::L10n::setLanguage(core::Language::ko);
    find->show();
    EXPECT_EQ(
        column(&ui::TabFinderEntry::detail),
        (std::vector<std::string>{"Notes · 묶음 1", "Mail · 묶음 1", "Notes · 묶음 2", "Mail · 묶음 2"}));
}

// Search ignores case, and "notes shop" matches because each word is found in some term of the
// entry: the application name and the tab's name.
TEST_F(FindTabsTest, ANamedTabShowsItsNameAndIsFoundByNameAndByWindowTitle) {
    twoGroups();
    engine->renameTab(first, 0, "Shopping");
    find->show();
    EXPECT_EQ(find->finder->entries()[0].title, "Shopping");
    EXPECT_EQ(search("shopping"), std::vector<int>{0});
    EXPECT_EQ(search("groceries"), std::vector<int>{0});
    EXPECT_EQ(search("notes shop"), std::vector<int>{0});
}

// In every case Drafts (m2) is not the shown tab when picked. The regroup case gives Drafts a new
// group, so the pick must look the window up again rather than trust the group it was listed
// under.
TEST_F(FindTabsTest, APickSwitchesToTheTabWhereverItIsNow) {
    struct Case {
        std::string story;
        std::function<void(FindTabsTest&)> change;
    };
    const std::vector<Case> cases{
        {"unchanged", [](FindTabsTest&) {}},
        {"moved inside its group", [](FindTabsTest& t) { t.engine->moveTab(t.second, 1, 0); }},
        {"in another group now",
         [](FindTabsTest& t) {
             t.engine->ungroup(t.second);
             t.desk->runUntilIdle();
             t.group({t.n2, t.m2});
         }},
    };
    for (const auto& c : cases) {
        // Each round starts from no groups so the two groups are formed afresh.
        engine->ungroupAll();
        desk->runUntilIdle();
        twoGroups();
        find->show();
        c.change(*this);
        desk->runUntilIdle();
        ASSERT_NE(groupOf(m2).activeTab()->windowID, m2) << c.story;
        find->finder->field().setText("drafts");
        find->finder->pickSelected();
        desk->runUntilIdle();
        const auto& g = groupOf(m2);
        EXPECT_EQ(g.activeTab()->windowID, m2) << c.story;
        EXPECT_EQ(frontmostOf({n2, m2}), m2) << c.story;
    }
}

// The picked window is in no group, so the engine's groups stay exactly as they were.
TEST_F(FindTabsTest, APickedTabThatLeftEveryGroupDoesNothing) {
    twoGroups();
    find->show();
    engine->ungroup(second);
    desk->runUntilIdle();
    const auto before = engine->groups;
    search("drafts");
    find->finder->pickSelected();
    desk->runUntilIdle();
    EXPECT_EQ(engine->groups, before);
    // Direct calls with an index past the one-window list and with no engine must just return.
    FindTabs::pick(engine, {m2}, 5);
    FindTabs::pick({}, {m2}, 0);
}

// While the callback says inactive, group 2 keeps tab 0 shown. Once it says active, the same pick
// shows Drafts at index 1.
TEST_F(FindTabsTest, APickWhileTheShellIsInactiveDoesNothing) {
    twoGroups();
    bool active = false;
    find->active = [&active] { return active; };
    find->show();
    search("drafts");
    find->finder->pickSelected();
    desk->runUntilIdle();
    EXPECT_EQ(groupOf(m2).active, 0);

    active = true;
    find->show();
    search("drafts");
    find->finder->pickSelected();
    desk->runUntilIdle();
    EXPECT_EQ(groupOf(m2).active, 1);
}

// The second show makes a new window and closes the old one, so exactly one visible "Find Tab"
// window remains.
TEST_F(FindTabsTest, ShowingAgainClosesTheFinderShownBefore) {
    twoGroups();
    find->show();
    auto* before = &find->finder->window();
    find->show();
    EXPECT_NE(&find->finder->window(), before);
    EXPECT_TRUE(find->finder->window().isVisible());
    const auto windows = platform::appkit::windows();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](auto* w) { return w->isVisible() && w->title() == "Find Tab"; }),
              1);
}

// Turning the shortcut on twice registers it only once, and turning it off lets it go, so a press
// finds no registration.
TEST_F(FindTabsTest, OffUnregistersAndOnRegistersAgainWithTheSameHandler) {
    twoGroups();
    find->setHotKey(true);
    find->setHotKey(true);
    EXPECT_EQ(services().registeredHotKeys(), 1u);
    find->setHotKey(false);
    EXPECT_EQ(services().registeredHotKeys(), 0u);
    EXPECT_FALSE(pressShortcut());

    // A handler installed meanwhile would be replaced by a second installation.
    int seen = 0;
    psystem::installHotKeyHandler([&](const psystem::HotKeyID& id) {
        EXPECT_EQ(id, FindTabs::hotKeyID);
        ++seen;
    });
    find->setHotKey(true);
    EXPECT_EQ(services().registeredHotKeys(), 1u);
    EXPECT_TRUE(pressShortcut());
    // The foreign handler saw the press, so turning the shortcut on again registered the key
    // without installing the finder's handler a second time.
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(find->handlerInstalled);
}

// While the key is taken, registration fails and the failure is logged once. After release, the
// next call registers it and logs nothing more.
TEST_F(FindTabsTest, ATakenShortcutIsLoggedAndTriedAgainOnTheNextCall) {
    services().takeHotKey(FindTabs::hotKeyCode, FindTabs::hotKeyModifiers);
    find->setHotKey(true);
    EXPECT_FALSE(find->hotkey);
    EXPECT_EQ(systemLogged(takenLine), 1);

    services().takeHotKey(FindTabs::hotKeyCode, FindTabs::hotKeyModifiers, false);
    find->setHotKey(true);
    EXPECT_TRUE(find->hotkey);
    EXPECT_EQ(services().registeredHotKeys(), 1u);
    EXPECT_EQ(systemLogged(takenLine), 1);
}

// Destroying the finder alone releases its registration.
TEST_F(FindTabsTest, AFinderThatGoesAwayLetsItsShortcutGo) {
    twoGroups();
    find->setHotKey(true);
    find.reset();
    EXPECT_EQ(services().registeredHotKeys(), 0u);
}

namespace {

// The command hub with the tab finder: the settings give it the engine and the shortcut, the strips open it.
class FindTabsHubTest : public FindTabsTest {
public:
    // The finder's engine is cleared so the first hub test can show that the hub sets it. The
    // settings file lives in the test home. wire records each strip's commands under its panel
    // number, so tests can press a strip's buttons.
    void SetUp() override {
        FindTabsTest::SetUp();
        find->engine.reset();
        store = std::make_unique<core::SettingsStore>(home.path() / "settings.json",
                                                      std::chrono::system_clock::now());
        StripSurface surface;
        surface.wire = [this](TabBar& bar, StripCommands commands) {
            wired[bar.panelNumber()] = std::move(commands);
        };
        hub = Interaction::make(engine, *store, surface, find);
        hub->start();
    }
    // The hub is stopped before it is released, and both happen before the finder fixture tears
    // down.
    void TearDown() override {
        if (hub) {
            hub->stop();
        }
        hub.reset();
        FindTabsTest::TearDown();
    }
    // Changes only the shortcut flag of the stored settings and hands the whole settings to the
    // hub.
    void applyShortcut(bool on) {
        auto s = store->settings();
        s.findShortcut = on;
        hub->applySettings(s);
    }

    std::unique_ptr<core::SettingsStore> store;
    std::shared_ptr<Interaction> hub;
    std::map<std::uint32_t, StripCommands> wired;
};

} // namespace

// A taken key is logged through the hub as well. Once freed, the setting registers it, and turning
// the setting off releases it.
TEST_F(FindTabsHubTest, SettingsGiveTheFinderTheEngineAndTheShortcut) {
    EXPECT_EQ(find->engine.lock(), engine);
    EXPECT_EQ(services().registeredHotKeys(), 0u);
    services().takeHotKey(FindTabs::hotKeyCode, FindTabs::hotKeyModifiers);
    applyShortcut(true);
    EXPECT_EQ(systemLogged(takenLine), 1);
    services().takeHotKey(FindTabs::hotKeyCode, FindTabs::hotKeyModifiers, false);
    applyShortcut(true);
    EXPECT_EQ(services().registeredHotKeys(), 1u);
    applyShortcut(false);
    EXPECT_EQ(services().registeredHotKeys(), 0u);
}

// The strip is looked up by the panel number of group first's bar; its find command opens a finder
// listing all four tabs.
TEST_F(FindTabsHubTest, TheStripsFindButtonOpensTheFinder) {
    twoGroups();
    auto& strip = wired.at(engine->bar(first)->panelNumber());
    ASSERT_TRUE(strip.onFindTabs);
    strip.onFindTabs();
    ASSERT_TRUE(find->finder);
    EXPECT_EQ(find->finder->entries().size(), 4u);
}
