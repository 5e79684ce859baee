#include "Corvane/input/Shared.h"

#include "ax/AXWindow.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/cg/Event.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

#include <utility>

namespace corvane::app {

namespace {

// The highest layer a drag target may be on; menus, the dock and overlays lie above it.
constexpr int maxTargetLayer = 19;

// The facts as the application tells them now; none when it has gone or does not know the window.
std::optional<Shared::Traits> readTraits(const core::Win& window) {
    const auto app = platform::workspace::runningApplication(window.pid);
    if (!app) {
        return std::nullopt;
    }
    const auto handle = ax::AXWindow::find(window.pid, window.id);
    if (!handle) {
        return std::nullopt;
    }
    Shared::Traits traits;
    traits.bundle = app->bundleID.value_or("");
    if (auto subrole = handle->subrole(); !subrole.empty()) {
        traits.subrole = std::move(subrole);
    }
    traits.fullScreen = handle->isFullScreen();
    traits.fsButton = handle->hasFullScreenButton();
    traits.at = uptimeSeconds();
    return traits;
}

} // namespace

double uptimeSeconds() {
    return static_cast<double>(platform::dispatch::uptimeNanos()) / 1e9;
}

namespace {

// The drag targets among the window server's on-screen windows, in its order.
std::vector<core::Win> targetsAmong(std::vector<core::Win> windows, std::int32_t ownPID) {
    std::vector<core::Win> targets;
    targets.reserve(windows.size());
    for (auto& win : windows) {
        const bool ownStrip = win.pid == ownPID && win.layer == 0;
        const bool other = win.pid != ownPID && win.layer >= 0 && win.layer <= maxTargetLayer;
        if (win.alpha > 0 && (ownStrip || other)) {
            targets.push_back(std::move(win));
        }
    }
    return targets;
}

} // namespace

std::vector<core::Win> onScreenWindows(std::int32_t ownPID) {
    return targetsAmong(core::currentWindows(), ownPID);
}

std::vector<core::Win> Shared::targets(std::int32_t ownPID) {
    std::lock_guard guard(listLock_);
    return targetsAmong(list_.currentWindows(), ownPID);
}

std::optional<Shared::Traits> Shared::traits(const core::Win& window) {
    {
        std::lock_guard guard(lock_);
        if (const Traits* young = youngHeld(window.id, uptimeSeconds())) {
            return young->readable ? std::optional(*young) : std::nullopt;
        }
    }
    return readAndStore(window);
}

const Shared::Traits* Shared::youngHeld(std::uint32_t window, double now) const {
    const auto it = state_.traits.find(window);
    return it != state_.traits.end() && now - it->second.at < traitsLifeSeconds ? &it->second : nullptr;
}

std::optional<Shared::Traits> Shared::readAndStore(const core::Win& window) {
    // Stamped when the reading ends: an application that takes its whole timeout to fail must not leave an
    // entry that is already out of date.
    auto read = readTraits(window);
    Traits entry = read.value_or(Traits{.at = uptimeSeconds(), .readable = false});
    std::lock_guard guard(lock_);
    if (state_.traits.size() > traitsLimit) {
        state_.traits.clear();
    }
    state_.traits[window.id] = std::move(entry);
    return read;
}

core::ScreenWindow Shared::screenWindow(const core::Win& window, std::int32_t ownPID, bool fresh) {
    Reading reading{.now = uptimeSeconds()};
    std::unique_lock guard(lock_);
    return screenWindowHeld(window, ownPID, fresh, guard, reading);
}

core::ScreenWindow Shared::screenWindowHeld(const core::Win& window, std::int32_t ownPID, bool fresh,
                                            std::unique_lock<std::mutex>& guard, Reading& reading) {
    core::ScreenWindow result{.id = window.id, .rect = window.rect};
    if (auto key = state_.groupOf.find(window.id); key != state_.groupOf.end()) {
        result.group = key->second;
    }
    if (window.pid == ownPID) {
        result.groupable = result.group.has_value();
        return result;
    }
    if (window.layer != 0) {
        return result;
    }
    const Traits* cached = nullptr;
    if (auto it = state_.traits.find(window.id); it != state_.traits.end()) {
        cached = &it->second;
    }
    if (fresh && !(cached && reading.now - cached->at < traitsLifeSeconds)) {
        // The excluded set as it stood before the reading, which lets go of the lock.
        const core::BundleIDSet excluded = state_.excluded;
        guard.unlock();
        const auto read = readAndStore(window);
        reading.now = uptimeSeconds();
        guard.lock();
        result.groupable = read && groupable(*read, window, excluded, reading.scratch);
        return result;
    }
    result.groupable =
        cached && cached->readable && groupable(*cached, window, state_.excluded, reading.scratch);
    return result;
}

bool Shared::groupable(const Traits& facts, const core::Win& window, const core::BundleIDSet& excluded,
                       core::WindowTraits& scratch) {
    // Assigned into one object per list, so that its strings keep their storage from window to window.
    scratch.bundleID = facts.bundle;
    scratch.subrole = facts.subrole;
    scratch.isFullScreen = facts.fullScreen;
    scratch.hasFullScreenButton = facts.fsButton;
    scratch.width = window.rect.width();
    scratch.layer = 0;
    scratch.isMinimized = false;
    return !core::whyNotGroupable(scratch, excluded);
}

std::vector<core::ScreenWindow> Shared::screenWindows(std::int32_t ownPID) {
    const auto event = platform::cg::createEvent();
    const corvane::Point pointer = event ? event->location : corvane::Point{0, 0};
    const auto windows = targets(ownPID);
    std::vector<core::ScreenWindow> result;
    result.reserve(windows.size());
    // Each entry in its turn: a reading under the pointer may empty the cache, and the entries before it
    // keep the facts they were built with. The lock is let go only for such a reading.
    Reading reading{.now = uptimeSeconds()};
    std::unique_lock guard(lock_);
    for (const auto& window : windows) {
        result.push_back(screenWindowHeld(window, ownPID, window.rect.contains(pointer), guard, reading));
    }
    return result;
}

std::optional<Shared::Hit> Shared::windowAt(corvane::Point point, std::int32_t ownPID) {
    for (const auto& win : targets(ownPID)) {
        if (win.rect.contains(point)) {
            return Hit{screenWindow(win, ownPID, true), win.pid};
        }
    }
    return std::nullopt;
}

// The old values are swapped out and freed after the lock is released.
void Shared::publishGroups(std::unordered_map<std::uint32_t, int> groupOf) {
    std::lock_guard guard(lock_);
    state_.groupOf.swap(groupOf);
}

void Shared::publishExcluded(core::BundleIDSet excluded) {
    std::lock_guard guard(lock_);
    state_.excluded.swap(excluded);
}

Shared::State Shared::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

} // namespace corvane::app
