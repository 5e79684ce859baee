/*
 * Tests the shell's start: activation when the permission is held, the watchdog process,
 * onboarding, and the timer that polls the permission every 5 s. It also covers putting back tabs
 * from a leftover file, waiting for watchdogs from earlier runs, adding a salt to an old session
 * file, syncing the login item, detaching excluded applications and the first permission request.
 * Start uses the shell fixture as it is. The test controls the permission through trusted and the
 * clock through desk->advance. ownPid gives the pid the watchdog must watch, and tabOf builds a
 * tab whose size matches the frame it is put back to.
 */
#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/session/Session.h"
#include "Corvane/shell/AppDelegate.h"
#include "app/shell/ShellFixture.h"
#include "core/store/SavedState.h"
#include "core/store/SessionFile.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/StatusItem.h"
#include "platform/workspace/Workspace.h"

#include <filesystem>
#include <fstream>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

using Start = test::ShellTest;

std::string ownPid() {
    return std::to_string(platform::workspace::currentApplication().pid);
}

// A tab of a window of the engine stories, to be put back at `original`.
core::Tab tabOf(std::int32_t pid, std::uint32_t window, const std::string& bundle, Rect original) {
    // size is copied from original, so a restored window gets back exactly the saved frame.
    core::Tab tab;
    tab.pid = pid;
    tab.windowID = window;
    tab.bundleID = bundle;
    tab.original = original;
    tab.size = original.size;
    return tab;
}

TEST_F(Start, WithThePermissionTheShellActivatesStartsTheWatchdogAndShowsNoWindow) {
    shell->start();
    desk->runUntilIdle();

    EXPECT_TRUE(shell->active);
    EXPECT_TRUE(shell->coreStarted);
    EXPECT_EQ(inputStarts, 1);
    EXPECT_TRUE(shell->autoGrouping->running);
    ASSERT_EQ(startedGuardians().size(), 1u);
    // The watchdog receives the shell's own pid as its only argument.
    EXPECT_EQ(desk->services().startedPrograms().at(0).spec.arguments, std::vector<std::string>{ownPid()});
    ASSERT_TRUE(shell->statusItem);
    EXPECT_TRUE(shell->statusIcon);
    EXPECT_FALSE(onboardingShown()) << "a later launch with the permission shows no window";
    const auto lines = shellLines();
    ASSERT_GE(lines.size(), 2u);
    // The first shell log line reports the pid, the permission and whether this is a first launch.
    EXPECT_EQ(lines[0], "시작 pid " + ownPid() + ", 권한 true, 처음 false");
    EXPECT_EQ(shellLogged("감시 프로세스 pid "), 1);
    EXPECT_EQ(stateFile()->zarnPID, platform::workspace::currentApplication().pid);
}

TEST_F(Start, AFirstLaunchWithThePermissionAlsoShowsOnboarding) {
    // remake(true) builds a first launch, which shows onboarding even though the permission is
    // held.
    remake(true);
    shell->start();
    desk->runUntilIdle();
    EXPECT_TRUE(shell->active);
    EXPECT_TRUE(onboardingShown());
    EXPECT_EQ(shellLogged("권한 true, 처음 true"), 1);
}

TEST_F(Start, OnlyTheFirstLaunchWithThePermissionShowsOnboarding) {
    // The delegate makes widgets of its own (the drop preview of the command hub).
    platform::appkit::ensureApplication();
    // The first delegate made in this home sees a first launch and the second does not; each is
    // quit and released before the next so only one shell runs at a time.
    for (const bool first : {true, false}) {
        auto delegate = app::AppDelegate::make();
        EXPECT_EQ(delegate->firstLaunch, first);
        delegate->applicationDidFinishLaunching();
        desk->runUntilIdle();
        EXPECT_TRUE(delegate->shell()->active);
        EXPECT_EQ(delegate->shell()->onboarding != nullptr, first)
            << (first ? "first launch" : "later launch");
        delegate->shell()->quit();
        delegate.reset();
        desk->runUntilIdle();
    }
}

