#pragma once

#include "platform/appkit/Image.h"
#include "platform/cf/Value.h"

#include <optional>
#include <string>
#include <string_view>

// The application bundle's information and resources, the standard About panel and the system beep.
namespace platform::appkit {

// The main bundle's information dictionary: "CFBundleIdentifier", "CFBundleName",
// "CFBundleShortVersionString", "CFBundleVersion", "NSHumanReadableCopyright".
cf::Dictionary mainBundleInfo();
// An image resource of the bundle by name; this build carries none, so callers draw their own.
std::optional<Image> bundleImage(std::string_view name);

struct AboutOptions {
    std::string applicationName;
    std::string applicationVersion; // shown as "Version <applicationVersion> (<version>)"
    std::string version;
    std::optional<Image> applicationIcon;
    std::string copyright; // the bundle's "NSHumanReadableCopyright" when empty
};

// Shows the About panel (one for the application, brought forward again on a second call).
void orderFrontStandardAboutPanel(const AboutOptions& options);
// The About panel's window and the texts it shows, while it exists.
class Window* aboutPanel();
std::vector<std::string> aboutPanelTexts();

} // namespace platform::appkit
