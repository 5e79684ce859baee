// The watchdog: its start beside this program, its restarts, and the wait for watchdogs of an earlier run.
#include "Corvane/shell/AppShell.h"
#include "Corvane/shell/GuardianSigning.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Bundle.h"
#include "platform/system/Process.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace fs = std::filesystem;

namespace {

// The same name serves as the file name beside this program and as the process name searched for
// in waitForOldGuardians.
constexpr const char* guardianName = "CorvaneGuardian";

// Formats the ids for the log, for example {12, 34} as "[12, 34]" and an empty list as "[]".
std::string pidList(const std::vector<int>& pids) {
    std::string text = "[";
    for (std::size_t i = 0; i < pids.size(); ++i) {
        text += (i ? ", " : "") + std::to_string(pids[i]);
    }
    return text + "]";
}

} // namespace

// When the bundle gives no executable folder, the running executable's folder is used. If both are
// unknown, the result is the bare name.
fs::path AppShell::guardianExecutable() {
    auto folder = platform::bundle::mainBundle().executableFolder;
    if (folder.empty()) {
        if (const auto self = platform::bundle::runningExecutable()) {
            folder = self->parent_path();
        }
    }
    return folder / guardianName;
}

const OwnSigning& AppShell::ownSigning() {
    if (!ownSigning_) {
        ownSigning_ = readOwnSigning();
    }
    return *ownSigning_;
}

// The watchdog gets this application's pid as its only argument and runs detached. The code
// requirement is added only when a team is known.
void AppShell::launchGuardian() {
    dispatch::assertMain();
    const auto executable = guardianExecutable();
    const auto& own = ownSigning();
    if (!own.readable) {
        log("본체 서명 정보를 못 읽어 감시 프로세스를 띄우지 않음");
        return;
    }
    // Checked before every start: the file beside this program may have been replaced since the last one.
    if (const auto refusal = checkGuardianSignature(executable, own.team)) {
        log(*refusal);
        return;
    }
    platform::system::LaunchSpec spec{
        .executable = executable,
        .arguments = {std::to_string(platform::workspace::currentApplication().pid)},
        .detached = true,
    };
    if (own.team) {
        spec.requirement = guardianLaunchRequirement(*own.team);
    }
    std::weak_ptr<AppShell> weak = weak_from_this();
    // The exit handler may run on any thread, so it only posts the pid to the main queue through a
    // weak reference.
    auto launched = platform::system::launchProcess(spec, [weak](int pid, platform::system::ExitStatus) {
        // Any thread: only hand the end over to the main queue.
        dispatch::async(dispatch::mainQueue(), [weak, pid] {
            if (auto self = weak.lock()) {
                self->guardianStopped(pid);
            }
        });
    });
    if (!launched.process) {
        log("감시 프로세스를 못 띄움 " + launched.error.value_or(""));
        return;
    }
    guardian = launched.process;
    // This start time is what guardianStopped measures the run against.
    guardianStartedAt = dispatch::uptimeNanos();
    log("감시 프로세스 pid " + std::to_string(guardian->pid()));
}

void AppShell::guardianStopped(int pid) {
    dispatch::assertMain();
    // An end report is ignored during quit, after the restarts were given up, and for any pid that
    // is not the current watchdog's, such as one already replaced.
    if (quitting || !guardian || guardian->pid() != pid || guardianGivenUp) {
        return;
    }
    // Measured at the end itself: the wait before the next start is no part of the run.
    const auto ran = std::chrono::nanoseconds(dispatch::uptimeNanos() - guardianStartedAt);
    // For example, a run of 10 s adds one quick end, while a run of 60 s or more resets the count
    // to 0.
    guardianQuickEnds = ran >= guardianSteadyRun ? 0 : guardianQuickEnds + 1;
    // With a maximum of 6, the first six quick ends in a row are restarted and the seventh gives
    // up.
    if (guardianQuickEnds > guardianRestartsMax) {
        guardianGivenUp = true;
        log("감시 프로세스 " + std::to_string(pid) + " 가 " + std::to_string(guardianQuickEnds) +
            "번 잇달아 곧 끝남: 더 띄우지 않음");
        return;
    }
    later(guardianRestartWait(), [pid](AppShell& shell) { shell.guardianEnded(pid); });
}

// With 0 or 1 quick ends the wait is 1 s. Then 2 gives 2 s, 3 gives 4 s, 4 gives 8 s and 5 gives
// 16 s, while 6 would give 32 s and is capped at 30 s. The shift is clamped at 16 so it cannot
// overflow.
std::chrono::nanoseconds AppShell::guardianRestartWait() const {
    if (guardianQuickEnds <= 1) {
        return guardianRestartDelay;
    }
    const auto doubled =
        std::chrono::nanoseconds(guardianRestartDelay) * (1LL << std::min(guardianQuickEnds - 1, 16));
    return std::min<std::chrono::nanoseconds>(doubled, guardianRestartWaitMax);
}

// The same checks run again because quit, a newer watchdog or giving up may have happened during
// the wait.
void AppShell::guardianEnded(int pid) {
    dispatch::assertMain();
    if (quitting || !guardian || guardian->pid() != pid || guardianGivenUp) {
        return;
    }
    log("감시 프로세스 " + std::to_string(pid) + " 가 끝남: 다시 띄움");
    launchGuardian();
}

// Polls every 250 ms until no other watchdog of that name remains or the deadline passes, then
// calls done once. An empty list finishes at once, even after the deadline.
void AppShell::waitForOldGuardians(std::uint64_t deadline, std::function<void()> done) {
    dispatch::assertMain();
    auto old = platform::system::processIDs(guardianName);
    if (guardian) {
        std::erase(old, guardian->pid());
    }
    if (old.empty()) {
        done();
        return;
    }
    if (dispatch::uptimeNanos() > deadline) {
        log("옛 감시 프로세스 " + pidList(old) + " 가 아직 있음: 그대로 진행");
        done();
        return;
    }
    later(oldGuardianPoll, [deadline, done = std::move(done)](AppShell& self) mutable {
        self.waitForOldGuardians(deadline, std::move(done));
    });
}

} // namespace corvane::app
