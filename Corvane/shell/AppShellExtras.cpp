// The status menu's offer to group the front application, and grouping a chosen list of windows.
#include "Corvane/engine/Engine.h"
#include "Corvane/shell/AppShell.h"
#include "core/common/CorvaneError.h"
#include "core/store/ExcludedBundleIDs.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/SystemLog.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace workspace = platform::workspace;

namespace {

// Grouping the front application is offered from this many windows on.
constexpr long frontAppMinimumWindows = 2;

} // namespace

std::optional<std::string> AppShell::groupableFrontApp() const {
    dispatch::assertMain();
    // Offered without the permission too: choosing it then shows onboarding.
    const auto front = workspace::frontmostApplication();
    if (!front || front->pid == workspace::currentApplication().pid || !front->bundleID) {
        return std::nullopt;
    }
    const auto& bundle = *front->bundleID;
    if (store.settings().excludedApps.contains(bundle) || core::excludedBundleIDs.contains(bundle) ||
        engine->isStalled(front->pid)) {
        return std::nullopt;
    }
    // Only the window server's list is read: the menu asks this every time it opens.
    const auto grouped = engine->groupedWindowIDs();
    const auto windows = core::currentWindows();
    const auto count = std::count_if(windows.begin(), windows.end(), [&](const core::Win& win) {
        return win.pid == front->pid && Engine::ungroupedShown(win, grouped);
    });
    if (count < frontAppMinimumWindows) {
        return std::nullopt;
    }
    return front->localizedName;
}

void AppShell::groupWindows(const std::vector<std::uint32_t>& ids) {
    dispatch::assertMain();
    std::set<std::uint32_t> onScreen;
    for (const auto& win : core::currentWindows()) {
        onScreen.insert(win.id);
    }
    std::vector<std::uint32_t> windows;
    std::copy_if(ids.begin(), ids.end(), std::back_inserter(windows),
                 [&](std::uint32_t id) { return onScreen.contains(id); });
    try {
        engine->createGroup(windows, 0, std::nullopt, std::nullopt, {});
    } catch (const core::CorvaneError& error) {
        platform::system::log("Corvane: 묶기 실패 " + error.description());
    }
}

} // namespace corvane::app
