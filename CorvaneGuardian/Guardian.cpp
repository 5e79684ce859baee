/*
 * Waits on the main queue for the watched application's process to exit, then puts back the
 * windows of the tab groups in the shared state file. restorePasses repeats restoreAll every two
 * seconds on what is still missing and writes the remainder back after each pass. It gives up when
 * another instance has taken the state file or when the attempts run out. restoreAfterExit then
 * logs the end and may switch the enhanced interface back on.
 */
#include "CorvaneGuardian/Guardian.h"

#include "CorvaneGuardian/CommandLine.h"
#include "CorvaneGuardian/GuardianLog.h"
#include "ax/AXWindow.h"
#include "ax/Restore.h"
#include "core/store/SavedState.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/EventSource.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/system/System.h"
#include "platform/workspace/Workspace.h"

#include <iostream>
#include <map>
#include <set>
#include <vector>

namespace corvane::guardian {

namespace {

std::string pidText(std::int32_t pid) {
    return std::to_string(pid);
}

bool ownedBy(const std::optional<core::SavedState>& state, std::int32_t pid) {
    return state && state->zarnPID == pid;
}

std::size_t tabCount(const std::vector<core::TabGroup>& groups) {
    std::size_t n = 0;
    for (const auto& g : groups) {
        n += g.tabs.size();
    }
    return n;
}

// The groups keeping only tabs whose application still runs; emptied groups go.
std::vector<core::TabGroup> withRunningApps(const std::vector<core::TabGroup>& groups) {
    std::vector<core::TabGroup> out;
    for (const auto& group : groups) {
        core::TabGroup kept = group;
        kept.tabs.clear();
        for (const auto& tab : group.tabs) {
            if (platform::workspace::runningApplication(tab.pid)) {
                kept.tabs.push_back(tab);
            }
        }
        if (!kept.tabs.empty()) {
            out.push_back(std::move(kept));
        }
    }
    return out;
}

} // namespace

RestoreEnd restorePasses(std::int32_t pid, const Log& log) {
    const auto file = core::SavedState::file();
    const auto state = core::SavedState::load(file);
    // When there is nothing to restore, unquiet is false, so the enhanced interface is left alone.
    if (!ownedBy(state, pid) || state->groups.empty()) {
        return {"본체 " + pidText(pid) + " 끝남, 되돌릴 묶음 없음", false};
    }
    log("본체 " + pidText(pid) + " 끝남, 묶음 " + std::to_string(state->groups.size()) + "개 되돌림");

    std::vector<core::TabGroup> groups = state->groups;
    for (int attempt = 0;;) {
        std::vector<std::string> lines;
        const core::SavedState rest = ax::restoreAll(core::SavedState(pid, groups), {}, {}, lines);
        for (const auto& line : lines) {
            // The first pass logs every line. Later passes keep only lines with that prefix, so up
            // to 1800 passes do not repeat the rest.
            if (attempt == 0 || line.starts_with("되돌림")) {
                log(line);
            }
        }
        // Tabs of applications that have quit are dropped, so no pass waits for windows that
        // cannot come back.
        const std::vector<core::TabGroup> remaining = withRunningApps(rest.groups);

        // The file is read again before writing: if a new instance has put its own pid there, the
        // passes stop without overwriting its state.
        if (!ownedBy(core::SavedState::load(file), pid)) {
            return {"새 본체가 떠서 그만둠 (상태 파일을 덮지 않음)"};
        }
        try {
            core::SavedState(pid, remaining).save(file);
        } catch (const std::exception&) {
            // A failed write leaves the older file; the next pass writes again.
        }
        if (remaining.empty()) {
            return {"모두 되돌림"};
        }
        if (attempt == 0) {
            log("못 찾은 창 " + std::to_string(tabCount(remaining)) +
                "개: 다른 스페이스에 있을 수 있어 2초마다 다시 찾음");
        }
        // Sleeps on the main thread; the ownership check after it catches a new instance that
        // started during the wait.
        platform::dispatch::sleep(retryInterval);
        if (!ownedBy(core::SavedState::load(file), pid)) {
            return {"새 본체가 떠서 그만둠"};
        }
        attempt += 1;
        // attempt reaches 1800 only after the 1800th sleep, so 1800 passes run, about an hour at
        // two seconds apart.
        if (attempt == maxAttempts) {
            return {"1시간 동안 못 찾은 창은 남김"};
        }
        groups = remaining;
    }
}

void restoreAfterExit(std::int32_t pid, const Log& log) {
    const RestoreEnd end = restorePasses(pid, log);
    log(end.message);
    if (end.unquiet) {
        ax::AXWindow::unquiet();
    }
}

int runGuardian(int argc, const char* const* argv) {
    const std::vector<std::string_view> arguments(argv, argv + argc);
    const auto pid = parseCommandLine(arguments);
    if (!pid) {
        std::cerr << usageText << std::flush;
        return wrongCommandLineStatus;
    }
    trimLogAtStart();
    ax::AXWindow::limitMessaging();

    const Log log = [](std::string_view text) { guardianLog(text); };
    // Runs on the main queue when the process exits, then stops the scheduler so that runMain
    // returns and the program exits with 0.
    auto finish = [pid = *pid, log] {
        platform::dispatch::assertMain();
        restoreAfterExit(pid, log);
        platform::scheduler().stopMain();
    };
    auto exitSource = platform::dispatch::EventSource::processExit(*pid, platform::dispatch::mainQueue());
    exitSource->setHandler(finish);

    // Only "no such process" means the application has gone: one we may not signal still runs.
    if (platform::system::processState(*pid) == platform::system::ProcessState::gone) {
        exitSource->cancel();
        restoreAfterExit(*pid, log);
        return 0;
    }
    log("본체 " + pidText(*pid) + " 감시 시작");
    exitSource->resume();
    platform::scheduler().runMain();
    return 0;
}

} // namespace corvane::guardian
