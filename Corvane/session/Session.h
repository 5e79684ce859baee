#pragma once

#include "core/model/TabGroup.h"
#include "core/store/SavedGroup.h"
#include "core/store/Settings.h"

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane::app {

class Engine;

// Keeps the user's groups across a relaunch: writes them to the session file with hashed titles, and
// brings them back by matching those hashes to the windows on screen. Main thread only.
class Session : public std::enable_shared_from_this<Session> {
public:
    static std::shared_ptr<Session> make(std::shared_ptr<Engine> engine);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    void load();
    void save();
    // One attempt; the report's lines joined by a newline.
    std::string restore(bool forget);
    // Releases every group; the engine's report.
    std::string ungroupAll(bool keep, bool revive);
    void scheduleRetry(std::chrono::milliseconds delay);
    bool awaits(const std::string& bundleID) const;
    void noteGone(const core::TabGroup& group);

    const std::shared_ptr<Engine> engine;
    std::vector<core::SavedGroup> pending;
    std::set<std::string> excluded = core::Settings::defaultExcludedApps();
    bool autoRestore = true;
    std::chrono::system_clock::time_point retryUntil = std::chrono::system_clock::time_point::min();
    bool writing = true;

private:
    explicit Session(std::shared_ptr<Engine> engine);
};

} // namespace corvane::app
