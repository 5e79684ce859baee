#pragma once

#include "core/decide/DragGrouper.h"
#include "core/decide/WindowEligibility.h"
#include "core/windowserver/WindowListCache.h"
#include "core/windowserver/WindowListEntry.h"
#include "platform/base/Geometry.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane::app {

// The drag side's clock: seconds of system uptime.
double uptimeSeconds();

// The drag targets of the window server's list, front to back: visible windows on layers 0 to 19 of other
// processes, and this process's own layer-0 windows (the strip panels), never its floating drop preview.
std::vector<core::Win> onScreenWindows(std::int32_t ownPID);

// What the command hub publishes for the drag queue (the group key of every grouped window and strip panel,
// the excluded applications), with a short-lived cache of each window's accessibility facts. Read on the
// drag queue, written by the hub on the main thread; one lock, never held across a call into the window
// server or another application.
class Shared {
public:
    // The accessibility facts of one window, read at `at` (seconds of uptime).
    struct Traits {
        std::string bundle;
        std::optional<std::string> subrole;
        bool fullScreen = false;
        bool fsButton = false;
        double at = 0;
        // False: the facts could not be read at `at`. Kept like a reading so that a window whose application
        // does not answer costs one messaging timeout per cache period, not one per drag sample.
        bool readable = true;
    };

    struct State {
        std::unordered_map<std::uint32_t, int> groupOf;
        core::BundleIDSet excluded;
        std::unordered_map<std::uint32_t, Traits> traits;
    };

    // The window under a point and its process.
    struct Hit {
        core::ScreenWindow window;
        std::int32_t pid = 0;
    };

    // A reading this young is used as it is.
    static constexpr double traitsLifeSeconds = 3.0;
    // Past this many entries the cache is emptied rather than pruned.
    static constexpr std::size_t traitsLimit = 500;

    // The facts of one window, from a cache entry younger than traitsLifeSeconds or read anew (outside the
    // lock); none when they cannot be read.
    std::optional<Traits> traits(const core::Win& window);
    // One window as the drag grouper sees it; with `fresh`, facts older than the cache period are read again,
    // without it only the cache counts, whatever its age.
    core::ScreenWindow screenWindow(const core::Win& window, std::int32_t ownPID, bool fresh);
    // Every drag target; only the windows under the pointer are asked for their facts.
    std::vector<core::ScreenWindow> screenWindows(std::int32_t ownPID);
    // The front-most drag target containing the point.
    std::optional<Hit> windowAt(corvane::Point point, std::int32_t ownPID);

    // The hub's writers: each replaces its part whole, so a reader sees one publication or the next.
    void publishGroups(std::unordered_map<std::uint32_t, int> groupOf);
    void publishExcluded(core::BundleIDSet excluded);

    // A copy, for tests and diagnostics.
    State state() const;

private:
    // What one list (or one window) carries from window to window while it is built.
    struct Reading {
        // Uptime in seconds, taken again after every reading, which may take long.
        double now = 0;
        core::WindowTraits scratch;
    };

    // The drag targets, front to back, decoding only what changed since the last list.
    std::vector<core::Win> targets(std::int32_t ownPID);
    // With the lock held: the cache entry younger than the cache period, else nullptr.
    const Traits* youngHeld(std::uint32_t window, double now) const;
    // Reads the facts (outside the lock) and stores the reading, emptying a full cache first.
    std::optional<Traits> readAndStore(const core::Win& window);
    // With the lock held through `guard`, which is let go only while facts are read anew.
    core::ScreenWindow screenWindowHeld(const core::Win& window, std::int32_t ownPID, bool fresh,
                                        std::unique_lock<std::mutex>& guard, Reading& reading);
    static bool groupable(const Traits& facts, const core::Win& window, const core::BundleIDSet& excluded,
                          core::WindowTraits& scratch);

    mutable std::mutex lock_;
    State state_;
    // The readers' decoded window list, apart from the published state.
    std::mutex listLock_;
    core::WindowListCache list_;
};

} // namespace corvane::app
