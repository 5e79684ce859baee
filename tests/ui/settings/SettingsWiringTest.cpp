/*
 * Tests that the settings window, built over the application delegate's own store, reaches the
 * running components. Setup registers one installed and running app, then makes and wires the
 * delegate, and only then creates a window over the delegate's store. Each test changes a setting
 * through the window's widgets and reads the result from the hotkey state, the interaction state,
 * the shell's settings, the login item or the settings file. Teardown destroys the window before
 * the delegate and lets pending work run before the temporary home goes away.
 */
#include "support/DesktopFixture.h"
#include "support/TempHome.h"

#include "Corvane/hub/Interaction.h"
#include "Corvane/input/HotkeyInput.h"
#include "Corvane/shell/AppDelegate.h"
#include "Corvane/shell/AppShell.h"
#include "CorvaneUI/settings/AppListEditor.h"
#include "CorvaneUI/settings/RuleListEditor.h"
#include "CorvaneUI/settings/SettingsWindowController.h"
#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Menu.h"
#include "platform/system/Bundle.h"
#include "platform/system/LoginItem.h"

#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

#include "support/WidgetSearch.h"

#include <gtest/gtest.h>

using namespace corvane;
using core::Modifier;
using Pane = ui::SettingsPane;

namespace {

// The settings window over the application's own store, wired as the delegate wires it: what the window
// changes reaches the running components.
class SettingsWiringTest : public test::DesktopFixture {
protected:
    // The app must be both installed and running before the delegate is made, and running pending
    // work first lets the desk settle before wiring.
    void SetUp() override {
        DesktopFixture::SetUp();
        home = std::make_unique<test::TempHome>();
        platform::appkit::ensureApplication();
        core::L10n::setLanguage(core::Language::en);
        desk->addInstalledApp({.pid = 501,
                               .bundleID = "com.example.notes",
                               .name = "Notes",
                               .bundlePath = "/Applications/Notes.app"});
        desk->addApp({.pid = 501,
                      .bundleID = "com.example.notes",
                      .name = "Notes",
                      .bundlePath = "/Applications/Notes.app"});
        desk->runUntilIdle();
        delegate = app::AppDelegate::make();
        delegate->wire();
        // The window is built over the wired store, so its changes go through the delegate's
        // onChange wiring.
        window = std::make_unique<ui::SettingsWindowController>(*delegate->store);
    }
    void TearDown() override {
        // The window refers to the delegate's store, so it is destroyed first.
        window.reset();
        delegate.reset();
        desk->runUntilIdle();
        core::L10n::setLanguage(core::Language::system);
        home.reset();
        DesktopFixture::TearDown();
    }
    // Reads the modifiers from the hotkey state's settings snapshot inside withState, rather than
    // from the store.
    core::ModifierSet tapModifiers() {
        core::ModifierSet modifiers;
        delegate->interaction()->hotkeys->withState(
            [&](app::HotkeyState& state) { modifiers = state.snapshot.settings.hotkeyModifiers; });
        return modifiers;
    }

