// Saving a group as a named saved group: the tabs and their documents read here, the documents checked on
// the preset queue, the result stored back on the main queue.
#include "Corvane/engine/Engine.h"

#include "Corvane/session/PresetDocuments.h"
#include "core/decide/WindowEligibility.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace workspace = platform::workspace;

void Engine::savePreset(const core::Uuid& id, const std::string& name) {
    dispatch::assertMain();
    auto made = presetFromGroup(id, name);
    if (!made) {
        return;
    }
    dispatch::async(presetQueue(),
                    [target = std::weak_ptr<SavedPresets>(presets), preset = std::move(made->first),
                     pids = std::move(made->second)] { checkPresetDocuments(target, preset, pids); });
}

std::optional<std::pair<core::Preset, std::vector<std::int32_t>>>
Engine::presetFromGroup(const core::Uuid& id, const std::string& name) {
    dispatch::assertMain();
    const auto index = groupIndex(id);
    if (!index) {
        return std::nullopt;
    }
    const auto& group = groups[static_cast<std::size_t>(*index)];
    WindowTable windows;
    std::vector<std::int32_t> pids;
    std::set<std::int32_t> asked;
    for (const auto& tab : group.tabs) {
        pids.push_back(tab.pid);
        // Each application is asked once; one that already does not answer is not asked at all.
        if (!asked.insert(tab.pid).second || isStalled(tab.pid)) {
            continue;
        }
        if (auto list = ax::AXWindow::list(tab.pid)) {
            windows.emplace(tab.pid, std::move(*list));
        } else {
            markStalled(tab.pid);
        }
    }
    core::SavedGroup saved;
    for (const auto& tab : group.tabs) {
        saved.tabs.push_back(savedTabWithDocument(tab, windows));
    }
    // A saved group never records its split: it reopens as a plain group.
    saved.active = group.active;
    return std::pair{core::Preset(core::Uuid::random(), name, std::move(saved)), std::move(pids)};
}

std::optional<core::Uuid> Engine::groupShowing(const core::Preset& preset) const {
    dispatch::assertMain();
    for (const auto& group : groups) {
        std::vector<core::LiveWindow> tabs;
        for (const auto& tab : group.tabs) {
            tabs.emplace_back(tab.windowID, tab.pid, tab.bundleID, tab.title, Rect{}, 0);
        }
        if (core::presetMatches(preset.group, tabs)) {
            return group.id;
        }
    }
    return std::nullopt;
}

std::vector<core::LiveWindow> Engine::presetLiveWindows(const std::set<std::string>& bundleIDs,
                                                        const std::set<std::string>& excluded) {
    dispatch::assertMain();
    std::set<std::int32_t> pids;
    for (const auto& app : workspace::runningApplications()) {
        // A stalled application is not asked again: each ask would cost another messaging timeout.
        if (app.bundleID && !app.terminated && bundleIDs.contains(*app.bundleID) && !isStalled(app.pid)) {
            pids.insert(app.pid);
        }
    }
    if (pids.empty()) {
        return {};
    }
    const auto entries = groupableWindows(pids);
    const auto grouped = groupedWindowIDs();
    std::vector<core::LiveWindow> out;
    for (const auto& entry : entries) {
        if (core::groupable({entry.entry}, grouped, excluded).empty()) {
            continue;
        }
        out.emplace_back(entry.entry.id, entry.entry.pid, entry.entry.traits.bundleID, entry.window.title(),
                         entry.frame, entry.order, documentPath(entry.window.element));
    }
    return out;
}

} // namespace corvane::app
