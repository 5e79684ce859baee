#pragma once

#include "ax/AXWindow.h"
#include "core/decide/AutoGroupDecision.h"
#include "core/decide/NewWindowQueue.h"
#include "core/decide/WindowEligibility.h"
#include "core/store/GroupRule.h"
#include "core/store/Settings.h"
#include "core/windowserver/WindowListCache.h"
#include "core/windowserver/WindowListEntry.h"
#include "platform/workspace/Notifications.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform::dispatch {
class TimerSource;
class WorkItem;
} // namespace platform::dispatch

namespace corvane::app {

class Engine;

// Groups new windows by themselves: those of the applications the user groups by application join that
// application's group, and windows whose title matches a rule join theirs. Main thread only. One class over
// three files: AutoGrouping.cpp (lifecycle, settings, watching applications), AutoGroupingWindows.cpp (the
// road of one new window), AutoGroupingRules.cpp (title rules and the windows already open).
class AutoGrouping : public std::enable_shared_from_this<AutoGrouping> {
public:
    static constexpr double queueTimeoutSeconds = 2.0;
    static constexpr std::chrono::milliseconds tickPeriod{50};
    static constexpr std::chrono::seconds rescanPeriod{1};
    static constexpr std::chrono::milliseconds rescanTolerance{200};
    static constexpr std::chrono::seconds watchDelay{1};
    static constexpr std::chrono::seconds groupLaunchedDelay{6};
    static constexpr std::chrono::seconds rulesDelay{1};
    static constexpr double bundlesLifeSeconds = 30;
    static constexpr double titleWaitSeconds = 1.5;
    static constexpr std::size_t notedLimit = 2000;

    static std::shared_ptr<AutoGrouping> make(std::shared_ptr<Engine> engine);
    AutoGrouping(const AutoGrouping&) = delete;
    AutoGrouping& operator=(const AutoGrouping&) = delete;
    ~AutoGrouping();

    // ---- Lifecycle, settings and watching applications (AutoGrouping.cpp)
    void start(const core::Settings& settings);
    void stop();
    void settingsChanged(const core::Settings& settings);
    // Groups the windows already open; while stopped the request waits for the next start.
    void groupOpenWindows();
    static void log(const std::string& message);

    // ---- One new window (AutoGroupingWindows.cpp)
    void windowCreated(const ax::AXWindow& ax);
    void enqueue(std::uint32_t window, std::int32_t pid, const std::string& bundleID);
    void tick();
    // `windows`: the on-screen windows at layer 0 as the caller has just read them; read here when absent.
    void handleReady(const core::NewWindowQueue::Item& item,
                     std::optional<std::vector<core::Win>> windows = std::nullopt);
    void perform(const core::AutoGroupDecision& decision, std::uint32_t window, const std::string& label);
    std::optional<ax::AXWindow> axWindow(std::uint32_t window, std::int32_t pid);
    // The window numbers of every tab of every group, ascending, for a pass that asks about many windows
    // (cheaper to make than the engine's set); look one up with isAmong.
    std::vector<std::uint32_t> groupedWindows() const;
    static bool isAmong(const std::vector<std::uint32_t>& ascending, std::uint32_t window);
    // The applications whose windows saved groups being opened wait for: no path of automatic grouping
    // takes their windows, or the opening would find too few to form its group.
    std::set<std::string> awaitedByOpenings() const;

    // ---- Title rules and the windows already open (AutoGroupingRules.cpp)
    std::optional<core::AutoGroupDecision> ruleDecision(std::uint32_t window, std::int32_t pid,
                                                        const std::string& bundleID,
                                                        const std::vector<core::Win>& windows,
                                                        const std::vector<int>& order);
    void applyChangedRules();
    void groupOpenWindowsOfApp(const std::string& bundleID);
    std::optional<int> groupIndexHolding(const std::set<std::string>& bundleIDs,
                                         const std::vector<int>& order) const;

