#pragma once

#include "Corvane/shell/AppShell.h"
#include "app/engine/EngineFixture.h"
#include "core/store/SettingsStore.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::test {

// The shell over the engine of the engine stories (Notes with two windows, Mail with one), with a settings
// store, session and automatic grouping of its own, the permission as `trusted` says, and the watchdog's
// program known to the desktop. Nothing is started: a test calls start() or sets `active` itself.
class ShellTest : public EngineTest {
public:
    void SetUp() override;
    void TearDown() override;

    // A new shell in place of the fixture's, as a launch with or without a settings file makes it.
    void remake(bool firstLaunch);
    // The shell's lines of the event log (without their time), in order.
    std::vector<std::string> shellLines() const;
    // How many of them contain the fragment.
    int shellLogged(std::string_view fragment) const;
    // Whether the onboarding window was asked for.
    bool onboardingShown() const;
    // The programs the shell started, in order.
    std::vector<int> startedGuardians() const;

    bool trusted = true;
    int inputStarts = 0;
    int inputStops = 0;
    std::vector<int> exits;
    std::unique_ptr<core::SettingsStore> store;
    std::shared_ptr<app::AppShell> shell;
};

} // namespace corvane::test
