// Launching installed applications, by bundle identifier or by location, and opening documents and
// addresses with them; launched applications open their windows and those documents after their delay.
#include "platform/dispatch/Dispatch.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopState.h"

#include <algorithm>

namespace platform::sim {

namespace {

// The application opens the windows, unless it has quit since.
void openWindows(DesktopState& s, Pid pid, const std::vector<WindowSpec>& windows) {
    // The application may have quit, or be unknown, by the time a delayed open runs; then no
    // window opens.
    const SimApp* app = s.app(pid);
    if (!app || app->terminated) {
        return;
    }
    for (const auto& spec : windows) {
        s.addWindow(pid, spec, false);
    }
}

} // namespace

// Replaces any earlier delay and windows stored for the same bundle ID.
void Desktop::setLaunchWindows(const std::string& bundleID, Nanos delay, std::vector<WindowSpec> windows) {
    std::lock_guard held(lock_);
    state_->launchWindows[bundleID] = {delay, std::move(windows)};
}

// An unknown bundle ID yields a zero delay and no windows.
std::pair<Nanos, std::vector<WindowSpec>> Desktop::launchWindows(const std::string& bundleID) const {
    std::lock_guard held(lock_);
    const auto it = state_->launchWindows.find(bundleID);
    if (it == state_->launchWindows.end()) {
        return {};
    }
    return {it->second.delay, it->second.windows};
}

// The list follows the iteration order of the installed map.
std::vector<AppSpec> Desktop::installedApps() const {
    std::lock_guard held(lock_);
    std::vector<AppSpec> out;
    for (const auto& [bundleID, spec] : state_->installed) {
        out.push_back(spec);
    }
    return out;
}

workspace::LaunchResult DesktopState::launchInstalled(std::string_view bundleID,
                                                      std::vector<WindowSpec> documents) {
    // Running must be checked before launching, because after launchByBundleID the application
    // counts as running.
    const bool running = std::any_of(apps.begin(), apps.end(), [&](const auto& entry) {
        return !entry.second.terminated && entry.second.spec.bundleID == bundleID;
    });
    workspace::LaunchResult result = launchByBundleID(bundleID);
    // A failed launch returns its result untouched and opens nothing.
    if (!result.application) {
        return result;
    }
    const Pid pid = result.application->pid;
    // A running application opens only the documents; one that starts opens its windows first. Both take
    // the application's launch delay.
    const auto behaviour = launchWindows.find(std::string(bundleID));
    const Nanos delay = behaviour == launchWindows.end() ? Nanos{0} : behaviour->second.delay;
    std::vector<WindowSpec> windows;
    if (!running && behaviour != launchWindows.end()) {
        windows = behaviour->second.windows;
    }
    // Documents come after the launch windows: a fresh launch with 2 launch windows and 1 document
    // opens 3 windows, with the document last.
    windows.insert(windows.end(), std::make_move_iterator(documents.begin()),
                   std::make_move_iterator(documents.end()));
    // A running application asked to open no documents gets no new windows.
    if (windows.empty()) {
        return result;
    }
    if (delay <= Nanos{0}) {
        // Without a delay they are there when the launch answers.
        openWindows(*this, pid, windows);
        return result;
    }
    // Runs at now() plus the delay, with its own copy of the windows. It runs only if the desktop
    // still exists, and reopens the state first.
    out.effects.emplace_back(now() + static_cast<std::uint64_t>(delay.count()), [self = self, pid, windows] {
        if (auto desk = self.lock()) {
            desk->withState([&](DesktopState& later) { openWindows(later, pid, windows); });
        }
    });
    return result;
}

void Desktop::openAt(std::string_view appPath, const std::vector<std::string>& urls,
                     const workspace::OpenConfiguration& configuration,
                     workspace::LaunchCompletion completion) {
    workspace::LaunchResult result;
    withState([&](DesktopState& s) {
        // Finds the first installed application whose bundle path matches exactly.
        const auto installed = std::find_if(s.installed.begin(), s.installed.end(), [&](const auto& entry) {
            return entry.second.bundlePath == appPath;
        });
        if (installed == s.installed.end()) {
            // The error result still reaches the completion below.
            result.error = "The application at \"" + std::string(appPath) + "\" could not be found.";
            return;
        }
        std::vector<WindowSpec> documents;
        for (const auto& url : urls) {
            WindowSpec document;
            // Each URL becomes one document window, titled with its last path component.
            document.title = lastPathComponent(url);
            document.document = url;
            documents.push_back(document);
        }
        result = s.launchInstalled(installed->first, std::move(documents));
        // Activation happens only after a successful launch, and only when the configuration asks
        // for it.
        if (result.application && configuration.activates) {
            s.activate(result.application->pid);
        }
    });
    // The completion is handed over after withState returns, so it never runs inside the state
    // callback.
    workspace::completeLater(std::move(completion), std::move(result));
}

void Desktop::wsOpenApplication(std::string_view appPath, const workspace::OpenConfiguration& configuration,
                                workspace::LaunchCompletion completion) {
    // Opens the application with no documents.
    openAt(appPath, {}, configuration, std::move(completion));
}

void Desktop::wsOpenURLs(const std::vector<std::string>& urls, std::string_view appPath,
                         const workspace::OpenConfiguration& configuration,
                         workspace::LaunchCompletion completion) {
    openAt(appPath, urls, configuration, std::move(completion));
}

} // namespace platform::sim
