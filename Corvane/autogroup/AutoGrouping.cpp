// Automatic grouping's lifecycle: start and stop, taking over settings, watching applications launch and
// quit, and the periodic rescan of the window list.
#include "Corvane/autogroup/AutoGrouping.h"

#include "Corvane/engine/Engine.h"
#include "Corvane/shell/FullLog.h"
#include "core/log/EventLog.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/cg/WindowList.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/dispatch/WorkItem.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>
#include <utility>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace workspace = platform::workspace;

namespace {

// Converts the dispatch uptime clock from nanoseconds to seconds, so 1,500,000,000 ns gives 1.5;
// launchedAt and bundlesAt hold values on this scale.
double uptimeSeconds() {
    return static_cast<double>(dispatch::uptimeNanos()) / 1e9;
}

// Joins any iterable of strings into a quoted list separated by commas, for example {"a", "b"}
// gives ["a", "b"] and an empty one gives []; the texts are written as they are.
template <class Texts> std::string quotedList(const Texts& texts) {
    std::string out = "[";
    bool first = true;
    for (const auto& text : texts) {
        out += first ? "\"" : ", \"";
        out += text;
        out += "\"";
        first = false;
    }
    return out + "]";
}

} // namespace

std::string listText(const std::set<std::string>& texts) {
    return quotedList(texts);
}

std::string listText(const std::vector<std::string>& texts) {
    return quotedList(texts);
}

// Numbers are written without quotes, so {3, 17} gives [3, 17] and an empty vector gives [].
std::string listText(const std::vector<std::uint32_t>& numbers) {
    std::string out = "[";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        out += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
    }
    return out + "]";
}

// Gives nothing when no running application has this pid or the one found has already terminated;
// otherwise it passes on the application's bundleID, which can itself be absent.
std::optional<std::string> bundleOf(std::int32_t pid) {
    const auto app = workspace::runningApplication(pid);
    if (!app || app->terminated) {
        return std::nullopt;
    }
    return app->bundleID;
}

// The list is taken by value and filtered in place, so the order is kept and only windows whose
// layer is exactly 0 remain.
std::vector<core::Win> atLayerZero(std::vector<core::Win> windows) {
    std::erase_if(windows, [](const core::Win& win) { return win.layer != 0; });
    return windows;
}

std::vector<core::Win> normalWindows() {
    return atLayerZero(core::currentWindows());
}

// Applies the same layer filter as normalWindows, but reads through the windowList cache kept by
// this object instead of a fresh list.
std::vector<core::Win> AutoGrouping::normalWindowsNow() {
    return atLayerZero(windowList.currentWindows());
}

// The constructor is private and the callbacks rely on weak_from_this, which only yields a usable
// pointer when the object is owned by a shared_ptr; make is how callers get one.
std::shared_ptr<AutoGrouping> AutoGrouping::make(std::shared_ptr<Engine> engine) {
    return std::shared_ptr<AutoGrouping>(new AutoGrouping(std::move(engine)));
}

AutoGrouping::AutoGrouping(std::shared_ptr<Engine> engine) : engine(std::move(engine)) {}

// Cancels what start and settings set up: removes the workspace observers and cancels both timers
// and any pending rules work. It does not log and does not clear engine->onWindowCreated, whose
// callback holds only a weak pointer.
AutoGrouping::~AutoGrouping() {
    for (const auto& token : tokens) {
        workspace::removeObserver(token);
    }
    for (const auto& timer : {tickTimer, rescanTimer}) {
        if (timer) {
            timer->cancel();
        }
    }
    if (rulesWork) {
        rulesWork->cancel();
    }
}

// Static, so every caller writes under the same category through fullLog.
void AutoGrouping::log(const std::string& message) {
    core::EventLog::write("자동", message, fullLog);
}

// The queued closure holds only a weak pointer, so a delayed call that fires after this object is
// gone does nothing.
void AutoGrouping::later(std::chrono::nanoseconds delay, std::function<void(AutoGrouping&)> fn) {
    dispatch::asyncAfter(dispatch::mainQueue(), delay, [weak = weak_from_this(), fn = std::move(fn)] {
        if (auto self = weak.lock()) {
            fn(*self);
        }
    });
}

