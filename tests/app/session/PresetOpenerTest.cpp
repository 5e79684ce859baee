/*
 * Tests PresetOpener, which restores a saved group. It launches or reuses the tabs' applications,
 * reopens safe documents, waits for windows to appear and reports the result through a callback.
 * Openers are kept in a shared PresetOpeners registry that reports which applications are still
 * awaited and empties as each opener finishes. Tabs of excluded applications, hung applications,
 * documents that turned into symbolic links or became unreadable, and windows that never arrive
 * end up as missing tabs or as no group at all. The last tests cover bundle identifier checks and
 * the text of the result alert.
 */
#include "Corvane/session/PresetOpener.h"
#include "Corvane/session/PresetDocuments.h"

#include "Corvane/shell/AppShell.h"
#include "app/engine/EngineFixture.h"
#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/sim/SimServices.h"

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <filesystem>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;

namespace {

// Opening a saved group over the engine stories' desktop: Notes and Mail are installed, and the saved group
// holds a Notes document in the home folder, Mail's Inbox and Mail's Drafts, Inbox shown.
class PresetOpenerTest : public test::EngineTest {
public:
    // The applications are installed so they can be launched. The saved order is Inbox, the Notes
    // document, then Drafts, with index 0 (Inbox) shown; the document tab is pinned and named
    // Plan.
    void SetUp() override {
        EngineTest::SetUp();
        desk->addInstalledApp(
            {.bundleID = "com.example.notes", .name = "Notes", .bundlePath = "/Applications/Notes.app"});
        desk->addInstalledApp(
            {.bundleID = "com.example.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"});
        std::filesystem::create_directories(home.path() / "Work");
        plan = home.path() / "Work" / "plan.txt";
        test::writeFile(plan, "plan");
        const auto url = urlOf(plan);
        core::SavedTab doc("com.example.notes", "plan.txt", {100, 100, 800, 600}, {800, 600}, std::nullopt,
                           std::nullopt, core::TabMark{.name = "Plan", .pinned = true}, url);
        core::SavedTab inbox("com.example.mail", "Inbox", {300, 200, 700, 500}, {700, 500}, std::nullopt,
                             std::nullopt, core::TabMark{.color = core::TabColor::red});
        core::SavedTab drafts("com.example.mail", "Drafts", {320, 220, 700, 500}, {700, 500}, std::nullopt,
                              std::nullopt, core::TabMark{.name = "Draft box"});
        preset = core::Preset(core::Uuid::random(), "Work", core::SavedGroup({inbox, doc, drafts}, 0));
    }
    void TearDown() override {
        platform::appkit::setModalResponder(nullptr);
        EngineTest::TearDown();
    }

    // Makes the fully encoded file URL that the saved tab stores and that a window's document is
    // compared against.
    static std::string urlOf(const std::filesystem::path& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path.string()))
            .toString(QUrl::FullyEncoded)
            .toStdString();
    }
    // Both applications quit; Mail brings back only its Inbox one second after it is launched.
    void quitAll() {
        desk->quit(notes);
        desk->quit(mail);
        // Notes brings back no window on its own, so its tab can only return by opening the
        // document.
        desk->setLaunchWindows("com.example.mail", 1s, {{.frame = {300, 200, 700, 500}, .title = "Inbox"}});
        desk->setLaunchWindows("com.example.notes", 1s, {});
        desk->runUntilIdle();
    }
    // The opener is put in the registry before it starts, so awaitedApps sees it at once and it
    // can be removed there when it finishes.
    std::shared_ptr<PresetOpener> open(std::set<std::string> excluded = {}) {
        auto opener = PresetOpener::make(
            preset, engine, std::move(excluded), [this](const PresetOpener::Result& r) { result = r; },
            openers);
        openers->openers.emplace(preset.id, opener);
        opener->start();
        desk->runUntilIdle();
        return opener;
    }
    bool running(const std::string& bundleID) const {
        return !platform::workspace::runningApplications(bundleID).empty();
    }
    std::vector<std::string> opened() { return desk->services().openedURLs(); }

    std::filesystem::path plan;
    core::Preset preset;
    std::shared_ptr<PresetOpeners> openers = std::make_shared<PresetOpeners>();
    std::optional<PresetOpener::Result> result;
};

