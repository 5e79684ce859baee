#pragma once

#include "core/store/Settings.h"

#include <functional>
#include <memory>
#include <string>

namespace corvane::app {

class Engine;

// Groups new windows by themselves: those of the applications the user groups by application join that
// application's group, and windows whose title matches a rule join theirs. Main thread only.
class AutoGrouping : public std::enable_shared_from_this<AutoGrouping> {
public:
    static std::shared_ptr<AutoGrouping> make(std::shared_ptr<Engine> engine);
    AutoGrouping(const AutoGrouping&) = delete;
    AutoGrouping& operator=(const AutoGrouping&) = delete;
    ~AutoGrouping();

    void start(const core::Settings& settings);
    void stop();
    void settingsChanged(const core::Settings& settings);
    // Groups the windows already open; while stopped the request waits for the next start.
    void groupOpenWindows();

    const std::shared_ptr<Engine> engine;
    // Whether a session restore waits for the windows of the application with this bundle identifier.
    std::function<bool(const std::string&)> restoreAwaits = [](const std::string&) { return true; };
    bool running = false;
    bool launchPending = false;

private:
    explicit AutoGrouping(std::shared_ptr<Engine> engine);
};

} // namespace corvane::app
