#pragma once

#include "platform/workspace/Workspace.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Opening addresses and applications, and what the workspace knows of the bundles at paths.
namespace platform::workspace {

// Opens the address with the application that handles it: a web page in the browser, "mailto:" in the
// mail application, a settings pane, a folder in the file viewer. False when nothing can open it.
bool openURL(std::string_view url);
// Shows the file viewer with these items selected.
void revealInFileViewer(const std::vector<std::string>& paths);

// The location of the application with that bundle identifier, if one is installed.
std::optional<std::string> urlForApplication(std::string_view bundleID);
// The name the file viewer shows for the item at `path`.
std::string displayName(std::string_view path);
// The bundle identifier of the bundle at `path`; none for a path that is no bundle or has none.
std::optional<std::string> bundleIdentifier(std::string_view bundlePath);
// Whether the folder at `path` is a file package (a bundle document shown as one file).
bool isFilePackage(std::string_view path);

struct OpenConfiguration {
    // Whether the application comes to the front.
    bool activates = true;
};
// Launches the application at `appPath` (an already running one is just answered).
void openApplication(std::string_view appPath, const OpenConfiguration& configuration,
                     LaunchCompletion completion);
// Opens the addresses with the application at `appPath`, launching it if needed.
void openURLs(const std::vector<std::string>& urls, std::string_view appPath,
              const OpenConfiguration& configuration, LaunchCompletion completion);

} // namespace platform::workspace