TEST_F(Start, WithoutThePermissionOnboardingShowsAndTheTimerActivatesWhenItArrives) {
    trusted = false;
    shell->start();
    desk->runUntilIdle();
    EXPECT_FALSE(shell->active);
    EXPECT_TRUE(onboardingShown());
    EXPECT_TRUE(startedGuardians().empty()) << "the core waits for the permission";

    // The first timer tick at 5 s still finds no permission; the tick at 10 s finds it and
    // activates, starting input and the watchdog once.
    desk->advance(5s);
    EXPECT_FALSE(shell->active);
    trusted = true;
    desk->advance(5s);
    EXPECT_TRUE(shell->active);
    EXPECT_EQ(inputStarts, 1);
    EXPECT_EQ(startedGuardians().size(), 1u);
}

TEST_F(Start, LosingThePermissionKeepsTheGroupsAndGettingItBackStartsNothingTwice) {
    shell->start();
    desk->runUntilIdle();
    group({n1, m1});

    trusted = false;
    // The 5 s tick notices the loss, stops input and automatic grouping, keeps the group and shows
    // onboarding again.
    desk->advance(5s);
    EXPECT_FALSE(shell->active);
    EXPECT_EQ(inputStops, 1);
    EXPECT_FALSE(shell->autoGrouping->running);
    EXPECT_EQ(engine->groups.size(), 1u) << "the groups stay";
    EXPECT_TRUE(onboardingShown());
    EXPECT_EQ(shellLogged("권한이 꺼짐: 자동 묶기 · 입력을 멈추고 묶음은 그대로 둠"), 1);

    trusted = true;
    // The next tick activates again: input starts a second time, but the watchdog from the first
    // activation is still counted as the only one.
    desk->advance(5s);
    EXPECT_TRUE(shell->active);
    EXPECT_EQ(inputStarts, 2);
    EXPECT_EQ(startedGuardians().size(), 1u) << "no second watchdog";
    EXPECT_EQ(shellLogged("권한이 돌아옴: 다시 켬"), 1);
}

TEST_F(Start, TheLeftoverFileGoesOnlyAfterItsTabsAreInTheStateFile) {
    // One tab comes back at once; one waits on another Space and must reach the state file.
    const auto away = desk->addWindow(mail, {.frame = {50, 50, 500, 400}, .title = "Draft", .space = 2});
    desk->runUntilIdle();
    // The leftover file holds one group: the Notes tab can be restored at once, and the Mail tab's
    // window is on Space 2 and has to wait.
    core::SavedState(4321, {core::TabGroup(core::Uuid::random(),
                                           {tabOf(notes, n1, "com.example.notes", {20, 30, 600, 400}),
                                            tabOf(mail, away, "com.example.mail", {70, 80, 500, 400})},
                                           0, {20, 30})})
        .save(app::AppShell::leftoverFile());
    std::vector<bool> leftoverAtSave;
    // Records, at each save, whether the leftover file still exists; the file may only go once its
    // tabs are already saved.
    engine->onSave = [&] { leftoverAtSave.push_back(fs::exists(app::AppShell::leftoverFile())); };

    shell->start();
    desk->runUntilIdle();

    EXPECT_EQ(frame(n1), Rect(20, 30, 600, 400));
    ASSERT_FALSE(leftoverAtSave.empty());
    EXPECT_TRUE(leftoverAtSave.front()) << "still there when the tabs were first saved";
    EXPECT_FALSE(fs::exists(app::AppShell::leftoverFile()));
    const auto state = stateFile();
    ASSERT_TRUE(state);
    ASSERT_EQ(state->groups.size(), 1u);
    // The waiting Mail tab is what reaches the state file.
    EXPECT_EQ(state->groups[0].tabs.at(0).windowID, away);
}