// After 15 s, Drafts never came back and is reported by its name, Draft box. Plan and Inbox form
// the group; the pinned Plan moves to the front, so the shown Inbox is now at index 1.
TEST_F(PresetOpenerTest, OpeningLaunchesTheApplicationsReopensTheDocumentAndFormsOneGroup) {
    quitAll();
    open();
    EXPECT_EQ(openers->awaitedApps(), (std::set<std::string>{"com.example.mail", "com.example.notes"}));
    EXPECT_TRUE(running("com.example.mail"));
    desk->advance(15s);
    desk->runUntilIdle();

    ASSERT_TRUE(result);
    ASSERT_TRUE(result->missing);
    EXPECT_EQ(*result->missing, std::vector<std::string>{"Draft box"});
    EXPECT_FALSE(result->refusal);
    EXPECT_TRUE(openers->openers.empty());
    EXPECT_TRUE(openers->awaitedApps().empty());
    ASSERT_EQ(engine->groups.size(), 1u);
    const auto& g = engine->groups[0];
    ASSERT_EQ(g.tabs.size(), 2u);
    // The pinned Plan leads, Inbox stays the shown tab, each with its mark.
    EXPECT_EQ(g.tabs[0].bundleID, "com.example.notes");
    EXPECT_EQ(g.tabs[0].mark->name, "Plan");
    EXPECT_TRUE(g.tabs[0].isPinned());
    EXPECT_EQ(g.tabs[1].title, "Inbox");
    EXPECT_EQ(g.tabs[1].mark->color, core::TabColor::red);
    EXPECT_EQ(g.active, 1);
    EXPECT_EQ(desk->window(g.tabs[0].windowID).document, urlOf(plan));
}

// plan.txt now points elsewhere, so no .txt address is opened. With only Inbox found there is no
// group, and missing stays empty because no group was formed.
TEST_F(PresetOpenerTest, ADocumentThatIsNowASymbolicLinkIsNotOpened) {
    quitAll();
    const auto elsewhere = home.path() / "Work" / "other.txt";
    test::writeFile(elsewhere, "other");
    std::filesystem::remove(plan);
    std::filesystem::create_symlink(elsewhere, plan);
    open();
    desk->advance(15s);
    desk->runUntilIdle();

    const auto urls = opened();
    EXPECT_TRUE(
        std::none_of(urls.begin(), urls.end(), [](const std::string& u) { return u.ends_with(".txt"); }));
    ASSERT_TRUE(result);
    // Notes was launched for the tab, but no window of it came: Plan is missing too, and Inbox alone
    // makes no group.
    EXPECT_TRUE(running("com.example.notes"));
    EXPECT_FALSE(result->missing);
    EXPECT_TRUE(engine->groups.empty());
}

// Mail's tabs are excluded, so only Notes is awaited. Plan alone cannot form a group, so missing
// again stays empty.
TEST_F(PresetOpenerTest, TabsOfAnExcludedApplicationAreMissingAtOnceAndNeverLaunched) {
    quitAll();
    open({"com.example.mail"});
    EXPECT_FALSE(running("com.example.mail"));
    EXPECT_EQ(openers->awaitedApps(), std::set<std::string>{"com.example.notes"});
    desk->advance(15s);
    desk->runUntilIdle();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->missing);
    EXPECT_FALSE(running("com.example.mail"));
}

// Both windows already exist, so the result arrives inside open() and no waiting timer is made.
// Index 1 of the saved group stays the shown tab.
TEST_F(PresetOpenerTest, WindowsStillOnScreenAreGroupedAtOnceWithoutLaunching) {
    preset.group = core::SavedGroup({core::SavedTab("com.example.notes", "Groceries", {}, {800, 600}),
                                     core::SavedTab("com.example.mail", "Inbox", {}, {700, 500})},
                                    1);
    const auto opener = open();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->missing, std::vector<std::string>{});
    EXPECT_FALSE(opener->timer);
    ASSERT_EQ(engine->groups.size(), 1u);
    EXPECT_EQ(engine->groups[0].active, 1);
    EXPECT_EQ(engine->groupShowing(preset), engine->groups[0].id);
}

