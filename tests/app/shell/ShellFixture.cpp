/*
 * Shared setup for the shell tests. SetUp builds on the engine fixture, creates a settings store
 * in the temporary home, makes the shell through remake and registers the guardian executable with
 * the simulated desktop. remake routes the shell's input start and stop and its process ending
 * into counters and a list, so tests observe them without real effects. The other helpers report
 * what the shell did: its event log lines, whether onboarding was asked for, and which guardian
 * programs were started.
 */
#include "app/shell/ShellFixture.h"

#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/session/Session.h"
#include "CorvaneUI/onboarding/OnboardingWindowController.h"
#include "core/log/EventLog.h"

#include <algorithm>
#include <fstream>

namespace corvane::test {

void ShellTest::SetUp() {
    EngineTest::SetUp();
    store = std::make_unique<core::SettingsStore>(home.path() / "settings.json",
                                                  std::chrono::system_clock::now());
    remake(false);
    // The desktop is told of the guardian program; startedGuardians later filters the started
    // programs by this same path.
    desk->services().setProgram(app::AppShell::guardianExecutable(), {});
}

void ShellTest::remake(bool firstLaunch) {
    shell = app::AppShell::make({.store = *store,
                                 .engine = engine,
                                 .session = app::Session::make(engine),
                                 .autoGrouping = app::AutoGrouping::make(engine),
                                 .trust = [this] { return trusted; },
                                 .firstLaunch = firstLaunch});
    shell->startInput = [this] { ++inputStarts; };
    shell->stopInput = [this] { ++inputStops; };
    // Exit statuses are recorded in order instead of ending the test process.
    shell->endProcess = [this](int status) { exits.push_back(status); };
}

void ShellTest::TearDown() {
    // The shell goes first because it was given the store by reference.
    shell.reset();
    store.reset();
    EngineTest::TearDown();
}

std::vector<std::string> ShellTest::shellLines() const {
    // The log file is read afresh on each call, so the lines include everything written so far.
    std::ifstream in(core::EventLog::file(false));
    std::vector<std::string> lines;
    // "2026-12-16 19:39:09.049 앱 message": the date, the time and the category go.
    const std::string category = " 앱 ";
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(category);
        // The category must begin within the first 24 characters, directly after the 23-character
        // date and time. A line from another category whose message happens to contain the same
        // word is therefore skipped.
        if (at != std::string::npos && at < 24) {
            // Keeps only the message after the category and its surrounding spaces.
            lines.push_back(line.substr(at + category.size()));
        }
    }
    return lines;
}

int ShellTest::shellLogged(std::string_view fragment) const {
    const auto lines = shellLines();
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    }));
}

bool ShellTest::onboardingShown() const {
    return shell->onboarding != nullptr;
}

std::vector<int> ShellTest::startedGuardians() const {
    std::vector<int> pids;
    // Returns the process identifiers in the order the desktop recorded the starts, leaving out
    // any other program.
    for (const auto& program : desk->services().startedPrograms()) {
        if (program.spec.executable == app::AppShell::guardianExecutable()) {
            pids.push_back(program.pid);
        }
    }
    return pids;
}

} // namespace corvane::test
