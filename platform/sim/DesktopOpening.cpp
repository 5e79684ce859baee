// Opening applications by location and addresses with them; launched applications open their windows
// and the documents they were asked to open after their delay.
#include "platform/dispatch/Dispatch.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopState.h"

#include <algorithm>

namespace platform::sim {

void Desktop::setLaunchWindows(const std::string& bundleID, Nanos delay, std::vector<WindowSpec> windows) {
    std::lock_guard held(lock_);
    state_->launchWindows[bundleID] = {delay, std::move(windows)};
}

void Desktop::openAt(std::string_view appPath, const std::vector<std::string>& urls,
                     const workspace::OpenConfiguration& configuration,
                     workspace::LaunchCompletion completion) {
    workspace::LaunchResult result;
    withState([&](DesktopState& s) {
        const auto installed = std::find_if(s.installed.begin(), s.installed.end(), [&](const auto& entry) {
            return entry.second.bundlePath == appPath;
        });
        if (installed == s.installed.end()) {
            result.error = "The application at \"" + std::string(appPath) + "\" could not be found.";
            return;
        }
        const bool running = std::any_of(s.apps.begin(), s.apps.end(), [&](const auto& entry) {
            return !entry.second.terminated && entry.second.spec.bundleID == installed->first;
        });
        result = s.launchInstalled(installed->first);
        if (!result.application) {
            return;
        }
        const Pid pid = result.application->pid;
        if (configuration.activates) {
            s.activate(pid);
        }
        const auto behaviour = s.launchWindows.find(installed->first);
        const Nanos delay = behaviour == s.launchWindows.end() ? Nanos{0} : behaviour->second.delay;
        std::vector<WindowSpec> windows;
        if (!running && behaviour != s.launchWindows.end()) {
            windows = behaviour->second.windows;
        }
        for (const auto& url : urls) {
            WindowSpec document;
            document.title = lastPathComponent(url);
            document.document = url;
            windows.push_back(document);
        }
        if (windows.empty()) {
            return;
        }
        s.out.effects.emplace_back(s.now() + static_cast<std::uint64_t>(delay.count()),
                                   [self = s.self, pid, windows] {
                                       if (auto desk = self.lock()) {
                                           desk->withState([&](DesktopState& later) {
                                               const SimApp* app = later.app(pid);
                                               if (!app || app->terminated) {
                                                   return;
                                               }
                                               for (const auto& spec : windows) {
                                                   later.addWindow(pid, spec, false);
                                               }
                                           });
                                       }
                                   });
    });
    workspace::completeLater(std::move(completion), std::move(result));
}

void Desktop::wsOpenApplication(std::string_view appPath, const workspace::OpenConfiguration& configuration,
                                workspace::LaunchCompletion completion) {
    openAt(appPath, {}, configuration, std::move(completion));
}

void Desktop::wsOpenURLs(const std::vector<std::string>& urls, std::string_view appPath,
                         const workspace::OpenConfiguration& configuration,
                         workspace::LaunchCompletion completion) {
    openAt(appPath, urls, configuration, std::move(completion));
}

} // namespace platform::sim