    std::unique_ptr<test::TempHome> home;
    std::shared_ptr<app::AppDelegate> delegate;
    std::unique_ptr<ui::SettingsWindowController> window;
};

TEST_F(SettingsWiringTest, AChangedShortcutModifierReachesTheShortcutTap) {
    window->show(Pane::shortcuts);
    desk->runUntilIdle();
    // The tap starts with Option alone, so one click on Command gives Option plus Command.
    ASSERT_EQ(tapModifiers(), (core::ModifierSet{Modifier::option}));
    auto* command = window->paneView()->findChild<QCheckBox*>("command");
    ASSERT_NE(command, nullptr);
    command->click();
    EXPECT_EQ(tapModifiers(), (core::ModifierSet{Modifier::option, Modifier::command}));
}

TEST_F(SettingsWiringTest, AnAppAddedToTheExcludedListReachesInputAndTheShell) {
    window->show(Pane::grouping);
    desk->runUntilIdle();
    auto editors = test::descendants<ui::AppListEditor>(window->paneView());
    ASSERT_EQ(editors.size(), 2u);
    // Of the two app list editors on the grouping pane, the second is taken as the excluded list.
    auto* excluded = editors[1];
    excluded->add({"com.example.notes"});
    EXPECT_TRUE(delegate->interaction()->shared->state().excluded.contains("com.example.notes"));
    EXPECT_TRUE(delegate->shell()->settings.excludedApps.contains("com.example.notes"));
}

// Automatic grouping hears of a new rule once, when the user has finished typing it.
TEST_F(SettingsWiringTest, ANewTitleRuleReachesTheShellOnceAfterEditingEnds) {
    window->show(Pane::grouping);
    desk->runUntilIdle();
    int heard = 0;
    // The wired handler is copied and called from the wrapper, so counting changes keeps the
    // delegate's own wiring working.
    auto wired = delegate->store->onChange;
    delegate->store->onChange = [&](const core::Settings& next) {
        ++heard;
        wired(next);
    };
    auto* rules = test::descendant<ui::RuleListEditor>(window->paneView());
    ASSERT_NE(rules, nullptr);
    rules->add("com.example.notes");
    auto* field = rules->table().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // Each character goes to the field as its own key press; none of them may store a rule or
    // reach the shell.
    for (const QChar c : QStringLiteral("Draft")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(delegate->shell()->settings.rules.empty());
    // Return ends editing. After pending work runs, exactly one change is heard, and the shell's
    // rule holds the typed title and the app's name.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    desk->runUntilIdle();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(delegate->shell()->settings.rules,
              (std::vector<core::GroupRule>{{"com.example.notes", "Draft", "Notes"}}));
}

// The shell's own window: its launch-at-login switch goes through the system's login item before the
// setting is stored, and outside an application bundle there is no item to register.
TEST_F(SettingsWiringTest, TheLaunchAtLoginSwitchOfTheShellsWindowRegistersTheLoginItem) {
    using platform::system::LoginItemStatus;
    // answer is the status the system should report after the click, and stored is whether the
    // switch ends up on and saved.
    struct Case {
        const char* name;
        bool inBundle;
        LoginItemStatus answer; // the system's status once asked to register
        bool stored;
    };
    const Case cases[] = {
        {"registered", true, LoginItemStatus::enabled, true},
        {"awaiting approval", true, LoginItemStatus::requiresApproval, true},
        {"outside a bundle", false, LoginItemStatus::notRegistered, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bundle = desk->services().mainBundle();
        bundle.isApplication = c.inBundle;
        desk->services().setMainBundle(bundle);
        // Every case starts unregistered, so the switch starts unticked.
        desk->services().setLoginItemStatus(LoginItemStatus::notRegistered);
        auto shell = delegate->shell();
        shell->showSettings(Pane::general);
        desk->runUntilIdle();
        QAbstractButton* toggle = nullptr;
        for (auto* button : shell->settingsWindow->paneView()->findChildren<QAbstractButton*>()) {
            const auto* element = platform::appkit::accessibility(button);
            if (element && element->label == "Open at login") {
                toggle = button;
            }
        }
        ASSERT_NE(toggle, nullptr);
        ASSERT_FALSE(toggle->isChecked());
        // For approval, the fake system reports requiresApproval with an error, and the setting is
        // still stored.
        if (c.answer == LoginItemStatus::requiresApproval) {
            // The system keeps the item for the user's approval and says so as an error.
            desk->services().setLoginItemStatus(LoginItemStatus::requiresApproval);
            desk->services().setLoginItemError("Operation not permitted");
        }
        toggle->click();
        desk->runUntilIdle();
        // The error is cleared so that it does not carry over to the unregister click or the next
        // case.
        desk->services().setLoginItemError(std::nullopt);
        EXPECT_EQ(platform::system::loginItemStatus(), c.answer);
        EXPECT_EQ(toggle->isChecked(), c.stored);
        EXPECT_EQ(shell->settings.launchAtLogin, c.stored);
        const auto file = test::readFile(core::SettingsStore::defaultURL());
        // A stored switch is clicked again to check that unregistering resets the status, the
        // shell's setting and the file.
        if (c.stored) {
            ASSERT_TRUE(file);
            EXPECT_TRUE(nlohmann::json::parse(*file).at("launchAtLogin").get<bool>());
            toggle->click();
            desk->runUntilIdle();
            EXPECT_EQ(platform::system::loginItemStatus(), LoginItemStatus::notRegistered);
            EXPECT_FALSE(shell->settings.launchAtLogin);
            EXPECT_FALSE(nlohmann::json::parse(*test::readFile(core::SettingsStore::defaultURL()))
                             .at("launchAtLogin")
                             .get<bool>());
        } else {
            // Outside a bundle the file may not exist at all; if it does, launchAtLogin must be
            // false.
            EXPECT_FALSE(file && nlohmann::json::parse(*file).at("launchAtLogin").get<bool>());
        }
    }
}

} // namespace
