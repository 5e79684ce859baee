// The road of one new window: queued when reported or found, judged every tick until the accessibility
// interface tells enough about it, then placed in a group, made a group with an older window, or left alone.
#include "Corvane/autogroup/AutoGrouping.h"

#include "Corvane/engine/Engine.h"
#include "core/common/CorvaneError.h"
#include "core/store/SessionFile.h"
#include "core/text/TitleRules.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/TimerSource.h"

#include <algorithm>
#include <cstdio>

namespace corvane::app {

namespace dispatch = platform::dispatch;

namespace {

// The same uptime clock in seconds, used for queue times and launch ages.
double uptimeSeconds() {
    return static_cast<double>(dispatch::uptimeNanos()) / 1e9;
}

} // namespace

// The first 8 look-ups scan the list; after that, (number, position) pairs are built once and
// sorted, then searched with lower_bound.
const core::Win* AutoGrouping::WindowIndex::find(std::uint32_t number) const {
    if (scans_ < scansBeforeSorting) {
        ++scans_;
        const auto found = std::find_if(windows_.begin(), windows_.end(),
                                        [&](const core::Win& win) { return win.id == number; });
        return found != windows_.end() ? &*found : nullptr;
    }
    if (byNumber_.size() != windows_.size()) {
        byNumber_.clear();
        byNumber_.reserve(windows_.size());
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            byNumber_.emplace_back(windows_[i].id, i);
        }
        std::sort(byNumber_.begin(), byNumber_.end());
    }
    // Searching with position 0 lands on the smallest position for a number listed twice, which is
    // the same first entry the linear scan returns.
    const auto found =
        std::lower_bound(byNumber_.begin(), byNumber_.end(), std::pair(number, std::size_t{0}));
    return found != byNumber_.end() && found->first == number ? &windows_[found->second] : nullptr;
}

