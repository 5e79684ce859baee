/*
 * Follows applications that stopped answering and puts their groups back once they answer again.
 * probeStalled asks the application off the main thread and reports back to probeAnswered on the
 * main queue. probeAnswered keeps probing, or clears the stall, restores leftover tabs and settles
 * every group that holds that pid. restoreLeftovers retries the saved tabs that were not yet
 * restored, and windowGone decides whether a tab's window has disappeared.
 */
#include "Corvane/engine/Engine.h"

#include "ax/Restore.h"
#include "core/store/SavedState.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>

namespace corvane::app {

namespace dispatch = platform::dispatch;

namespace {

bool runs(std::int32_t pid) {
    const auto app = platform::workspace::runningApplication(pid);
    return app && !app->terminated;
}

} // namespace

void Engine::probeStalled(std::int32_t pid) {
    std::weak_ptr<Engine> weak = weak_from_this();
    // After probeDelay the probe runs on a utility queue, and its answer comes back on the main
    // queue; the weak reference drops it if the engine is gone.
    dispatch::asyncAfter(dispatch::globalQueue(dispatch::QoS::utility), probeDelay, [weak, pid] {
        const bool answers = ax::AXWindow::responds(pid);
        dispatch::async(dispatch::mainQueue(), [weak, pid, answers] {
            if (auto self = weak.lock()) {
                self->probeAnswered(pid, answers);
            }
        });
    });
}

void Engine::probeAnswered(std::int32_t pid, bool answers) {
    // A pid that is no longer stalled has already been handled.
    if (stalled.count(pid) == 0) {
        return;
    }
    // Probing goes on while the application neither answers nor has stopped running; a terminated
    // application simply has its stall cleared.
    if (!answers && runs(pid)) {
        probeStalled(pid);
        return;
    }
    stalled.erase(pid);
    log("앱 " + std::to_string(pid) + " 이 다시 답함: 묶음을 다시 맞춤");
    restoreLeftovers();
    std::vector<core::Uuid> touchedGroups;
    for (const auto& group : groups) {
        if (std::any_of(group.tabs.begin(), group.tabs.end(),
                        [pid](const auto& t) { return t.pid == pid; })) {
            touchedGroups.push_back(group.id);
        }
    }
    for (const auto& id : touchedGroups) {
        settle(id, true, std::chrono::nanoseconds(0));
    }
}

std::string Engine::restoreLeftovers() {
    dispatch::assertMain();
    if (leftovers.empty()) {
        return "";
    }
    bumpOurs();
    std::vector<std::string> report;
    std::set<std::int32_t> unanswered;
    const auto rest =
        ax::restoreAll(core::SavedState(platform::workspace::currentApplication().pid, leftovers), {},
                       stalled, report, &unanswered);
    std::vector<core::TabGroup> kept;
    int count = 0;
    for (auto group : rest.groups) {
        // A tab is dropped when its application is gone or terminated, reports a different bundle
        // id, or its window is unknown to the window server. A group left with no tabs is dropped
        // as well.
        std::erase_if(group.tabs, [](const core::Tab& tab) {
            const auto app = platform::workspace::runningApplication(tab.pid);
            return !app || app->terminated || app->bundleID.value_or("") != tab.bundleID ||
                   !core::windowInfo(tab.windowID);
        });
        if (!group.tabs.empty()) {
            // count totals the tabs kept in leftovers and is reported in the returned text.
            count += group.count();
            kept.push_back(group);
        }
    }
    leftovers = kept;
    for (const auto& line : report) {
        log(line);
    }
    // An application that did not answer is left alone until the probe hears from it.
    stallAll({unanswered.begin(), unanswered.end()});
    save();
    std::string text = "남은 탭 되돌림 (못 되돌린 탭 " + std::to_string(count) +
                       "개는 스페이스가 바뀌거나 앱이 다시 답하면 다시)\n";
    for (std::size_t i = 0; i < report.size(); ++i) {
        text += (i ? "\n" : "") + report[i];
    }
    return text;
}

// A window the window server still knows is not gone, and one without a handle is. A stalled
// application is not asked, and its window counts as present. Otherwise the window is gone only
// when isAlive answers a definite false; an unknown answer keeps the tab.
bool Engine::windowGone(const core::Tab& tab) const {
    if (core::windowInfo(tab.windowID)) {
        return false;
    }
    const auto handle = windows.find(tab.windowID);
    if (handle == windows.end()) {
        return true;
    }
    if (isStalled(tab.pid)) {
        return false;
    }
    const auto alive = handle->second.isAlive();
    return alive.has_value() && !*alive;
}

} // namespace corvane::app
