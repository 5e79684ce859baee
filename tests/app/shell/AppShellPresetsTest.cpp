/*
 * Tests opening a saved group from the status menu while automatic grouping runs, and the alerts
 * that report the outcome. The Presets fixture installs Editor and Mail and swaps the modal alert
 * runner for one that only records each alert's two texts. startShell rebuilds the shell and lets
 * automatic grouping ask the shell's openings which applications they still await, so awaited
 * windows are not grouped twice. Each test stores one preset with save, opens it with
 * openPreset(0), and advances the virtual clock. It then checks the engine's groups, the recorded
 * alerts and the shell's log.
 */
#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/session/PresetOpener.h"
#include "Corvane/session/SavedPresets.h"
#include "app/shell/ShellFixture.h"
#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/ax/Accessibility.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// Saved groups opened from the status menu by an English-speaking user, with automatic grouping asking the
// openings which applications they await, as the application delegate wires it. Editor is installed but not
// running.
class Presets : public test::ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        platform::appkit::ensureApplication();
        // Every alert that would run modally goes to this responder, which records its message and
        // informative text in order, so a test reads them from alerts without anyone pressing a
        // button.
        platform::appkit::setModalResponder([this](platform::appkit::Alert& alert) {
            alerts.emplace_back(alert.messageText, alert.informativeText);
        });
        // Editor is only installed, so opening a saved group that holds Editor tabs has to launch
        // it.
        desk->addInstalledApp(
            {.bundleID = "com.example.editor", .name = "Editor", .bundlePath = "/Applications/Editor.app"});
        desk->addInstalledApp(
            {.bundleID = "com.example.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"});
    }
    void TearDown() override {
        // The responder captures this, so it is cleared before the base teardown and no later
        // alert reaches a destroyed fixture.
        platform::appkit::setModalResponder(nullptr);
        ShellTest::TearDown();
    }
    // A new shell over the settings as they are now, started, with the openings wired to automatic grouping.
    void startShell() {
        // As in the start tests, false builds a later launch rather than a first one, so no
        // onboarding gets in the way.
        remake(false);
        // The query holds only a weak reference to the openings; once they are gone it returns an
        // empty set, which means no application is awaited.
        shell->autoGrouping->presetAwaits = [openers = std::weak_ptr<app::PresetOpeners>(shell->openers)] {
            const auto table = openers.lock();
            return table ? table->awaitedApps() : std::set<std::string>{};
        };
        // The query is wired before start so automatic grouping's first pass already leaves
        // awaited windows alone.
        shell->start();
        desk->runUntilIdle();
        // The expected alert texts below are the English ones.
        core::L10n::setLanguage(core::Language::en);
    }
    // writePresets gets the whole list, so exactly one preset is stored and openPreset(0) opens
    // it.
    void save(std::string name, std::vector<core::SavedTab> tabs) {
        engine->presets->writePresets(
            {core::Preset(core::Uuid::random(), std::move(name), core::SavedGroup(std::move(tabs), 0))});
    }
    std::vector<std::uint32_t> windowsOf(const core::TabGroup& group) const {
        std::vector<std::uint32_t> out;
        for (const auto& tab : group.tabs) {
            out.push_back(tab.windowID);
        }
        return out;
    }

    // One pair per alert: the message text first, the informative text second.
    std::vector<std::pair<std::string, std::string>> alerts;
};

// The opening waits for a Mail tab that never comes back; meanwhile, 6 s after Editor's launch, automatic
// grouping by application looks at Editor's windows.
TEST_F(Presets, OpeningASavedGroupOfAnApplicationGroupedByApplicationFormsTheSavedGroup) {
    // Editor is grouped by application, so without the openings' answer its two new windows would
    // form an automatic group.
    store->update([](core::Settings& s) { s.autoGroupApps = {"com.example.editor"}; });
    // Mail is quit and relaunches with no windows, so the Drafts tab can never be matched.
    desk->quit(mail);
    // One second after launch, Editor opens two windows whose frames and titles match the first
    // two saved tabs.
    desk->setLaunchWindows("com.example.editor", 1s,
                           {{.frame = {100, 100, 700, 500}, .title = "Untitled"},
                            {.frame = {140, 130, 700, 500}, .title = "Untitled"}});
    desk->setLaunchWindows("com.example.mail", 1s, {});
    desk->runUntilIdle();
    startShell();
    save("Writing", {core::SavedTab("com.example.editor", "Untitled", {100, 100, 700, 500}, {700, 500}),
                     core::SavedTab("com.example.editor", "Untitled", {140, 130, 700, 500}, {700, 500}),
                     core::SavedTab("com.example.mail", "Drafts", {300, 200, 700, 500}, {700, 500})});

    shell->openPreset(0);
    // At 7 s automatic grouping has already looked at Editor's windows, yet no group exists
    // because the opening still awaits Editor.
    desk->advance(7s);
    desk->runUntilIdle();
    EXPECT_TRUE(engine->groups.empty()) << "automatic grouping left the awaited windows alone";

    // After another 8 s, 15 s in all, the opening stops waiting for Mail and forms the group from
    // the two Editor windows alone.
    desk->advance(8s);
    desk->runUntilIdle();
    ASSERT_EQ(engine->groups.size(), 1u);
    const auto editor = platform::workspace::runningApplications("com.example.editor");
    ASSERT_EQ(editor.size(), 1u);
    const auto& tabs = engine->groups[0].tabs;
    EXPECT_EQ(tabs.size(), 2u);
    // Both tabs belong to the single running Editor process, so neither came from a second launch.
    EXPECT_TRUE(std::all_of(tabs.begin(), tabs.end(),
                            [&](const core::Tab& tab) { return tab.pid == editor[0].pid; }));
    // One alert both confirms the opening and lists the left-out tab by its saved title.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "Opened “Writing”");
    EXPECT_EQ(alerts[0].second, "These tabs were left out because their windows didn’t open:\n• Drafts");
}

TEST_F(Presets, AGroupTheEngineRefusesIsToldInTheUsersLanguageAndLoggedInTheEnginesWords) {
    startShell();
    save("Errands", {core::SavedTab("com.example.notes", "Groceries", {}, {800, 600}),
                     core::SavedTab("com.example.mail", "Inbox", {}, {700, 500})});
    // Mail answers a position no screen can hold.
    desk->overrideAttribute(desk->windowElement(m1), "AXPosition",
                            platform::ax::Result{platform::ax::success, platform::cf::Value(Point{1e12, 0})});

    // The engine rejects the group because of Mail's position, so no group forms and the failure
    // alert is the only result.
    shell->openPreset(0);
    desk->runUntilIdle();
    EXPECT_TRUE(engine->groups.empty());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "Couldn’t open “Errands”");
    // The informative text must equal the current language's text for the key; the next check
    // rules out a lookup that fell back to the key itself.
    EXPECT_EQ(alerts[0].second, core::L10n::t("app.preset.refusedInfo"));
    EXPECT_NE(alerts[0].second, "app.preset.refusedInfo") << "a text of the table, not its key";
    // The log keeps the engine's own reason, naming the window id m1, and it must appear exactly
    // once.
    EXPECT_EQ(shellLogged("저장한 묶음 \"Errands\"을 못 묶음: " + std::to_string(m1) +
                          " 앱이 준 자리 · 크기가 수가 아님"),
              1);
}

} // namespace
