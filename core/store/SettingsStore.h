#pragma once

#include "core/store/Settings.h"

#include <chrono>
#include <filesystem>
#include <functional>

namespace corvane::core {

// Owns the current settings and "settings.json": loads the file once when created, writes the whole file
// after every change and then tells its owner. One per process, on the main thread.
class SettingsStore {
public:
    // Loads and repairs; never fails. A file that is not a settings document is moved aside under its
    // broken name and the defaults are used.
    SettingsStore(std::filesystem::path url, std::chrono::system_clock::time_point now);

    // $HOME/Library/Application Support/Corvane/settings.json
    static std::filesystem::path defaultURL();

    const std::filesystem::path& url() const { return url_; }
    const Settings& settings() const { return settings_; }

    // Called after every change, whether or not the file could be written.
    std::function<void(const Settings&)> onChange;

    // Applies `change` to a copy; when the result differs, stores it, writes the file and calls onChange.
    void update(const std::function<void(Settings&)>& change);
    // Writes the file as the settings stand, without a change and without onChange; a failure goes to the
    // system log.
    void save() const;

private:
    std::filesystem::path url_;
    Settings settings_;
};

} // namespace corvane::core