// Must be called on the main thread, and a second call while running returns at once.
void AutoGrouping::start(const core::Settings& settings) {
    dispatch::assertMain();
    if (running) {
        return;
    }
    running = true;
    // windowOwners lists every window the window server reports, not only the on-screen ones, and
    // all of them are marked seen so the queue does not take them as new.
    std::vector<std::uint32_t> existing;
    for (const auto& owner : windowOwners()) {
        existing.push_back(owner.first);
    }
    queue.markSeen(existing);
    std::weak_ptr<AutoGrouping> weak = weak_from_this();
    // The engine reports created windows through this callback until stop clears it; the weak
    // capture keeps the engine from holding this object alive.
    engine->onWindowCreated = [weak](const ax::AXWindow& ax) {
        if (auto self = weak.lock()) {
            self->windowCreated(ax);
        }
    };
    // Each observer's token is kept in tokens so stop and the destructor can remove it. The
    // handler is a pointer to member, so both notifications share one wrapper, and a notification
    // without an application is ignored.
    const auto observe = [&](workspace::Notification name, void (AutoGrouping::*handler)(std::int32_t)) {
        tokens.push_back(
            workspace::addObserver(name, [weak, handler](const workspace::NotificationInfo& info) {
                auto self = weak.lock();
                if (self && info.application) {
                    ((*self).*handler)(info.application->pid);
                }
            }));
    };
    observe(workspace::Notification::didLaunchApplication, &AutoGrouping::appLaunched);
    observe(workspace::Notification::didTerminateApplication, &AutoGrouping::appTerminated);
    // apps may already hold settings taken while stopped, in which case applySettings finds no
    // newly added applications to mark.
    applySettings(settings);
    // Sets the baseline that applyChangedRules later compares new rules against.
    appliedRules = settings.rules;
    log("시작: 켠 앱 " + listText(apps));
    // The baseline text: settingsChanged logs only when the summary differs from it.
    notedSettings = summary(settings);
    // A groupOpenWindows request that arrived while stopped runs now.
    if (launchPending) {
        groupOpenWindows();
    }
}

// Undoes start, but keeps the queue, elements and the settings last taken.
void AutoGrouping::stop() {
    dispatch::assertMain();
    if (!running) {
        return;
    }
    running = false;
    // Pointers to the fields, so reset empties the fields themselves; enqueue and applySettings
    // then make fresh timers after a restart.
    for (auto* timer : {&tickTimer, &rescanTimer}) {
        if (*timer) {
            (*timer)->cancel();
            timer->reset();
        }
    }
    for (const auto& token : tokens) {
        workspace::removeObserver(token);
    }
    tokens.clear();
    if (rulesWork) {
        rulesWork->cancel();
        rulesWork.reset();
    }
    // Windows created while stopped are no longer reported here.
    engine->onWindowCreated = nullptr;
    log("멈춤");
}

// While stopped, the request is only remembered; start runs it later.
void AutoGrouping::groupOpenWindows() {
    dispatch::assertMain();
    if (!running) {
        launchPending = true;
        return;
    }
    launchPending = false;
    // The second pass sees the groups the first one made. For example, if app A has one window and
    // no group of its own, and app B forms a group only after A was handled, the second pass
    // attaches A's window to B's group through the group holding any sameApp application.
    for (int pass = 0; pass < 2; ++pass) {
        // sameApp may change under a pass only through settings, which arrive on a later turn.
        const auto ids = sameApp;
        for (const auto& bundleID : ids) {
            groupOpenWindowsOfApp(bundleID);
        }
    }
}

// The union of the applications grouped by application and every application named by a rule; the
// set drops duplicates, so autoGroupApps {a} with rules for a and b gives {a, b}.
std::set<std::string> AutoGrouping::appsFromSettings(const core::Settings& settings) {
    auto out = settings.autoGroupApps;
    for (const auto& rule : settings.rules) {
        out.insert(rule.bundleID);
    }
    return out;
}

// One line for the log; rule bundle IDs are listed in rule order and may repeat.
std::string AutoGrouping::summary(const core::Settings& settings) {
    std::vector<std::string> ruled;
    for (const auto& rule : settings.rules) {
        ruled.push_back(rule.bundleID);
    }
    return "켠 앱 " + listText(settings.autoGroupApps) + ", 규칙 " + listText(ruled) + ", 제외 " +
           listText(settings.excludedApps);
}

