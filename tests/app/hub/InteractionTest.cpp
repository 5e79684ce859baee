/*
 * Exercises the Interaction hub over the engine fixture: group keys published through the shared
 * state, drops and shortcuts reaching the engine, coalesced refreshes, tap retries while
 * accessibility trust is missing, and the commands given to strips. The fixture's strip surface
 * only records what it gets. Each wired strip's commands are kept by panel number, and each
 * preview request is written down as a line of text. Tests call start before acting, and TearDown
 * stops and drops the hub before the engine fixture tears down.
 */
#include "Corvane/hub/Interaction.h"

#include "app/engine/EngineFixture.h"
#include "platform/appkit/Application.h"
#include "platform/sim/VirtualScheduler.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;
namespace cg = platform::cg;

namespace {

// The command hub over the engine of the engine stories (Notes with two windows, Mail with one), its strips
// and drop preview recorded: what each strip was given and what the preview was asked to do.
class InteractionTest : public test::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        // Interaction::make takes *store, so the store is a member declared before hub and is
        // therefore destroyed after it.
        store = std::make_unique<core::SettingsStore>(home.path() / "settings.json",
                                                      std::chrono::system_clock::now());
        StripSurface surface;
        // Wiring is recorded by panel number, so a second wiring of the same panel replaces the
        // earlier commands.
        surface.wire = [this](TabBar& bar, StripCommands commands) {
            wired[bar.panelNumber()] = std::move(commands);
        };
        // A window preview of Rect{300, 200, 700, 500} is written as "show [(300, 200) (700 x
        // 500)] window".
        surface.showPreview = [this](const Rect& rect, bool group) {
            std::ostringstream out;
            out << "show " << rect << (group ? " group" : " window");
            preview.push_back(out.str());
        };
        surface.hidePreview = [this] { preview.push_back("hide"); };
        hub = Interaction::make(engine, *store, surface);
    }
    void TearDown() override {
        // hub can already be null here, because the plus-button test stops and resets it itself.
        if (hub) {
            hub->stop();
        }
        hub.reset();
        EngineTest::TearDown();
    }

    // Looks a window or strip panel up in the published group map; nullopt means it is in no
    // published group.
    std::optional<int> keyOf(std::uint32_t window) const {
        const auto state = hub->shared->state();
        if (auto it = state.groupOf.find(window); it != state.groupOf.end()) {
            return it->second;
        }
        return std::nullopt;
    }
    // Counts the system log lines that hold the fragment, which tells how many times a tap start
    // failed or succeeded.
    int systemLogged(std::string_view fragment) const {
        return static_cast<int>(
            std::count_if(systemLog.begin(), systemLog.end(),
                          [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
    }
    // map::at throws when no strip was wired for the group's panel, so the test fails instead of
    // getting empty commands.
    StripCommands& stripOf(const core::Uuid& id) { return wired.at(engine->bar(id)->panelNumber()); }

    std::unique_ptr<core::SettingsStore> store;
    std::shared_ptr<Interaction> hub;
    std::map<std::uint32_t, StripCommands> wired;
    std::vector<std::string> preview;
};

} // namespace

TEST_F(InteractionTest, GroupKeysAreNeverReused) {
    hub->start();
    const auto first = group({n1, m1});
    EXPECT_EQ(keyOf(n1), 1);
    EXPECT_EQ(keyOf(m1), 1);
    // The strip panel's number sits in the same map as the windows, under the same key.
    EXPECT_EQ(keyOf(engine->bar(first)->panelNumber()), 1) << "the strip panel carries its group's key";

    // runUntilIdle lets the ungroup settle, and the explicit refresh republishes, so n1 has no
    // key. The next group then gets 2, not the freed 1.
    engine->ungroup(first);
    desk->runUntilIdle();
    hub->refresh();
    EXPECT_FALSE(keyOf(n1));
    group({n1, n2});
    EXPECT_EQ(keyOf(n1), 2) << "a new group, a new key";
}

TEST_F(InteractionTest, AKeyWhoseGroupHasEndedDoesNothing) {
    hub->start();
    const auto first = group({n1, n2});
    ASSERT_EQ(keyOf(n1), 1);
    // From here key 1 is stale. The drop onto group 1 and both hotkey calls (select index 1, then
    // the toggle) must form no group and count no switch.
    engine->ungroup(first);
    desk->runUntilIdle();

    hub->dragAction(core::DragAction::group(m1, core::DropTarget::group(1)), Rect{300, 200, 700, 500});
    hub->hotkey(1, 1, false, 0);
    hub->hotkey(1, 0, true, 0);
    desk->runUntilIdle();
    EXPECT_TRUE(engine->groups.empty());
    EXPECT_EQ(hub->switches, 0);
}

TEST_F(InteractionTest, RequestsWithinOneTurnGiveOneRefresh) {
    hub->start();
    desk->runUntilIdle();
    // The count is sampled after start-up work drains, so it measures only the jobs asked for
    // below. Two direct requests and an engine change add a single job while refreshPending is
    // set.
    const auto queued = desk->virtualScheduler()->queuedJobs();
    hub->scheduleRefresh();
    hub->scheduleRefresh();
    engine->onChange();
    EXPECT_EQ(desk->virtualScheduler()->queuedJobs(), queued + 1);
    desk->runUntilIdle();
    EXPECT_FALSE(hub->refreshPending);
    // Running the job cleared refreshPending, so this request queues a fresh job.
    hub->scheduleRefresh();
    EXPECT_EQ(desk->virtualScheduler()->queuedJobs(), queued + 1) << "the next turn may refresh again";
}

TEST_F(InteractionTest, TapsAreTriedAgainEveryThreeSecondsUntilThePermissionComes) {
    // With trust off, start cannot make the taps and arms the retry timer. The failure line is
    // logged once per try, at 0, 3 and 6 seconds.
    desk->setTrusted(false);
    hub->start();
    const auto timer = hub->retry;
    ASSERT_TRUE(timer);
    EXPECT_EQ(systemLogged("입력 탭 단축키 을 못 만듦"), 1);
    // At 2.9 s no retry has run; the 100 ms that follows reaches the 3 s period.
    desk->advance(2900ms);
    EXPECT_EQ(systemLogged("입력 탭 단축키 을 못 만듦"), 1);
    desk->advance(100ms);
    EXPECT_EQ(systemLogged("입력 탭 단축키 을 못 만듦"), 2);
    desk->advance(3s);
    EXPECT_EQ(systemLogged("입력 탭 단축키 을 못 만듦"), 3);
    // retry still holds the same timer after repeated failures, so failed tries do not stack
    // timers.
    EXPECT_EQ(hub->retry, timer) << "one retry timer, however often it fails";

    // Once trusted, the 9 s tick starts both taps and clears retry. Nine more seconds log no
    // second start.
    desk->setTrusted(true);
    desk->advance(3s);
    EXPECT_FALSE(hub->retry);
    EXPECT_TRUE(hub->hotkeys->tap().isRunning());
    EXPECT_TRUE(hub->drag->tap().isRunning());
    desk->advance(9s);
    EXPECT_EQ(systemLogged("입력 탭 단축키 시작"), 1);
}

TEST_F(InteractionTest, ADropOnAWindowFormsAGroupWithTheDraggedWindowActive) {
    hub->start();
    // The preview and its hide reach the surface in order. The drop then puts the target m1 at tab
    // 0 and the dragged n1 at tab 1, with n1 active.
    hub->dragAction(core::DragAction::preview(core::DropTarget::window(m1)), Rect{300, 200, 700, 500});
    hub->dragAction(core::DragAction::hidePreview(), std::nullopt);
    hub->dragAction(core::DragAction::group(n1, core::DropTarget::window(m1)), Rect{100, 100, 800, 600});
    desk->runUntilIdle();
    ASSERT_EQ(engine->groups.size(), 1u);
    EXPECT_EQ(test::EngineTest::only().tabs[0].windowID, m1);
    EXPECT_EQ(only().tabs[1].windowID, n1);
    EXPECT_EQ(only().active, 1);
    EXPECT_EQ(preview, (std::vector<std::string>{"show [(300, 200) (700 x 500)] window", "hide"}));
    // The group formed by the drop gets a strip, and its commands are wired.
    EXPECT_TRUE(wired.contains(engine->bar(only().id)->panelNumber())) << "the new strip is wired";

    // A drop onto the group's key makes n2 the third tab, and the rect sent with the drop becomes
    // its original frame.
    hub->dragAction(core::DragAction::group(n2, core::DropTarget::group(*keyOf(m1))),
                    Rect{150, 150, 700, 500});
    desk->runUntilIdle();
    EXPECT_EQ(only().count(), 3) << "a drop on a group joins it";
    EXPECT_EQ(only().tabs[2].original.origin, (Point{150, 150})) << "the frame from before the drag is kept";
}

TEST_F(InteractionTest, ARefusedDropIsLoggedAndChangesNothing) {
    hub->start();
    // A window dropped onto itself is refused. The hub logs the failure once, and no group forms.
    hub->dragAction(core::DragAction::group(n1, core::DropTarget::window(n1)), std::nullopt);
    desk->runUntilIdle();
    EXPECT_TRUE(engine->groups.empty());
    EXPECT_EQ(systemLogged("Corvane: 끌어서 묶기 실패 "), 1);
}

TEST_F(InteractionTest, StripCommandsReachTheEngineForTheirGroup) {
    hub->start();
    const auto id = group({n1, n2, m1});
    auto& strip = stripOf(id);
    // Index 2 is m1, the third tab.
    strip.onSelect(2);
    desk->runUntilIdle();
    EXPECT_EQ(only().active, 2);

    // Moving tab 0 to index 2 gives the order n2, m1, n1.
    strip.onReorder(0, 2);
    desk->runUntilIdle();
    EXPECT_EQ(only().tabs[2].windowID, n1);

    // After the reorder, tab 0 is n2. It is dropped at (500, 400) and lands with its origin at
    // (440, 390).
    strip.onDetach(0, Point{500, 400});
    desk->runUntilIdle();
    EXPECT_EQ(only().count(), 2);
    EXPECT_EQ(frame(n2).origin, (Point{440, 390})) << "60 pt left of and 10 pt above the drop point";

    // Only two tabs are left, so indices 7 and 9 are out of range and both commands are ignored.
    strip.onDetach(7, Point{500, 400});
    strip.onClose(9);
    desk->runUntilIdle();
    EXPECT_EQ(only().count(), 2) << "a stale index changes nothing";

    // The copied commands outlive the group; calling them after the ungroup must leave the engine
    // without groups.
    auto keep = strip;
    engine->ungroup(id);
    desk->runUntilIdle();
    keep.onSelect(0);
    keep.onUngroup();
    EXPECT_TRUE(engine->groups.empty()) << "a strip of a group that ended does nothing";
}

TEST_F(InteractionTest, ShortcutsSwitchTheFrontGroupThroughTheTapThread) {
    hub->start();
    group({n1, n2});
    desk->activate(notes);
    desk->raiseByApp(n1);
    desk->runUntilIdle();
    // n1 was raised last, so the front group is key 1 with two tabs and tab 0 active. Option-right
    // is then decided on the tap thread and applied on the main thread, which raises n2.
    ASSERT_EQ(hub->hotkeys->state().snapshot.frontGroup, (FrontGroup{1, 2, 0}));

    desk->setFlags(cg::flagOption);
    desk->keyDown(core::KeyCode::right);
    desk->keyUp(core::KeyCode::right);
    desk->runUntilIdle();
    EXPECT_EQ(only().active, 1);
    EXPECT_EQ(hub->switches, 1);
    EXPECT_FALSE(hub->lastSwitch.empty());
    EXPECT_EQ(frontmostOf({n1, n2}), n2);
}

TEST_F(InteractionTest, SettingsReachBothInputs) {
    hub->start();
    store->update([](core::Settings& s) {
        s.excludedApps = {"com.example.mail"};
        s.hotkeyModifiers = {core::Modifier::control};
    });
    // applySettings sends the excluded apps to the shared drag state and the hotkey modifiers to
    // the hotkey snapshot.
    hub->applySettings(store->settings());
    EXPECT_EQ(hub->shared->state().excluded, (core::BundleIDSet{"com.example.mail"}));
    EXPECT_EQ(hub->hotkeys->state().snapshot.settings.hotkeyModifiers,
              (core::ModifierSet{core::Modifier::control}));
}

TEST_F(InteractionTest, WithNoFrontApplicationNoGroupIsFrontAndShortcutsPass) {
    hub->start();
    group({n1, n2});
    desk->activate(notes);
    desk->runUntilIdle();
    ASSERT_TRUE(hub->hotkeys->state().snapshot.frontGroup);

    // Quitting Sketch while it is frontmost leaves no front application. After refresh, the front
    // group and bundle id are cleared, the group keys stay published, and option-right switches
    // nothing.
    const auto sketch = desk->addApp({.pid = 503, .bundleID = "com.example.sketch", .name = "Sketch"});
    desk->activate(sketch);
    desk->quit(sketch);
    desk->runUntilIdle();
    ASSERT_FALSE(platform::workspace::frontmostApplication());
    hub->refresh();
    const auto snapshot = hub->hotkeys->state().snapshot;
    EXPECT_FALSE(snapshot.frontGroup);
    EXPECT_EQ(snapshot.frontBundleID, "");
    EXPECT_EQ(keyOf(n1), 1) << "the groups are still published";

    desk->setFlags(cg::flagOption);
    desk->keyDown(core::KeyCode::right);
    desk->keyUp(core::KeyCode::right);
    desk->runUntilIdle();
    EXPECT_EQ(hub->switches, 0);
    EXPECT_EQ(only().active, 0);
}

TEST_F(InteractionTest, ARefusedReorderPutsTheStripBackToTheGroupsOrder) {
    hub->start();
    const auto id = group({n1, n2, m1});
    const auto bar = barOf(id);
    const auto updates = bar->updates.size();
    // Index 7 is out of range, so the reorder is refused. The strip is given the group's unchanged
    // order n1, n2, m1 one more time.
    stripOf(id).onReorder(7, 0);
    desk->runUntilIdle();
    EXPECT_EQ(bar->updates.size(), updates + 1) << "the strip was synced again";
    EXPECT_EQ(bar->updates.back().windows, (std::vector<std::uint32_t>{n1, n2, m1}));
    EXPECT_EQ(only().tabs[0].windowID, n1) << "the group kept its order";
}

TEST_F(InteractionTest, ThePlusButtonIsOfferedTheWindowsTheSettingsDoNotExclude) {
    platform::appkit::ensureApplication(); // icons are drawn
    hub->start();
    const auto id = group({n1, n2});
    const auto extra = desk->addWindow(notes, {.frame = {200, 200, 600, 400}, .title = "Drafts"});
    desk->runUntilIdle();
    // The candidates callback is copied out and called again after each change, so each call reads
    // the state of that moment. After the hub is gone it returns an empty list.
    auto candidates = stripOf(id).candidates;
    std::vector<std::uint32_t> offered;
    for (const auto& c : candidates()) {
        offered.push_back(c.id);
    }
    EXPECT_EQ(offered, (std::vector<std::uint32_t>{extra, m1}));

    store->update([](core::Settings& s) { s.excludedApps.insert("com.example.mail"); });
    hub->applySettings(store->settings());
    ASSERT_EQ(candidates().size(), 1u);
    EXPECT_EQ(candidates()[0].id, extra);

    hub->stop();
    hub.reset();
    EXPECT_TRUE(candidates().empty()) << "the hub is gone";
}
