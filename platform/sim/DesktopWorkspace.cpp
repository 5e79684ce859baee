// The workspace of the simulated desktop: running applications, launching, notifications, monitors,
// screens and system facts.
#include "platform/dispatch/Dispatch.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopState.h"

#include <unistd.h>

#include <algorithm>

namespace platform::sim {

std::vector<workspace::RunningApplication> Desktop::wsRunningApplications() {
    std::lock_guard held(lock_);
    std::vector<const SimApp*> live;
    for (const auto& [pid, a] : state_->apps) {
        // Terminated apps stay in the map but are left out of the list.
        if (!a.terminated) {
            live.push_back(&a);
        }
    }
    // apps is keyed by pid, so this sort gives launch order instead of pid order.
    std::sort(live.begin(), live.end(),
              [](const SimApp* a, const SimApp* b) { return a->launchOrder < b->launchOrder; });
    std::vector<workspace::RunningApplication> result;
    result.reserve(live.size());
    for (const SimApp* a : live) {
        result.push_back(state_->snapshot(*a));
    }
    return result;
}

namespace {

// The entry of wsRunningApplications() for that pid, found without building the list.
std::optional<workspace::RunningApplication> liveApplication(DesktopState& s, Pid pid) {
    const SimApp* a = s.app(pid);
    // Unknown and terminated pids give nullopt, matching their absence from wsRunningApplications.
    if (!a || a->terminated) {
        return std::nullopt;
    }
    return s.snapshot(*a);
}

} // namespace

std::optional<workspace::RunningApplication> Desktop::wsRunningApplication(Pid pid) {
    std::lock_guard held(lock_);
    return liveApplication(*state_, pid);
}

std::optional<workspace::RunningApplication> Desktop::wsFrontmostApplication() {
    std::lock_guard held(lock_);
    // Only the frontmost application is active.
    return state_->frontmost ? liveApplication(*state_, *state_->frontmost) : std::nullopt;
}

workspace::RunningApplication Desktop::wsCurrentApplication() {
    std::lock_guard held(lock_);
    // The own process must be present in apps; at throws if it is not.
    return state_->snapshot(state_->apps.at(state_->options.ownPid));
}

bool Desktop::wsActivate(Pid pid) {
    bool done = false;
    withState([&](DesktopState& s) {
        SimApp* a = s.app(pid);
        // A hung app cannot be activated and reports false, while hiding and unhiding still
        // succeed for it.
        if (a && !a->terminated && !a->hung) {
            s.activate(pid);
            done = true;
        }
    });
    return done;
}

bool Desktop::wsHide(Pid pid) {
    bool done = false;
    withState([&](DesktopState& s) {
        if (SimApp* a = s.app(pid); a && !a->terminated) {
            s.setHidden(pid, true);
            done = true;
        }
    });
    return done;
}

bool Desktop::wsUnhide(Pid pid) {
    bool done = false;
    withState([&](DesktopState& s) {
        if (SimApp* a = s.app(pid); a && !a->terminated) {
            s.setHidden(pid, false);
            done = true;
        }
    });
    return done;
}

workspace::LaunchResult DesktopState::launchByBundleID(std::string_view bundleID) {
    DesktopState& s = *this;
    auto error = s.launchErrors.find(std::string(bundleID));
    // A configured launch error wins over everything, even over an instance that is already
    // running.
    if (error != s.launchErrors.end()) {
        return {std::nullopt, error->second};
    }
    for (const auto& [pid, a] : s.apps) {
        // An app with this bundle id that is already running is returned as it is, with no second
        // launch.
        if (!a.terminated && a.spec.bundleID == bundleID) {
            return {s.snapshot(a), std::nullopt};
        }
    }
    auto installed = s.installed.find(std::string(bundleID));
    if (installed == s.installed.end()) {
        return {std::nullopt, "The application \"" + std::string(bundleID) + "\" could not be found."};
    }
    AppSpec spec = installed->second;
    // The installed pid is reused unless it is 0 or belongs to a live app; otherwise the next pid
    // absent from apps is taken. Example: with nextPid 500 and pids 500 and 501 present, the spec
    // gets 502 and nextPid becomes 503.
    if (spec.pid == 0 || (s.app(spec.pid) && !s.app(spec.pid)->terminated)) {
        while (s.apps.count(s.nextPid)) {
            ++s.nextPid;
        }
        spec.pid = s.nextPid++;
    }
    s.launch(spec);
    return {s.snapshot(s.apps.at(spec.pid)), std::nullopt};
}

void Desktop::wsLaunchApplication(std::string_view bundleID, workspace::LaunchCompletion completion) {
    workspace::LaunchResult result;
    withState([&](DesktopState& s) { result = s.launchInstalled(bundleID); });
    // The completion is handed to completeLater only after withState has returned.
    workspace::completeLater(std::move(completion), std::move(result));
}

void Desktop::wsOpenDocument(std::string_view path, std::string_view bundleID,
                             workspace::LaunchCompletion completion) {
    workspace::LaunchResult result;
    withState([&](DesktopState& s) {
        // The application shows the document in a new window, titled by the file's name.
        WindowSpec spec;
        spec.title = lastPathComponent(path);
        spec.document = std::string(path);
        if (!s.displays.empty()) {
            const Rect& v = s.displays.front().visible;
            // Places the window 40 and 30 points in from the origin of the first display's visible
            // area, at 800 by 600. With no displays the spec keeps its default frame.
            spec.frame = Rect{v.origin.x + 40, v.origin.y + 30, 800, 600};
        }
        result = s.launchInstalled(bundleID, {spec});
    });
    workspace::completeLater(std::move(completion), std::move(result));
}

workspace::ObserverToken
Desktop::wsAddObserver(workspace::Notification name,
                       std::function<void(const workspace::NotificationInfo&)> callback) {
    std::lock_guard held(lock_);
    // Observers and monitors draw ids from the same nextToken counter, so their ids never overlap.
    const std::uint64_t id = state_->nextToken++;
    state_->workspaceObservers[id] = WorkspaceObserver{name, {}, std::move(callback), {}};
    return {id};
}

workspace::ObserverToken Desktop::wsAddDistributedObserver(std::string name,
                                                           std::function<void(const std::string&)> callback) {
    // Distributed observers are bound to the user of this process.
    return addDistributedObserver(::getuid(), std::move(name), std::move(callback));
}

workspace::ObserverToken Desktop::addDistributedObserver(uid_t user, std::string name,
                                                         std::function<void(const std::string&)> callback) {
    std::lock_guard held(lock_);
    const std::uint64_t id = state_->nextToken++;
    state_->workspaceObservers[id] =
        WorkspaceObserver{std::nullopt, std::move(name), {}, std::move(callback), user};
    return {id};
}

void Desktop::wsPostDistributedNotification(std::string_view name) {
    postDistributedNotification(name, ::getuid());
}

void Desktop::postDistributedNotification(std::string_view name, uid_t sender) {
    withState([&](DesktopState& s) {
        for (const auto& [id, o] : s.workspaceObservers) {
            // Another user's process cannot reach this user's applications.
            if (!o.name && o.distributedName == name && o.user == sender) {
                // Delivery is queued by observer id, so an observer removed before it runs is not
                // called.
                s.out.main.emplace_back([self = s.self, id = id] {
                    if (auto desk = self.lock()) {
                        desk->deliverWorkspaceNotification(id, {});
                    }
                });
            }
        }
    });
}

void Desktop::deliverWorkspaceNotification(std::uint64_t observer, const workspace::NotificationInfo& info) {
    // The observer is copied under the lock and called without it, so a callback can add or remove
    // observers without deadlocking.
    WorkspaceObserver o;
    {
        std::lock_guard held(lock_);
        auto it = state_->workspaceObservers.find(observer);
        if (it == state_->workspaceObservers.end()) {
            return;
        }
        o = it->second;
    }
    // Workspace observers receive the info; distributed observers receive their own registered
    // name.
    if (o.name && o.callback) {
        o.callback(info);
    } else if (!o.name && o.distributedCallback) {
        o.distributedCallback(o.distributedName);
    }
}

void Desktop::wsRemoveObserver(workspace::ObserverToken token) {
    std::lock_guard held(lock_);
    state_->workspaceObservers.erase(token.id);
}

workspace::MonitorToken Desktop::wsAddGlobalMonitor(cg::EventMask mask,
                                                    std::function<void(const cg::Event&)> handler) {
    std::lock_guard held(lock_);
    const std::uint64_t id = state_->nextToken++;
    // Global monitors only receive events, while local monitors return an optional event.
    state_->monitors[id] = Monitor{true, mask, std::move(handler), {}};
    return {id};
}

workspace::MonitorToken
Desktop::wsAddLocalMonitor(cg::EventMask mask,
                           std::function<std::optional<cg::Event>(const cg::Event&)> handler) {
    std::lock_guard held(lock_);
    const std::uint64_t id = state_->nextToken++;
    state_->monitors[id] = Monitor{false, mask, {}, std::move(handler)};
    return {id};
}

void Desktop::wsRemoveMonitor(workspace::MonitorToken token) {
    std::lock_guard held(lock_);
    state_->monitors.erase(token.id);
}

std::vector<workspace::Screen> Desktop::wsScreens() {
    std::lock_guard held(lock_);
    std::vector<workspace::Screen> screens;
    if (state_->displays.empty()) {
        return screens;
    }
    // Bottom-left coordinates from the main display's bottom edge.
    const double mainHeight = state_->displays.front().frame.size.height;
    // Mirrors y about the main display's height. Example: with a main height of 1000, a frame at y
    // 0 with height 25 becomes y 975.
    auto flip = [&](const Rect& r) {
        return Rect{r.origin.x, mainHeight - r.origin.y - r.size.height, r.size.width, r.size.height};
    };
    for (const auto& d : state_->displays) {
        screens.push_back({flip(d.frame), flip(d.visible), d.id, d.name, d.scale});
    }
    return screens;
}

std::optional<cf::Value> Desktop::wsPreference(std::string_view key) {
    std::lock_guard held(lock_);
    auto it = state_->preferences.find(std::string(key));
    return it == state_->preferences.end() ? std::nullopt : std::optional(it->second);
}

std::vector<std::string> Desktop::wsPreferredLanguages() {
    std::lock_guard held(lock_);
    return state_->languages;
}

bool Desktop::wsReduceMotion() {
    std::lock_guard held(lock_);
    return state_->reduceMotion;
}

workspace::OSVersion Desktop::wsOSVersion() {
    std::lock_guard held(lock_);
    return state_->options.osVersion;
}

} // namespace platform::sim