// Sorted so that isAmong can use a binary search.
std::vector<std::uint32_t> AutoGrouping::groupedWindows() const {
    std::vector<std::uint32_t> out;
    for (const auto& group : engine->groups) {
        for (const auto& tab : group.tabs) {
            out.push_back(tab.windowID);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Without an opener wired to presetAwaits, nothing is awaited.
std::set<std::string> AutoGrouping::awaitedByOpenings() const {
    return presetAwaits ? presetAwaits() : std::set<std::string>{};
}

bool AutoGrouping::isAmong(const std::vector<std::uint32_t>& ascending, std::uint32_t window) {
    return std::binary_search(ascending.begin(), ascending.end(), window);
}

// Only windows of applications in apps are handled.
void AutoGrouping::windowCreated(const ax::AXWindow& ax) {
    const auto bundleID = bundleOf(ax.pid);
    if (!bundleID || !apps.contains(*bundleID)) {
        return;
    }
    // Rescan first offers the current windows, then the seen mark is forgotten for this window
    // when it is not already in a group, so enqueue can take it even if it was marked seen
    // earlier.
    rescan();
    if (!engine->locateWindow(ax.id)) {
        queue.forget(ax.id);
    }
    // The creation handle is kept so axWindow can answer without listing the application's
    // windows.
    elements.insert_or_assign(ax.id, ax);
    enqueue(ax.id, ax.pid, *bundleID);
}

// Within launchRestoreSeconds of a launch the engine waited for, or while an opening awaits the
// application, the window is only marked seen, so rescans do not offer it again.
void AutoGrouping::enqueue(std::uint32_t window, std::int32_t pid, const std::string& bundleID) {
    const double now = uptimeSeconds();
    const auto launched = launchedAt.find(pid);
    const bool leftToRestore =
        launched != launchedAt.end() && now - launched->second < core::launchRestoreSeconds;
    if (leftToRestore || awaitedByOpenings().contains(bundleID)) {
        queue.markSeen(std::vector<std::uint32_t>{window});
        return;
    }
    // A false answer from queue.add means the queue did not take the window, and nothing more
    // happens.
    if (!queue.add(window, pid, bundleID, now)) {
        return;
    }
    // noted is bounded by emptying it whole when it passes notedLimit (2000), so a window may be
    // logged again afterwards; otherwise each window is logged once.
    if (noted.size() > notedLimit) {
        noted.clear();
    }
    if (noted.insert(window).second) {
        log("새 창 " + std::to_string(window) + " " + bundleID);
    }
    // The tick timer is created lazily, runs every 50 ms, and is removed by tick once the queue
    // empties.
    if (!tickTimer) {
        tickTimer = dispatch::TimerSource::make(dispatch::mainQueue());
        tickTimer->setHandler([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->tick();
            }
        });
        tickTimer->scheduleAfter(tickPeriod, tickPeriod);
        tickTimer->resume();
    }
}

// One window-list read per tick serves every readiness check. take calls dropped for items it
// gives up on and readinessOf for the others, and returns the ready ones.
void AutoGrouping::tick() {
    const auto windows = windowList.currentWindows();
    const WindowIndex snapshot(windows);
    const auto ready = queue.take(
        uptimeSeconds(),
        [&](const core::NewWindowQueue::Item& item, bool timedOut) { dropped(item, timedOut, snapshot); },
        [&](const core::NewWindowQueue::Item& item) { return readinessOf(item, snapshot); });
    // The first window is placed with the list just read; placing it moves windows, so the next read anew.
    std::optional<std::vector<core::Win>> unchanged;
    if (!ready.empty()) {
        unchanged = atLayerZero(windows);
    }
    for (const auto& item : ready) {
        // Moved to the first ready item only; reset leaves later items with nothing, so
        // handleReady reads the list again for them.
        handleReady(item, std::move(unchanged));
        unchanged.reset();
    }
    // With nothing queued, the timer stops and the cached handles are released.
    if (queue.items().empty()) {
        if (tickTimer) {
            tickTimer->cancel();
            tickTimer.reset();
        }
        elements.clear();
    }
}

// Gives nothing when the window is not in the snapshot or no handle can be had; an empty subrole
// becomes absent.
std::optional<core::WindowTraits> AutoGrouping::traits(std::uint32_t window, std::int32_t pid,
                                                       const std::string& bundleID,
                                                       const WindowIndex& snapshot) {
    const core::Win* win = snapshot.find(window);
    if (!win) {
        return std::nullopt;
    }
    const auto handle = axWindow(window, pid);
    if (!handle) {
        return std::nullopt;
    }
    const auto subrole = handle->subrole();
    return core::WindowTraits{.bundleID = bundleID,
                              .subrole = subrole.empty() ? std::nullopt : std::optional(subrole),
                              .isFullScreen = handle->isFullScreen(),
                              .hasFullScreenButton = handle->hasFullScreenButton(),
                              .width = win->rect.size.width,
                              .layer = win->layer,
                              .isMinimized = handle->isMinimized()};
}

core::Readiness AutoGrouping::readinessOf(const core::NewWindowQueue::Item& item,
                                          const WindowIndex& snapshot) {
    const auto answer = core::readiness(traits(item.window, item.pid, item.bundleID, snapshot), excluded);
    if (answer != core::Readiness::ready || rules.empty() ||
        uptimeSeconds() - item.added >= titleWaitSeconds) {
        return answer;
    }
    return core::ruleWaitsForTitle(rules, item.bundleID, titleOf(item.window, item.pid))
               ? core::Readiness::notYet
               : core::Readiness::ready;
}

// Each window is logged at most once. The reason defaults to the unreadable-information text when
// no traits can be read.
void AutoGrouping::dropped(const core::NewWindowQueue::Item& item, bool timedOut,
                           const WindowIndex& snapshot) {
    if (!droppedNoted.insert(item.window).second) {
        return;
    }
    std::string reason = "창 정보를 못 읽음";
    if (const auto t = traits(item.window, item.pid, item.bundleID, snapshot)) {
        if (const auto why = core::whyNotGroupable(*t, excluded)) {
            reason = core::toString(*why);
        }
    }
    std::string limit;
    // The timeout is printed with one decimal, so 2.0 seconds gives "2.0".
    if (timedOut) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", queue.timeout);
        limit = std::string("한도 ") + text + "초, ";
    }
    log(std::to_string(item.window) + ": 묶지 않음 (" + limit + reason + ")");
}

// A process marked stalled is not asked at all.
std::optional<ax::AXWindow> AutoGrouping::axWindow(std::uint32_t window, std::int32_t pid) {
    if (engine->isStalled(pid)) {
        return std::nullopt;
    }
    if (const auto cached = elements.find(window); cached != elements.end()) {
        // A handle kept from the window's creation says nothing of whether its application still answers:
        // one question costs a hung application one timeout, not one per attribute read after it.
        const auto alive = cached->second.isAlive();
        if (!alive) {
            engine->markStalled(pid);
            return std::nullopt;
        }
        if (*alive) {
            return cached->second;
        }
        elements.erase(cached);
        return std::nullopt;
    }
    // Without a cached handle, all of the process's windows are listed. A failed listing marks it
    // stalled, and a window missing from the list loses any cached entry.
    const auto list = ax::AXWindow::list(pid);
    if (!list) {
        engine->markStalled(pid);
        return std::nullopt;
    }
    const auto found =
        std::find_if(list->begin(), list->end(), [&](const ax::AXWindow& w) { return w.id == window; });
    if (found == list->end()) {
        elements.erase(window);
        return std::nullopt;
    }
    elements.insert_or_assign(window, *found);
    return *found;
}

// A window without a handle gives an empty title, the same as a window that has no title.
std::string AutoGrouping::titleOf(std::uint32_t window, std::int32_t pid) {
    const auto handle = axWindow(window, pid);
    return handle ? handle->title() : std::string();
}

std::set<std::uint32_t> AutoGrouping::queuedWindows() const {
    std::set<std::uint32_t> out;
    for (const auto& item : queue.items()) {
        out.insert(item.window);
    }
    return out;
}

// Builds what the decision needs from one window list: group recency, the groups that may be
// chosen, and an older partner window.
void AutoGrouping::handleReady(const core::NewWindowQueue::Item& item,
                               std::optional<std::vector<core::Win>> given) {
    // Queued before an opening of a saved group began to wait for its application.
    if (awaitedByOpenings().contains(item.bundleID)) {
        return;
    }
    // The list given by tick is used once; otherwise it is read anew.
    const auto windows = given ? std::move(*given) : normalWindowsNow();
    // Offers the windows on screen to the queue before deciding.
    rescan(windows);
    std::vector<std::uint32_t> numbers;
    numbers.reserve(windows.size());
    for (const auto& win : windows) {
        numbers.push_back(win.id);
    }
    const auto order = core::groupsByRecency(engine->groups, numbers);
    // The decision only ever picks a group holding this window's application or one grouped by
    // application, so the other groups are left out rather than copied: the answer is the same.
    const auto mayBeChosen = [&](const core::Tab& tab) {
        return tab.bundleID == item.bundleID || sameApp.contains(tab.bundleID);
    };
    std::vector<core::GroupApps> groupApps;
    for (const int index : order) {
        const auto& tabs = engine->groups[static_cast<std::size_t>(index)].tabs;
        if (std::none_of(tabs.begin(), tabs.end(), mayBeChosen)) {
            continue;
        }
        core::GroupApps& entry = groupApps.emplace_back(core::GroupApps{index, {}});
        entry.bundleIDs.reserve(tabs.size());
        for (const auto& tab : tabs) {
            entry.bundleIDs.push_back(tab.bundleID);
        }
    }
    // Only when no group holds this application does it look for an older window of the same
    // application. The first that is not grouped or queued and passes the groupable tests is
    // taken; because the list runs front to back, it is the frontmost.
    std::vector<std::uint32_t> older;
    const bool hasGroup = std::any_of(groupApps.begin(), groupApps.end(), [&](const core::GroupApps& g) {
        return std::find(g.bundleIDs.begin(), g.bundleIDs.end(), item.bundleID) != g.bundleIDs.end();
    });
    if (!hasGroup) {
        const auto grouped = groupedWindows();
        const auto queued = queuedWindows();
        const WindowIndex snapshot(windows);
        for (const auto& win : windows) {
            // An absent bundle compares unequal, so windows of processes that have quit are
            // skipped.
            if (win.id >= item.window || isAmong(grouped, win.id) || queued.contains(win.id) ||
                bundleOf(win.pid) != item.bundleID) {
                continue;
            }
            const auto t = traits(win.id, win.pid, item.bundleID, snapshot);
            if (t && !core::whyNotGroupable(*t, excluded)) {
                older.push_back(win.id);
                break;
            }
        }
    }
    // A rule decision, when there is one, replaces the grouping by application.
    if (!rules.empty()) {
        if (auto decision = ruleDecision(item.window, item.pid, item.bundleID, windows, order)) {
            perform(*decision, item.window, "새 창");
            return;
        }
    }
    perform(core::autoGroupDecision(item.bundleID, item.window, groupApps, older, sameApp), item.window,
            "새 창");
}

// Errors from the engine are logged here and not passed on.
void AutoGrouping::perform(const core::AutoGroupDecision& decision, std::uint32_t window,
                           const std::string& label) {
    try {
        if (const auto* group = std::get_if<core::AutoGroupDecision::NewGroup>(&decision.value)) {
            // The active index passed is that of the last window in the decision's list.
            engine->createGroup(group->windows, static_cast<int>(group->windows.size()) - 1, std::nullopt,
                                std::nullopt, {});
            log(listText(group->windows) + ": 새 묶음 (" + label + ")");
        } else if (const auto* append = std::get_if<core::AutoGroupDecision::Append>(&decision.value)) {
            const auto index = static_cast<std::size_t>(append->toGroup);
            // The group index comes from the decision, so it is checked against the current
            // groups, and the error thrown is caught below.
            if (index >= engine->groups.size()) {
                throw core::CorvaneError("없는 묶음");
            }
            engine->attach({append->window}, engine->groups[index].id, {});
            log(std::to_string(append->window) + ": 묶음 " + std::to_string(append->toGroup) +
                " 끝에 붙임 (" + label + ")");
        } else {
            // Neither a new group nor an append: the window is left alone and only logged.
            log(std::to_string(window) + ": 둘 곳 없음 (그 앱의 첫 창, " + label + ")");
        }
    } catch (const core::CorvaneError& error) {
        log(std::to_string(window) + ": 못 묶음 " + error.description());
    }
}

} // namespace corvane::app
