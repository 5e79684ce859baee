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

std::vector<core::Win> onScreenWindows(std::int32_t ownPID) {
    std::vector<core::Win> targets;
    for (auto& win : core::currentWindows()) {
        const bool ownStrip = win.pid == ownPID && win.layer == 0;
        const bool other = win.pid != ownPID && win.layer >= 0 && win.layer <= maxTargetLayer;
        if (win.alpha > 0 && (ownStrip || other)) {
            targets.push_back(std::move(win));
        }
    }
    return targets;
}

std::optional<Shared::Traits> Shared::traits(const core::Win& window) {
    const double now = uptimeSeconds();
    {
        std::lock_guard guard(lock_);
        if (auto it = state_.traits.find(window.id);
            it != state_.traits.end() && now - it->second.at < traitsLifeSeconds) {
            return it->second.readable ? std::optional(it->second) : std::nullopt;
        }
    }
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

std::optional<Shared::Traits> Shared::freshTraits(const core::Win& window, std::int32_t ownPID, bool fresh) {
    if (fresh && window.pid != ownPID && window.layer == 0) {
        return traits(window);
    }
    return std::nullopt;
}

core::ScreenWindow Shared::screenWindow(const core::Win& window, std::int32_t ownPID, bool fresh) {
    const auto read = freshTraits(window, ownPID, fresh);
    std::lock_guard guard(lock_);
    return screenWindowHeld(window, ownPID, fresh, read);
}

core::ScreenWindow Shared::screenWindowHeld(const core::Win& window, std::int32_t ownPID, bool fresh,
                                            const std::optional<Traits>& read) const {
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
    const Traits* facts = nullptr;
    if (fresh) {
        facts = read ? &*read : nullptr;
    } else if (auto it = state_.traits.find(window.id); it != state_.traits.end() && it->second.readable) {
        facts = &it->second;
    }
    if (!facts) {
        return result;
    }
    const core::WindowTraits traits{.bundleID = facts->bundle,
                                    .subrole = facts->subrole,
                                    .isFullScreen = facts->fullScreen,
                                    .hasFullScreenButton = facts->fsButton,
                                    .width = window.rect.width(),
                                    .layer = 0,
                                    .isMinimized = false};
    result.groupable = !core::whyNotGroupable(traits, state_.excluded);
    return result;
}

std::vector<core::ScreenWindow> Shared::screenWindows(std::int32_t ownPID) {
    const auto event = platform::cg::createEvent();
    const corvane::Point pointer = event ? event->location : corvane::Point{0, 0};
    const auto windows = onScreenWindows(ownPID);
    // Only the few windows under the pointer are read anew; the rest is built under one holding of the lock.
    std::vector<std::optional<Traits>> reads(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        reads[i] = freshTraits(windows[i], ownPID, windows[i].rect.contains(pointer));
    }
    std::vector<core::ScreenWindow> result;
    result.reserve(windows.size());
    std::lock_guard guard(lock_);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        result.push_back(screenWindowHeld(windows[i], ownPID, windows[i].rect.contains(pointer), reads[i]));
    }
    return result;
}

std::optional<Shared::Hit> Shared::windowAt(corvane::Point point, std::int32_t ownPID) {
    for (const auto& win : onScreenWindows(ownPID)) {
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
