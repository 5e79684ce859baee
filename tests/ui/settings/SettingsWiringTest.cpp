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
#include "platform/appkit/Application.h"
#include "platform/appkit/Menu.h"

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
        window = std::make_unique<ui::SettingsWindowController>(*delegate->store);
    }
    void TearDown() override {
        window.reset();
        delegate.reset();
        desk->runUntilIdle();
        core::L10n::setLanguage(core::Language::system);
        home.reset();
        DesktopFixture::TearDown();
    }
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
    for (const QChar c : QStringLiteral("Draft")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(delegate->shell()->settings.rules.empty());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    desk->runUntilIdle();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(delegate->shell()->settings.rules,
              (std::vector<core::GroupRule>{{"com.example.notes", "Draft", "Notes"}}));
}

} // namespace
