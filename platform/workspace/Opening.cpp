// The free functions of platform/workspace/Opening.h, forwarded to the installed workspace family.
#include "platform/workspace/Opening.h"

#include "platform/Backend.h"

namespace platform::workspace {

// Each function here only hands its arguments to workspaceBackend(), so what it answers and when
// it acts come from that backend.
bool openURL(std::string_view url) {
    return workspaceBackend().wsOpenURL(url);
}

void revealInFileViewer(const std::vector<std::string>& paths) {
    workspaceBackend().wsRevealInFileViewer(paths);
}

// None when the backend finds no installed application with that identifier.
std::optional<std::string> urlForApplication(std::string_view bundleID) {
    return workspaceBackend().wsURLForApplication(bundleID);
}

std::string displayName(std::string_view path) {
    return workspaceBackend().wsDisplayName(path);
}

std::optional<std::string> bundleIdentifier(std::string_view bundlePath) {
    return workspaceBackend().wsBundleIdentifier(bundlePath);
}

bool isFilePackage(std::string_view path) {
    return workspaceBackend().wsIsFilePackage(path);
}

void openApplication(std::string_view appPath, const OpenConfiguration& configuration,
                     LaunchCompletion completion) {
    // The completion is moved into the backend, which decides when it runs.
    workspaceBackend().wsOpenApplication(appPath, configuration, std::move(completion));
}

void openURLs(const std::vector<std::string>& urls, std::string_view appPath,
              const OpenConfiguration& configuration, LaunchCompletion completion) {
    // The addresses and configuration are passed through unchanged with the completion.
    workspaceBackend().wsOpenURLs(urls, appPath, configuration, std::move(completion));
}

} // namespace platform::workspace
