/*
 * Commands that change groups, all run on the main thread. moveTab and closeTab throw CorvaneError
 * for an unknown group or index. closeTab only presses the close button and leaves the tab to the
 * later destruction report. ungroup takes the group and its bar out of the model, asks
 * ax::restoreAll to put the windows back, keeps whatever was not restored as leftovers and returns
 * the report lines.
 */
#include "Corvane/engine/Engine.h"

#include "ax/Restore.h"
#include "core/common/CorvaneError.h"
#include "core/store/SavedState.h"
#include "platform/ax/Accessibility.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

namespace corvane::app {

using core::CorvaneError;

void Engine::moveTab(const core::Uuid& id, int from, int to) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi || !groups[*gi].isValidIndex(from) || !groups[*gi].isValidIndex(to)) {
        throw CorvaneError("없는 탭");
    }
    groups[*gi] = core::moving(groups[*gi], from, to);
    save();
    syncBar(id);
}

void Engine::closeTab(const core::Uuid& id, int index) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi || !groups[*gi].isValidIndex(index)) {
        throw CorvaneError("없는 탭");
    }
    const auto handle = windows.find(groups[*gi].tabs[index].windowID);
    // The tab stays until the window's destruction is reported: the application may keep it open.
    if (handle == windows.end() || !handle->second.close()) {
        throw CorvaneError("닫기 단추를 못 누름");
    }
}

std::string Engine::ungroup(const core::Uuid& id) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi) {
        return "없는 묶음";
    }
    // Without accessibility trust nothing is changed and a message is returned.
    if (!platform::ax::isProcessTrusted()) {
        return "손쉬운 사용 권한이 없어 풀지 않음";
    }
    // Copied before erasing, so the tabs remain available for restoring and forgetting.
    const core::TabGroup group = groups[*gi];
    groups.erase(groups.begin() + *gi);
    retireBar(id);
    lastRight.erase(id);
    pairFronted.erase(id);
    bumpOurs();
    std::vector<std::string> report;
    const auto left = ax::restoreAll(core::SavedState(platform::workspace::currentApplication().pid, {group}),
                                     windows, stalled, report);
    // Unrestored tabs whose window is still known mark their running app as stalled.
    for (const auto& kept : left.groups) {
        for (const auto& tab : kept.tabs) {
            // An application that has quit is not waiting to answer: it is never marked.
            const auto app = platform::workspace::runningApplication(tab.pid);
            if (windows.count(tab.windowID) > 0 && app && !app->terminated) {
                stall(tab.pid);
            }
        }
    }
    leftovers.insert(leftovers.end(), left.groups.begin(), left.groups.end());
    for (const auto& tab : group.tabs) {
        forgetWindow(tab);
    }
    save();
    if (onChange) {
        onChange();
    }
    std::string text;
    // Report lines are joined by newlines, with none trailing.
    for (std::size_t i = 0; i < report.size(); ++i) {
        text += (i ? "\n" : "") + report[i];
    }
    return text;
}

std::string Engine::ungroupAll() {
    // IDs are gathered first because ungroup erases from groups.
    std::vector<core::Uuid> ids;
    for (const auto& group : groups) {
        ids.push_back(group.id);
    }
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        text += (i ? "\n" : "") + ungroup(ids[i]);
    }
    return text;
}

} // namespace corvane::app
