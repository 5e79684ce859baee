/*
 * Caches application icons and localized names per process id, asking the platform only when a
 * process has no entry yet. Forget drops both entries, so the next call for that pid asks the
 * platform again.
 */
#include "Corvane/engine/AppInfoCache.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

namespace corvane::app {

using namespace platform;

std::optional<appkit::Image> AppInfoCache::icon(std::int32_t pid) {
    // The maps have no lock, so each method first asserts that it is running on the main thread.
    dispatch::assertMain();
    if (auto it = icons_.find(pid); it != icons_.end()) {
        return it->second;
    }
    auto found = appkit::applicationIcon(pid);
    if (found) {
        icons_.emplace(pid, *found);
    }
    return found;
}

std::string AppInfoCache::name(std::int32_t pid) {
    dispatch::assertMain();
    if (auto it = names_.find(pid); it != names_.end()) {
        return it->second;
    }
    const auto app = workspace::runningApplication(pid);
    std::string found = app ? app->localizedName : std::string{};
    // Unlike icons, an empty name is stored too, so a process without a name is not asked again
    // until it is forgotten.
    names_.emplace(pid, found);
    return found;
}

void AppInfoCache::forget(std::int32_t pid) {
    dispatch::assertMain();
    icons_.erase(pid);
    names_.erase(pid);
}

} // namespace corvane::app
