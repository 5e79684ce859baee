#pragma once

#include "platform/ax/Element.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Running applications and the workspace's calls on them. Applications are handed out as snapshots; ask
// again for fresh state.
namespace platform::workspace {

enum class ActivationPolicy { regular, accessory, prohibited };
std::string_view toString(ActivationPolicy policy);

struct RunningApplication {
    Pid pid = 0;
    std::optional<std::string> bundleID;
    std::string localizedName;
    std::optional<std::string> bundlePath;
    // Stands in for the application's icon: the name of the image to draw.
    std::string iconName;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool active = false;
    bool hidden = false;
    bool terminated = false;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

std::vector<RunningApplication> runningApplications();
std::optional<RunningApplication> runningApplication(Pid pid);
std::vector<RunningApplication> runningApplications(std::string_view bundleID);
std::optional<RunningApplication> frontmostApplication();
// This process.
RunningApplication currentApplication();

// Brings the application forward (no options: its front window comes first). False when it cannot.
bool activate(Pid pid);
bool hide(Pid pid);
bool unhide(Pid pid);

// The outcome of a launch or an open: the application, or the reason it failed. The completion runs on
// any thread.
struct LaunchResult {
    std::optional<RunningApplication> application;
    std::optional<std::string> error;
};
using LaunchCompletion = std::function<void(const LaunchResult&)>;

// Launches the application of that bundle identifier (an already running one is just answered).
void launchApplication(std::string_view bundleID, LaunchCompletion completion);
// Opens the document at `path` with the application of that bundle identifier, launching it if needed.
void openDocument(std::string_view path, std::string_view bundleID, LaunchCompletion completion);

// For backends: hands the result to the completion on a background queue, as the workspace answers
// launches and opens. A completion that is not set is not called.
void completeLater(LaunchCompletion completion, LaunchResult result);

} // namespace platform::workspace