    // ---- Fields
    const std::shared_ptr<Engine> engine;
    std::set<std::string> apps;
    std::set<std::string> sameApp;
    std::vector<core::GroupRule> rules;
    std::set<std::string> excluded = core::Settings::defaultExcludedApps();
    core::NewWindowQueue queue{queueTimeoutSeconds};
    std::map<std::uint32_t, ax::AXWindow> elements;
    std::map<std::int32_t, double> launchedAt;
    // Whether a session restore waits for the windows of the application with this bundle identifier.
    std::function<bool(const std::string&)> restoreAwaits = [](const std::string&) { return true; };
    // The bundle identifiers that saved groups being opened wait for; the delegate wires it to the openers.
    std::function<std::set<std::string>()> presetAwaits;
    std::shared_ptr<platform::dispatch::TimerSource> tickTimer;
    std::shared_ptr<platform::dispatch::TimerSource> rescanTimer;
    std::vector<platform::workspace::ObserverToken> tokens;
    bool running = false;
    std::shared_ptr<platform::dispatch::WorkItem> rulesWork;
    std::string notedSettings;
    std::vector<core::GroupRule> appliedRules;
    bool launchPending = false;
    std::map<std::int32_t, std::string> bundles;
    double bundlesAt = 0;
    std::set<std::uint32_t> noted;
    std::set<std::uint32_t> droppedNoted;
    // The window list as this object reads it again and again: unchanged entries are not decoded anew.
    core::WindowListCache windowList;

private:
    explicit AutoGrouping(std::shared_ptr<Engine> engine);

    void applySettings(const core::Settings& settings);
    static std::set<std::string> appsFromSettings(const core::Settings& settings);
    static std::string summary(const core::Settings& settings);
    void takeSettings(const core::Settings& settings);
    void appLaunched(std::int32_t pid);
    void appTerminated(std::int32_t pid);
    void watchLaunched(std::int32_t pid);
    void groupLaunched(const std::string& bundleID, std::int32_t pid);
    void rescan();
    void rescan(const std::vector<core::Win>& windows);
    // The on-screen windows at layer 0, front to back, through windowList.
    std::vector<core::Win> normalWindowsNow();
    // The windows of a list by number, for a pass that looks up a few or many: a number listed twice is its
    // first entry. It refers to the list, which must outlive it.
    class WindowIndex {
    public:
        explicit WindowIndex(const std::vector<core::Win>& windows) : windows_(windows) {}
        const core::Win* find(std::uint32_t number) const;

    private:
        // The first look-ups scan the list; sorting it only pays once many follow.
        static constexpr int scansBeforeSorting = 8;
        const std::vector<core::Win>& windows_;
        mutable int scans_ = 0;
        mutable std::vector<std::pair<std::uint32_t, std::size_t>> byNumber_; // (number, position)
    };
    // Forgets the windows that no longer exist, so that the seen and noted sets do not grow for ever.
    void forgetGone(const std::vector<std::pair<std::uint32_t, std::int32_t>>& owners);
    static std::vector<std::pair<std::uint32_t, std::int32_t>> windowOwners();
    // Runs fn on the main queue after the delay while this object lives.
    void later(std::chrono::nanoseconds delay, std::function<void(AutoGrouping&)> fn);
    // The traits of the window in the snapshot, read through its handle.
    std::optional<core::WindowTraits> traits(std::uint32_t window, std::int32_t pid,
                                             const std::string& bundleID, const WindowIndex& snapshot);
    core::Readiness readinessOf(const core::NewWindowQueue::Item& item, const WindowIndex& snapshot);
    void dropped(const core::NewWindowQueue::Item& item, bool timedOut, const WindowIndex& snapshot);
    std::set<std::uint32_t> queuedWindows() const;
    // The applications named by title rules, but for those that openings of saved groups await.
    std::set<std::string> ruledApps() const;
    std::string titleOf(std::uint32_t window, std::int32_t pid);
};

// Lists as the log writes them: ["a", "b"] and [1, 2].
std::string listText(const std::set<std::string>& texts);
std::string listText(const std::vector<std::string>& texts);
std::string listText(const std::vector<std::uint32_t>& numbers);

// The bundle identifier of a running process, or nothing.
std::optional<std::string> bundleOf(std::int32_t pid);

// The on-screen windows at layer 0, front to back.
std::vector<core::Win> normalWindows();
// The windows of the list at layer 0, in its order.
std::vector<core::Win> atLayerZero(std::vector<core::Win> windows);

} // namespace corvane::app