TEST_F(Start, TheLeftoverFileStaysWhenTheStateFileDoesNotHoldItsTabs) {
    const auto away = desk->addWindow(mail, {.frame = {50, 50, 500, 400}, .title = "Draft", .space = 2});
    desk->runUntilIdle();
    core::SavedState(
        4321, {core::TabGroup(core::Uuid::random(),
                              {tabOf(mail, away, "com.example.mail", {70, 80, 500, 400})}, 0, {70, 80})})
        .save(app::AppShell::leftoverFile());
    // As a write that never reached the disk: the state file keeps nothing.
    engine->onSave = [] {
        core::SavedState(platform::workspace::currentApplication().pid, {}).save(core::SavedState::file());
    };

    shell->start();
    desk->runUntilIdle();

    EXPECT_TRUE(fs::exists(app::AppShell::leftoverFile())) << "the next start finds the tab again";
}

TEST_F(Start, OlderWatchdogsAreAwaitedBeforeTheRestoreThenItGoesAhead) {
    const int old = desk->services().addProcess("CorvaneGuardian");
    shell->start();
    desk->runUntilIdle();
    const int savesAtStart = saves;

    // While a watchdog from an earlier run exists, the restore step waits and makes no save.
    // Within 250 ms of its exit, the start finishes with exactly one save.
    desk->advance(1s);
    EXPECT_EQ(saves, savesAtStart) << "still waiting";
    desk->services().removeProcess(old);
    desk->advance(250ms);
    EXPECT_EQ(saves, savesAtStart + 1) << "the start finished once the old watchdog ended";
    EXPECT_EQ(shellLogged("옛 감시 프로세스"), 0);
}

TEST_F(Start, ALaunchWhileOlderWatchdogsRunDoesNotRestoreBeforeTheWaitEnds) {
    group({n1, n2});
    // The group is ungrouped into the session file so that the new shell has something to restore.
    shell->session->ungroupAll(true, false);
    ASSERT_TRUE(engine->groups.empty());
    remake(false);
    const int old = desk->services().addProcess("CorvaneGuardian");
    shell->start();
    desk->runUntilIdle();

    desk->advance(1s);
    // An application launch during the wait must not trigger the restore, since the old watchdog
    // may still be moving windows back.
    desk->addApp({.pid = 509, .bundleID = "com.example.paint", .name = "Paint"});
    desk->advance(4s);
    EXPECT_TRUE(engine->groups.empty()) << "the old watchdog may still be putting windows back";

    desk->services().removeProcess(old);
    desk->advance(250ms);
    EXPECT_EQ(engine->groups.size(), 1u) << "restored once the wait ended";
}

TEST_F(Start, AWatchdogThatStaysIsNamedAtTheDeadline) {
    const int old = desk->services().addProcess("CorvaneGuardian");
    shell->start();
    desk->runUntilIdle();
    // At 6250 ms the wait gives up. It logs the lingering process by pid, goes on, and leaves
    // nothing pending.
    desk->advance(6250ms);
    EXPECT_EQ(shellLogged("옛 감시 프로세스 [" + std::to_string(old) + "] 가 아직 있음: 그대로 진행"), 1);
    EXPECT_FALSE(shell->finishPending);
}

TEST_F(Start, AStartSkippedByAPermissionFlickerRunsAtTheNextActivation) {
    desk->services().addProcess("CorvaneGuardian");
    shell->start();
    desk->runUntilIdle();
    // Permission drops at the 5 s tick and the 6250 ms deadline passes at 7 s while inactive, so
    // the finishing step is skipped and marked pending. The tick at 10 s reactivates and runs it,
    // adding one save.
    trusted = false;
    desk->advance(5s);
    ASSERT_FALSE(shell->active);
    desk->advance(2s);
    EXPECT_TRUE(shell->finishPending) << "skipped while the permission is away";
    const int savesBefore = saves;

    trusted = true;
    desk->advance(5s);
    EXPECT_TRUE(shell->active);
    EXPECT_FALSE(shell->finishPending);
    EXPECT_EQ(saves, savesBefore + 1) << "the skipped part of the start ran";
}

