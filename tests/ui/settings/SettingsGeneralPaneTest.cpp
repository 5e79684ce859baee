/*
 * Tests the general pane of the settings window through its controls, found by accessibility
 * label: the stored values shown on opening, each switch and pop-up written as one store update
 * and to the settings file, the outcomes of the login item, a change of language, and export and
 * import through file panels. Imports are also driven directly through importFile; its alerts
 * appear as sheets only once the desk has run, and a refused import leaves the store and the file
 * as they were.
 */
#include "SettingsFixture.h"

#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/FilePanel.h"
#include "platform/appkit/Window.h"
#include "platform/system/Bundle.h"
#include "platform/system/LoginItem.h"
#include "platform/system/SystemLog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

using namespace corvane;
using Pane = ui::SettingsPane;
namespace appkit = platform::appkit;

namespace {

class SettingsGeneralPaneTest : public test::SettingsFixture {
protected:
    // The visible control with the label, or null when the pane has none.
    QAbstractButton* toggle(const std::string& label) { return control<QAbstractButton>(label); }
    QComboBox* popUp(const std::string& label) { return control<QComboBox>(label); }
    void choose(QComboBox* box, int index) {
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so it is emitted here as the user's choice would; running the desk then lets the update
        // and any redraw happen.
        box->setCurrentIndex(index);
        emit box->activated(index);
        desk->runUntilIdle();
    }
    appkit::FilePanel& shownPanel() {
        auto panels = appkit::openFilePanels();
        // Exactly one panel is expected to be open; the last one is returned.
        EXPECT_EQ(panels.size(), 1u);
        return *panels.back();
    }
    std::filesystem::path file(const std::string& name) const { return home->path() / name; }
    std::vector<std::string> alertTexts() {
        std::vector<std::string> texts;
        for (auto* alert : appkit::openAlerts()) {
            // Every alert must hang on the window as a sheet.
            EXPECT_TRUE(alert->isSheet());
            texts.push_back(alert->messageText);
        }
        return texts;
    }
    void inBundle() {
        platform::bundle::Bundle bundle;
        bundle.isApplication = true;
        // A main bundle that is an application makes the login item calls act as they do in an
        // installed app.
        desk->services().setMainBundle(bundle);
    }
};

TEST_F(SettingsGeneralPaneTest, ThePaneShowsTheStoredValues) {
    preset([](core::Settings& s) {
        s.launchAtLogin = true;
        s.restoreOnLaunch = false;
        s.tabBarAppearance = core::BarAppearance::dark;
        s.closeButton = core::CloseButtonAction::removeFromGroup;
        s.perTabSize = true;
        s.checkForUpdates = false;
        s.language = core::Language::ja;
    });
    // The stored language is ja, yet the labels below are found by their English text.
    core::L10n::setLanguage(core::Language::en);
    open();
    EXPECT_TRUE(toggle("Open at login")->isChecked());
    EXPECT_FALSE(toggle("Restore groups when Corvane opens")->isChecked());
    EXPECT_TRUE(toggle("Remember window size for each tab")->isChecked());
    EXPECT_FALSE(toggle("Check for updates automatically")->isChecked());
    // Appearance index 2 is dark and close button index 1 is removeFromGroup, the same pairs
    // EachPopUpStoresTheChosenValue chooses.
    EXPECT_EQ(popUp("Appearance")->currentIndex(), 2);
    EXPECT_EQ(popUp("Tab close button")->currentIndex(), 1);
    auto* languages = popUp("Language");
    EXPECT_EQ(languages->currentData().toString(), "ja");
    EXPECT_EQ(languages->count(), 21); // twenty languages and the separator after the first
    EXPECT_EQ(languages->itemData(0).toString(), "system");
}

// One story per control: its change is one update of the store, written to the file.
TEST_F(SettingsGeneralPaneTest, EachSwitchChangesItsSettingAndTheFile) {
    struct Case {
        const char* label;
        // The lambdas capture nothing, so a plain function pointer holds them.
        bool (*field)(const core::Settings&);
        const char* key;
    };
    const Case cases[] = {
        {"Restore groups when Corvane opens", [](const core::Settings& s) { return s.restoreOnLaunch; },
         "restoreOnLaunch"},
        {"Remember window size for each tab", [](const core::Settings& s) { return s.perTabSize; },
         "perTabSize"},
        {"Check for updates automatically", [](const core::Settings& s) { return s.checkForUpdates; },
         "checkForUpdates"},
        {"Open at login", [](const core::Settings& s) { return s.launchAtLogin; }, "launchAtLogin"},
    };
    open();
    for (const auto& c : cases) {
        auto* sw = toggle(c.label);
        ASSERT_NE(sw, nullptr) << c.label;
        // Each case reads its value before clicking, so the cases do not depend on the defaults or
        // on their order; each click must be exactly one more update.
        const bool before = c.field(store->settings());
        const int changesBefore = changes;
        sw->click();
        EXPECT_EQ(c.field(store->settings()), !before) << c.label;
        EXPECT_EQ(changes, changesBefore + 1) << c.label;
        // value() throws when no file was written, which fails the test.
        const auto json = nlohmann::json::parse(settingsFile().value());
        EXPECT_EQ(json.at(c.key).get<bool>(), !before) << c.label;
    }
}

TEST_F(SettingsGeneralPaneTest, EachPopUpStoresTheChosenValue) {
    open();
    choose(popUp("Appearance"), 2);
    EXPECT_EQ(store->settings().tabBarAppearance, core::BarAppearance::dark);
    choose(popUp("Tab close button"), 1);
    EXPECT_EQ(store->settings().closeButton, core::CloseButtonAction::removeFromGroup);
    const auto json = nlohmann::json::parse(settingsFile().value());
    EXPECT_EQ(json.at("tabBarAppearance"), "dark");
    EXPECT_EQ(json.at("closeButton"), "removeFromGroup");
    EXPECT_EQ(changes, 2);
}

TEST_F(SettingsGeneralPaneTest, ARefusedLoginItemTurnsTheSwitchBackAndStoresNothing) {
    std::vector<bool> asked;
    open();
    controller->onLaunchAtLoginChange = [&](bool on) {
        asked.push_back(on);
        // The request is recorded, and LoginItem::set's result decides; outside a bundle it fails,
        // so the switch turns back and nothing is stored.
        return platform::system::LoginItem::set(on);
    };
    // Outside an application bundle there is no login item.
    auto* sw = toggle("Open at login");
    sw->click();
    EXPECT_FALSE(sw->isChecked());
    EXPECT_FALSE(store->settings().launchAtLogin);
    EXPECT_EQ(asked, (std::vector<bool>{true}));
    EXPECT_EQ(changes, 0);
}

// Where the system keeps the login item (awaiting the user's approval, or refusing to remove it), the switch
// stays on; only a failure is logged.
struct LoginItemCase {
    const char* name;
    platform::system::LoginItemStatus status;
    bool onBefore;
    std::vector<std::string> logged;
};

class SettingsLoginItemTest : public SettingsGeneralPaneTest,
                              public ::testing::WithParamInterface<LoginItemCase> {};

TEST_P(SettingsLoginItemTest, TheSwitchStaysOnWhileTheSystemKeepsTheItem) {
    const auto& given = GetParam();
    inBundle();
    preset([&](core::Settings& s) { s.launchAtLogin = given.onBefore; });
    desk->services().setLoginItemStatus(given.status);
    // The same error text is given for every login item call in this test.
    desk->services().setLoginItemError("Operation not permitted");
    std::vector<std::string> logged;
    // The previous sink is kept and put back at the end, so later tests log as before.
    auto previous = platform::system::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
    open();
    controller->onLaunchAtLoginChange = [](bool on) { return platform::system::LoginItem::set(on); };
    auto* sw = toggle("Open at login");
    // AwaitingApproval starts off and turns on, the system keeping the item while it waits, with
    // nothing logged; FailedUnregister starts on and tries to turn off, the removal fails, and one
    // line is logged.
    sw->click();
    EXPECT_TRUE(sw->isChecked());
    EXPECT_TRUE(store->settings().launchAtLogin);
    EXPECT_EQ(logged, given.logged);
    platform::system::setLogSink(previous);
}

INSTANTIATE_TEST_SUITE_P(
    Login, SettingsLoginItemTest,
    ::testing::Values(
        LoginItemCase{"AwaitingApproval", platform::system::LoginItemStatus::requiresApproval, false, {}},
        LoginItemCase{"FailedUnregister",
                      platform::system::LoginItemStatus::enabled,
                      true,
                      {"Corvane: 로그인 항목 해제 실패 Operation not permitted"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsGeneralPaneTest, ChoosingALanguageRedrawsTheWindowInItAndKeepsTheFocusOnTheAppearance) {
    open();
    auto* languages = popUp("Language");
    // findData finds the German entry by its stored code rather than by position.
    choose(languages, languages->findData("de"));
    EXPECT_EQ(store->settings().language, core::Language::de);
    EXPECT_EQ(core::L10n::language(), core::Language::de);
    // The title must equal the translated key and differ from the English text, which shows the
    // window was rebuilt in German.
    EXPECT_EQ(controller->window().title(), core::L10n::t("app.pane.general"));
    EXPECT_NE(controller->window().title(), "General");
    auto* first = controller->paneView()->findChild<QComboBox*>();
    // After the rebuild the focus is on the pane's first pop-up.
    EXPECT_EQ(controller->window().firstResponder(), first);
    EXPECT_EQ(first->itemText(0).toStdString(), core::L10n::t("app.general.auto"));
    EXPECT_NE(popUp(core::L10n::t("app.general.appearance")), nullptr);
}

TEST_F(SettingsGeneralPaneTest, ExportAndImportRoundTrip) {
    preset([](core::Settings& s) {
        s.perTabSize = true;
        s.hotkeyModifiers = {core::Modifier::control, core::Modifier::option};
        s.rules = {{"com.example.notes", "Draft", "Writing"}};
    });
    open();
    controller->exportSettings();
    auto& save = shownPanel();
    EXPECT_EQ(save.nameFieldStringValue, "Corvane Settings.json");
    EXPECT_EQ(save.allowedFileTypes, (std::vector<std::string>{"json"}));
    ASSERT_TRUE(save.choose({file("Corvane Settings.json").string()}));
    desk->runUntilIdle();
    const auto exported = test::readFile(file("Corvane Settings.json"));
    ASSERT_TRUE(exported);
    // The settings are taken after the export, as the file holds them.
    const core::Settings saved = store->settings();

    // The import must undo each of these changes; the title back in English shows the language
    // came back with it.
    store->update([](core::Settings& s) {
        s.perTabSize = false;
        s.rules.clear();
        s.language = core::Language::ko;
    });
    controller->importSettings();
    ASSERT_TRUE(shownPanel().choose({file("Corvane Settings.json").string()}));
    desk->runUntilIdle();
    EXPECT_EQ(store->settings(), saved);
    EXPECT_TRUE(appkit::openAlerts().empty());
    EXPECT_EQ(controller->window().title(), "General");
}

TEST_F(SettingsGeneralPaneTest, AnImportInAnotherLanguageSwitchesTheWindowToIt) {
    open();
    test::writeFile(file("other.json"), R"({"language": "ja", "perTabSize": true})");
    // importFile takes a path without a panel and returns whether the import succeeded.
    ASSERT_TRUE(controller->importFile(file("other.json").string()));
    EXPECT_EQ(store->settings().language, core::Language::ja);
    EXPECT_TRUE(store->settings().perTabSize);
    EXPECT_EQ(controller->window().title(), core::L10n::t("app.pane.general"));
    EXPECT_NE(controller->window().title(), "General");
}

// A list of thousands of identifiers, blank ones and absurdly long ones: the list is refused as a whole
// when it is longer than an import takes; otherwise the implausible entries are left out, and the alert
// says how many, in the language of the window.
TEST_F(SettingsGeneralPaneTest, AnImportLeavesOutImplausibleIdentifiersAndSaysSo) {
    std::string tooMany = R"({"autoGroupApps": [)";
    for (int i = 0; i < 20003; ++i) {
        tooMany +=
            (i ? ",\"" : "\"") + std::string(i % 3 ? "com.example.app" + std::to_string(i) : "") + "\"";
    }
    tooMany += "]}";
    test::writeFile(file("many.json"), tooMany);
    open();

    // With 20003 entries the whole list is refused, and none of it is stored.
    EXPECT_FALSE(controller->importFile(file("many.json").string()));
    desk->runUntilIdle();
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"This file can’t be imported"}));
    // press(0) dismisses the alert with its first button.
    ASSERT_TRUE(appkit::openAlerts().back()->press(0));
    EXPECT_TRUE(store->settings().autoGroupApps.empty());

    struct Case {
        core::Language language;
        std::string message;
        std::string information;
    };
    const Case cases[] = {
        {core::Language::en, "Some apps weren’t imported",
         "Entries left out because they are empty or not an app identifier: 3"},
        {core::Language::de, "Einige Apps wurden nicht importiert",
         "Ausgelassene Einträge, weil sie leer oder keine App-Kennung sind: 3"},
        {core::Language::ja, "一部のアプリは読み込まれませんでした",
         "空、またはアプリの識別子ではないため除外した項目：3"},
    };
    for (const auto& c : cases) {
        preset([&c](core::Settings& s) {
            s.language = c.language;
            s.autoGroupApps.clear();
        });
        // One identifier, an empty entry, a blank one and a 4000-character one: the three left out
        // give the count 3, and only Mail is stored.
        test::writeFile(file("lang.json"), R"({"autoGroupApps": ["com.example.mail", "", "  ", ")" +
                                               std::string(4000, 'x') + R"("], "language": ")" +
                                               core::toString(c.language) + "\"}");
        ASSERT_TRUE(controller->importFile(file("lang.json").string()));
        EXPECT_EQ(store->settings().autoGroupApps, (std::set<std::string>{"com.example.mail"}));
        EXPECT_TRUE(appkit::openAlerts().empty()); // not before the panel has gone
        desk->runUntilIdle();
        // The alert is in the language the imported file sets.
        ASSERT_EQ(alertTexts(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(appkit::openAlerts().back()->informativeText, c.information);
        ASSERT_TRUE(appkit::openAlerts().back()->press(0));
        desk->runUntilIdle();
    }
}

// A file that is too large, not a plain file, unreadable or no settings document is refused with the
// failure alert, shown once the panel is gone, and nothing changes.
TEST_F(SettingsGeneralPaneTest, ABadImportIsRefusedWithTheAlertAndChangesNothing) {
    test::writeFile(file("huge.json"),
                    "{\"perTabSize\": true, \"x\": \"" + std::string(0x100000, 'a') + "\"}");
    // Twenty characters plus 0x100000 - 19 spaces make a file of 0x100001 bytes, one past
    // 0x100000, and it is refused too.
    test::writeFile(file("limit.json"), "{\"perTabSize\": true}" + std::string(0x100000 - 19, ' '));
    test::writeFile(file("broken.json"), "{\"perTabSize\": tr");
    test::writeFile(file("other.json"), R"({"unrelated": 1})");
    test::writeFile(file("target.json"), R"({"perTabSize": true})");
    // The link points at a valid file, yet it is refused; the pipe, the unreadable file, the
    // folder and the never-made missing.json are refused as well.
    std::filesystem::create_symlink(file("target.json"), file("link.json"));
    ASSERT_EQ(::mkfifo(file("pipe.json").c_str(), 0600), 0);
    test::writeFile(file("locked.json"), R"({"perTabSize": true})");
    std::filesystem::permissions(file("locked.json"), std::filesystem::perms::none);
    std::filesystem::create_directory(file("folder.json"));

    open();
    const auto before = settingsFile();
    for (const char* name : {"huge.json", "limit.json", "broken.json", "other.json", "link.json", "pipe.json",
                             "locked.json", "folder.json", "missing.json"}) {
        if (std::string(name) == "locked.json" && ::geteuid() == 0) {
            continue; // root reads every file
        }
        EXPECT_FALSE(controller->importFile(file(name).string())) << name;
        EXPECT_TRUE(appkit::openAlerts().empty()) << name; // not before the panel has gone
        desk->runUntilIdle();
        EXPECT_EQ(alertTexts(), (std::vector<std::string>{"This file can’t be imported"})) << name;
        ASSERT_TRUE(appkit::openAlerts().back()->press(0));
        // Every file that would be read sets perTabSize true, so false shows none of them was
        // applied.
        EXPECT_FALSE(store->settings().perTabSize) << name;
        EXPECT_EQ(settingsFile(), before) << name;
    }
    EXPECT_EQ(changes, 0);
}

TEST_F(SettingsGeneralPaneTest, CancellingEitherPanelChangesNothing) {
    open();
    controller->exportSettings();
    shownPanel().cancel();
    controller->importSettings();
    shownPanel().cancel();
    desk->runUntilIdle();
    EXPECT_TRUE(appkit::openAlerts().empty());
    EXPECT_EQ(changes, 0);
    // Neither cancelled panel writes the settings file.
    EXPECT_FALSE(settingsFile());
}

TEST_F(SettingsGeneralPaneTest, AFailedExportShowsTheErrorAsASheet) {
    open();
    controller->exportSettings();
    std::filesystem::create_directory(file("out"));
    ASSERT_TRUE(shownPanel().choose({(file("out") / "Corvane Settings.json").string()}));
    // Write permission is taken away after the choice but before the desk runs, so the export
    // writes into a folder it cannot write to; root ignores permissions, so the alert is counted
    // only for others.
    std::filesystem::permissions(file("out"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    desk->runUntilIdle();
    if (::geteuid() != 0) {
        EXPECT_EQ(appkit::openAlerts().size(), 1u);
    }
    // Full permissions come back so the temporary home can be removed.
    std::filesystem::permissions(file("out"), std::filesystem::perms::owner_all);
}

} // namespace