// Only copies the settings, with no timers, watching or marking; settingsChanged calls it alone
// while stopped.
void AutoGrouping::takeSettings(const core::Settings& settings) {
    apps = appsFromSettings(settings);
    sameApp = settings.autoGroupApps;
    rules = settings.rules;
    excluded = settings.excludedApps;
}

// added must be computed before takeSettings overwrites apps. std::set keeps both ranges sorted,
// as set_difference requires.
void AutoGrouping::applySettings(const core::Settings& settings) {
    std::set<std::string> added;
    const auto next = appsFromSettings(settings);
    std::set_difference(next.begin(), next.end(), apps.begin(), apps.end(),
                        std::inserter(added, added.end()));
    takeSettings(settings);
    // Windows that already exist for a newly added application are marked seen, so the next rescan
    // does not queue them as new. For example, going from {a} to {a, b} marks every current window
    // of b.
    if (!added.empty()) {
        std::vector<std::uint32_t> existing;
        for (const auto& [window, pid] : windowOwners()) {
            if (added.contains(bundleOf(pid).value_or(""))) {
                existing.push_back(window);
            }
        }
        queue.markSeen(existing);
    }
    // Asks the engine's watcher, when there is one, to watch each running application in apps;
    // this happens on every call, including for applications already watched.
    for (const auto& app : workspace::runningApplications()) {
        if (app.bundleID && apps.contains(*app.bundleID) && engine->watch) {
            engine->watch->watch(app.pid);
        }
    }
    // The rescan timer exists exactly while apps is non-empty: it is made when the first
    // application is added and dropped when the set empties, firing every second with 200 ms
    // leeway.
    if (!apps.empty() && !rescanTimer) {
        rescanTimer = dispatch::TimerSource::make(dispatch::mainQueue());
        rescanTimer->setHandler([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->rescan();
            }
        });
        rescanTimer->scheduleAfter(rescanPeriod, rescanPeriod, rescanTolerance);
        rescanTimer->resume();
    } else if (apps.empty() && rescanTimer) {
        rescanTimer->cancel();
        rescanTimer.reset();
    }
}

// While stopped, the settings are only stored, with no logging, grouping or timers.
void AutoGrouping::settingsChanged(const core::Settings& settings) {
    dispatch::assertMain();
    if (!running) {
        takeSettings(settings);
        return;
    }
    // The applications newly grouped by application and the rules comparison both use the old
    // sameApp and rules, so they must be computed before applySettings replaces them.
    std::set<std::string> enabled;
    std::set_difference(settings.autoGroupApps.begin(), settings.autoGroupApps.end(), sameApp.begin(),
                        sameApp.end(), std::inserter(enabled, enabled.end()));
    const bool rulesChanged = settings.rules != rules;
    const auto text = summary(settings);
    if (text != notedSettings) {
        notedSettings = text;
        log("설정 바뀜: " + text);
    }
    applySettings(settings);
    // Runs after applySettings, so these calls see the new sameApp and excluded.
    for (const auto& bundleID : enabled) {
        groupOpenWindowsOfApp(bundleID);
    }
    // Debounced: each change cancels the pending work, so applyChangedRules runs once, rulesDelay
    // after the last change. Edits at 0 s and 0.5 s give one run at 1.5 s.
    if (rulesChanged) {
        if (rulesWork) {
            rulesWork->cancel();
        }
        rulesWork = dispatch::WorkItem::make([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->applyChangedRules();
            }
        });
        dispatch::asyncAfter(dispatch::mainQueue(), rulesDelay, rulesWork);
    }
}

// Launches of applications outside apps are ignored.
void AutoGrouping::appLaunched(std::int32_t pid) {
    const auto bundleID = bundleOf(pid);
    if (!bundleID || !apps.contains(*bundleID)) {
        return;
    }
    // The recorded launch time makes enqueue hold back this process's windows for
    // core::launchRestoreSeconds; restoreAwaits returns true for every application unless
    // replaced.
    if (restoreAwaits && restoreAwaits(*bundleID)) {
        launchedAt[pid] = uptimeSeconds();
    }
    // Both delayed steps check again that automatic grouping is running and the process still
    // lives, since either can change during the wait.
    later(watchDelay, [pid](AutoGrouping& self) { self.watchLaunched(pid); });
    if (sameApp.contains(*bundleID)) {
        later(groupLaunchedDelay, [pid, id = *bundleID](AutoGrouping& self) { self.groupLaunched(id, pid); });
    }
}

