#pragma once

#include "core/common/Uuid.h"
#include "core/model/TabGroup.h"
#include "core/store/SavedGroup.h"
#include "core/store/SavedGroupMatching.h"
#include "core/store/Settings.h"
#include "platform/workspace/Notifications.h"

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
    using Date = std::chrono::system_clock::time_point;
    // A group as it was just before one of its windows vanished.
    struct Gone {
        core::Uuid id;
        Date at;
        core::SavedGroup group;
    };

    static constexpr std::chrono::milliseconds spaceRetryDelay{500};
    static constexpr std::chrono::seconds launchRetryDelay{2};
    static constexpr std::chrono::seconds launchLateRetryDelay{5};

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
    // The windows on screen that may stand for a pending group's tab.
    std::vector<core::LiveWindow> liveWindows();
    void retryIfDue();
    static void log(const std::string& line);
    // The kernel's boot time; now when it cannot be read.
    static Date bootTime();

    const std::shared_ptr<Engine> engine;
    std::vector<core::SavedGroup> pending;
    std::set<std::string> excluded = core::Settings::defaultExcludedApps();
    bool autoRestore = true;
    Date retryUntil = Date::min();
    bool writing = true;
    // While set, retries do nothing: the start's own restore comes first, once older watchdogs have ended.
    bool held = false;
    std::optional<std::vector<core::SavedGroup>> written;
    std::vector<platform::workspace::ObserverToken> tokens;
    std::string salt;
    std::vector<Gone> gone;
    std::chrono::seconds goneGrace{120};

private:
    explicit Session(std::shared_ptr<Engine> engine);
    // The entries of `gone` that still count at `now`.
    void dropOldGone(Date now);
};

// The released groups followed by the pending ones that repeat none of them, one for one: a pending group
// repeats a released one when their tabs name the same applications with the same (hashed) titles and
// documents, whatever their frames and windows. Released groups are all kept, however alike.
std::vector<core::SavedGroup> withoutRepeats(const std::vector<core::SavedGroup>& released,
                                             const std::vector<core::SavedGroup>& pending,
                                             const std::string& salt);

} // namespace corvane::app
