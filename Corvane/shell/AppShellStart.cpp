// Start-up, the settings fan-out, the permission and activation.
#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/engine/Engine.h"
#include "Corvane/shell/AppShell.h"
#include "CorvaneUI/onboarding/OnboardingWindowController.h"
#include "CorvaneUI/settings/SettingsWindowController.h"
#include "platform/dispatch/Dispatch.h"

namespace corvane::app {

namespace dispatch = platform::dispatch;

void AppShell::start() {
    dispatch::assertMain();
    installMenu();
    if (trust()) {
        activate();
    } else {
        showOnboarding();
    }
}

void AppShell::settingsChanged(const core::Settings& next) {
    settings = next;
    autoGrouping->settingsChanged(next);
}

void AppShell::activate() {
    if (active || quitting) {
        return;
    }
    active = true;
    autoGrouping->start(settings);
    startInput();
}

void AppShell::showOnboarding() {
    if (!onboarding) {
        onboarding = std::make_unique<ui::OnboardingWindowController>(store, trust);
    }
    onboarding->show();
}

void AppShell::showSettings(std::optional<ui::SettingsPane> pane) {
    if (!settingsWindow) {
        settingsWindow = std::make_unique<ui::SettingsWindowController>(store);
    }
    settingsWindow->show(pane);
}

} // namespace corvane::app
