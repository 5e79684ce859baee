#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

// The Linux updater's own settings, kept in one small JSON file.
namespace platform::updates {

// Checks more often than once a minute would only load the feed's server.
inline constexpr std::chrono::seconds shortestCheckInterval{60};

struct UpdaterSettings {
    bool automaticChecks = true;
    std::chrono::seconds checkInterval{24 * 60 * 60};
    bool sendsSystemProfile = false;
    // A feed address stored here takes the place of none from the application.
    std::optional<std::string> feedURL;
    std::optional<std::chrono::system_clock::time_point> lastCheck;
    friend bool operator==(const UpdaterSettings&, const UpdaterSettings&) = default;
};

// Missing, unreadable or malformed files and values give the defaults for what they miss.
UpdaterSettings loadUpdaterSettings(const std::filesystem::path& file);
// Answers the error, or none.
std::optional<std::string> saveUpdaterSettings(const std::filesystem::path& file,
                                               const UpdaterSettings& settings);

} // namespace platform::updates