// The 1100 ms bound leaves room for one roughly one-second timeout. After that, Mail is marked
// stalled and skipped.
TEST_F(PresetOpenerTest, AHungApplicationCostsTheMainThreadAtMostOneMessagingTimeout) {
    preset.group = core::SavedGroup({core::SavedTab("com.example.notes", "Groceries", {}, {800, 600}),
                                     core::SavedTab("com.example.mail", "Inbox", {}, {700, 500})},
                                    0);
    desk->hang(mail);
    const auto before = platform::dispatch::uptimeNanos();
    open();
    // Matching asks Mail once and finds it hung: one timeout, then it is stalled and skipped.
    EXPECT_LE(platform::dispatch::uptimeNanos() - before, std::chrono::nanoseconds(1100ms).count());
    EXPECT_TRUE(engine->isStalled(mail));
    const auto waiting = platform::dispatch::uptimeNanos();
    desk->advance(15s);
    desk->runUntilIdle();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->missing);
    // The engine's own probe of Mail runs off the main thread and may end one timeout past the wait;
    // any ask from the opener's ticks would add a timeout each.
    EXPECT_LE(platform::dispatch::uptimeNanos() - waiting, std::chrono::nanoseconds(16100ms).count());
}

TEST(PresetOpenerChecks, ASavedBundleIdentifierMustBeWellFormed) {
    EXPECT_TRUE(wellFormedBundleID("com.example.notes"));
    EXPECT_TRUE(wellFormedBundleID("org.example-app.Mail2"));
    // Each of these breaks the form: empty, a leading or trailing dot, slashes, a space or a
    // semicolon.
    for (const std::string bad :
         {"", ".com.example", "com.example.", "com/../example", "com example", "a;b"}) {
        EXPECT_FALSE(wellFormedBundleID(bad)) << bad;
    }
}

TEST_F(PresetOpenerTest, AnUnreadableDocumentIsNotOpened) {
    std::filesystem::permissions(plan, std::filesystem::perms::none);
    // When the process can still read a file with no permissions, such as when running as root,
    // the refusal cannot be checked, so that check is skipped.
    const bool rootReads = readableDocument(plan.string());
    if (!rootReads) {
        EXPECT_FALSE(documentURL(urlOf(plan)));
    }
    std::filesystem::permissions(plan,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(documentURL(urlOf(plan)), urlOf(plan));
}

TEST_F(PresetOpenerTest, TheResultAlertNamesTheMissingTabsOrThatTheGroupWasRefused) {
    platform::appkit::ensureApplication();
    core::L10n::setLanguage(core::Language::en);
    std::vector<std::pair<std::string, std::string>> shown;
    platform::appkit::setModalResponder([&](platform::appkit::Alert& alert) {
        shown.emplace_back(alert.messageText, alert.informativeText);
    });
    // The first call's unnamed tab is listed as Untitled. The second is a refused group, and the
    // third carries a reason why grouping failed.
    AppShell::presetResultAlert("Work", {std::vector<std::string>{"Draft box", ""}, false, std::nullopt});
    AppShell::presetResultAlert("Work", {std::nullopt, true, std::nullopt});
    AppShell::presetResultAlert("Work", {std::nullopt, false, "101 는 전체 화면"});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, "Opened “Work”");
    EXPECT_EQ(shown[0].second,
              "These tabs were left out because their windows didn’t open:\n• Draft box\n• Untitled");
    EXPECT_EQ(shown[1].first, "Couldn’t open “Work”");
    EXPECT_TRUE(
        shown[1].second.starts_with("Fewer than two of its windows could be found.\n\nIf macOS asked"));
    EXPECT_EQ(
        shown[2].second,
        "Its windows were found, but they couldn’t be grouped. One of them may be in full screen, or its "
        "app may not be responding.");
}

} // namespace