// Forgets the launch time, so a later process that reuses the pid is not held back.
void AutoGrouping::appTerminated(std::int32_t pid) {
    launchedAt.erase(pid);
}

// bundleOf gives nothing once the process has terminated, so a process that has already quit is
// not watched.
void AutoGrouping::watchLaunched(std::int32_t pid) {
    if (running && bundleOf(pid) && engine->watch) {
        engine->watch->watch(pid);
    }
}

void AutoGrouping::groupLaunched(const std::string& bundleID, std::int32_t pid) {
    if (running && sameApp.contains(bundleID) && bundleOf(pid)) {
        groupOpenWindowsOfApp(bundleID);
    }
}

// The periodic handler of rescanTimer.
void AutoGrouping::rescan() {
    if (!apps.empty()) {
        rescan(normalWindowsNow());
    }
}

void AutoGrouping::rescan(const std::vector<core::Win>& windows) {
    if (apps.empty()) {
        return;
    }
    const double now = uptimeSeconds();
    // Every bundlesLifeSeconds (30 s) the pid-to-bundle cache is emptied and forgetGone prunes
    // windows that no longer exist. With bundlesAt at 100, a rescan at 131 clears it and sets
    // bundlesAt to 131.
    if (now - bundlesAt > bundlesLifeSeconds) {
        bundles.clear();
        bundlesAt = now;
        forgetGone(windowOwners());
    }
    // Each process is looked up once, and only the windows of watched applications are sorted and offered.
    std::map<std::int32_t, const std::string*> watchedBundle; // none for a process not watched
    std::vector<std::pair<std::uint32_t, std::int32_t>> offered;
    for (const auto& win : windows) {
        // try_emplace inserts only the first time a pid appears in this call, so fresh is true
        // once per process.
        auto [watched, fresh] = watchedBundle.try_emplace(win.pid, nullptr);
        if (fresh) {
            auto known = bundles.find(win.pid);
            if (known == bundles.end()) {
                if (auto bundleID = bundleOf(win.pid)) {
                    known = bundles.emplace(win.pid, std::move(*bundleID)).first;
                }
            }
            if (known != bundles.end() && apps.contains(known->second)) {
                // Points into bundles; std::map nodes do not move, and bundles is not changed
                // again during this call.
                watched->second = &known->second;
            }
        }
        if (watched->second) {
            offered.emplace_back(win.id, win.pid);
        }
    }
    // Sorting by window number, then pid, hands lower-numbered windows to enqueue first.
    std::sort(offered.begin(), offered.end());
    for (const auto& [window, pid] : offered) {
        // at cannot throw here: every pid in offered got a non-null entry above.
        enqueue(window, pid, *watchedBundle.at(pid));
    }
}

void AutoGrouping::forgetGone(const std::vector<std::pair<std::uint32_t, std::int32_t>>& owners) {
    std::set<std::uint32_t> alive;
    for (const auto& owner : owners) {
        alive.insert(owner.first);
    }
    // An empty answer is more likely a window server that did not answer than a desktop without windows.
    if (alive.empty()) {
        return;
    }
    // The queue's seen set and both noted sets keep only numbers that still exist.
    queue.keepSeen(alive);
    std::erase_if(droppedNoted, [&](std::uint32_t w) { return !alive.contains(w); });
    std::erase_if(noted, [&](std::uint32_t w) { return !alive.contains(w); });
}

// Asks for every window the window server knows, relative to no window, and keeps (number, pid)
// pairs. Entries missing either value are skipped, and a failed query gives an empty list, which
// forgetGone ignores.
std::vector<std::pair<std::uint32_t, std::int32_t>> AutoGrouping::windowOwners() {
    namespace cg = platform::cg;
    std::vector<std::pair<std::uint32_t, std::int32_t>> out;
    const auto list = cg::windowList(cg::listAll, cg::nullWindow);
    if (!list) {
        return out;
    }
    for (const auto& entry : *list) {
        const auto* number = entry.find(cg::windowNumberKey);
        const auto* owner = entry.find(cg::windowOwnerPIDKey);
        const auto id = number ? number->asUInt32() : std::nullopt;
        const auto pid = owner ? owner->asInt32() : std::nullopt;
        if (id && pid) {
            out.emplace_back(*id, *pid);
        }
    }
    return out;
}

} // namespace corvane::app