TEST_F(Start, ASessionFileWithoutSaltIsRewrittenAndOneWithSaltIsLeftAlone) {
    core::SavedGroup saved;
    core::SessionFile unsalted(std::chrono::system_clock::now(), {saved}, std::nullopt);
    // Written as an older version did: no salt.
    auto json = core::encode(unsalted);
    json.erase("salt");
    fs::create_directories(core::SessionFile::file().parent_path());
    std::ofstream(core::SessionFile::file()) << json.dump();

    shell->start();
    desk->runUntilIdle();
    const auto rewritten = core::SessionFile::load(core::SessionFile::file());
    ASSERT_TRUE(rewritten);
    ASSERT_TRUE(rewritten->salt);

    const auto before = fs::last_write_time(core::SessionFile::file());
    remake(false);
    shell->start();
    desk->runUntilIdle();
    EXPECT_EQ(fs::last_write_time(core::SessionFile::file()), before);
}

TEST_F(Start, TheSystemsLoginItemWinsOverTheSettingAndAwaitingApprovalCountsAsOn) {
    // The main bundle is marked as an application before the login item status is consulted.
    auto bundle = desk->services().mainBundle();
    bundle.isApplication = true;
    desk->services().setMainBundle(bundle);
    int changes = 0;
    store->onChange = [&](const core::Settings&) { ++changes; };
    for (const auto status :
         {platform::system::LoginItemStatus::enabled, platform::system::LoginItemStatus::requiresApproval}) {
        // The setting is switched off each time, so only the system's status can turn it back on.
        // Both enabled and requiresApproval count as on.
        store->update([](core::Settings& s) { s.launchAtLogin = false; });
        desk->services().setLoginItemStatus(status);
        shell->syncLoginItem();
        EXPECT_TRUE(store->settings().launchAtLogin) << platform::system::toString(status);
    }
    // notRegistered turns the setting off again.
    desk->services().setLoginItemStatus(platform::system::LoginItemStatus::notRegistered);
    shell->syncLoginItem();
    EXPECT_FALSE(store->settings().launchAtLogin);
    EXPECT_GE(changes, 3);
}

TEST_F(Start, ExcludingAnApplicationDetachesItsTabsOnlyWhileActive) {
    const auto id = group({n1, n2, m1});
    // While inactive, a settings change detaches nothing; all three tabs stay.
    shell->active = false;
    auto next = store->settings();
    next.excludedApps.insert("com.example.mail");
    shell->settingsChanged(next);
    EXPECT_EQ(engine->groups.at(0).count(), 3) << "inactive: nothing detached";

    shell->active = true;
    // Mail is still in the set from before, so only Notes is newly excluded. Its two tabs are
    // detached with one log line each, and Mail gets no line.
    next.excludedApps.insert("com.example.notes");
    shell->settingsChanged(next);
    desk->runUntilIdle();
    for (const auto& g : engine->groups) {
        for (const auto& tab : g.tabs) {
            EXPECT_NE(tab.bundleID, "com.example.notes") << "group " << g.id.toString();
        }
    }
    EXPECT_EQ(shellLogged("제외 앱이 됨: com.example.notes 탭을 뗌"), 2) << "one line a tab";
    EXPECT_EQ(shellLogged("com.example.mail"), 0) << "excluded before: not newly excluded";
    (void)id;
}

TEST_F(Start, TheFirstPermissionRequestOpensThePaneOnlyWhenNoPromptAppeared) {
    trusted = false;
    // Both the fixture's flag and the desk's own trust are false, so the request finds no
    // permission.
    desk->setTrusted(false);
    shell->requestTrust();
    EXPECT_EQ(shellLogged("권한 묻기(목록에 등록) 부름: 권한 false"), 1);
    EXPECT_TRUE(desk->services().openedURLs().empty());
    // If no system prompt appeared within this wait, the shell opens the settings pane itself.
    desk->advance(600ms);
    EXPECT_EQ(shellLogged("시스템 권한 안내 창 없음: 설정 화면을 엶"), 1);
    ASSERT_EQ(desk->services().openedURLs().size(), 1u);

    // A later request opens the pane at once, and the system prompt is still asked only once.
    shell->requestTrust();
    EXPECT_EQ(desk->services().openedURLs().size(), 2u) << "a later request opens the pane at once";
    EXPECT_EQ(desk->trustPrompts(), 1);
}

} // namespace
