// Title rules (for one window, and again for the open windows after the rules changed) and grouping the
// windows already open of the applications grouped by application.
#include "Corvane/autogroup/AutoGrouping.h"

#include "Corvane/engine/Engine.h"
#include "core/common/CorvaneError.h"
#include "core/text/TitleRules.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>

namespace corvane::app {

namespace {

// Window numbers in the list's own order, which is what core::groupsByRecency receives.
std::vector<std::uint32_t> numbersOf(const std::vector<core::Win>& windows) {
    std::vector<std::uint32_t> out;
    out.reserve(windows.size());
    for (const auto& win : windows) {
        out.push_back(win.id);
    }
    return out;
}

} // namespace

// Computed on each call, since what openings of saved groups await changes while they run.
std::set<std::string> AutoGrouping::ruledApps() const {
    std::set<std::string> ruled;
    for (const auto& rule : rules) {
        ruled.insert(rule.bundleID);
    }
    for (const auto& awaited : awaitedByOpenings()) {
        ruled.erase(awaited);
    }
    return ruled;
}

// Collects each group's tabs in recency order as (bundle ID, title), then asks core::ruleGroup
// which rule group this window's title falls in; no match gives no decision.
std::optional<core::AutoGroupDecision> AutoGrouping::ruleDecision(std::uint32_t window, std::int32_t pid,
                                                                  const std::string& bundleID,
                                                                  const std::vector<core::Win>& windows,
                                                                  const std::vector<int>& order) {
    std::vector<core::RuleGroupTabs> byGroup;
    for (const int index : order) {
        core::RuleGroupTabs entry{index, {}};
        for (const auto& tab : engine->groups[static_cast<std::size_t>(index)].tabs) {
            entry.tabs.push_back({tab.bundleID, tab.title});
        }
        byGroup.push_back(std::move(entry));
    }
    const auto title = titleOf(window, pid);
    const auto group = core::ruleGroup(rules, bundleID, title);
    if (!group) {
        return std::nullopt;
    }
    // grouped is true when an existing group already holds a tab that the same rule group matches;
    // only when none does is a loose partner window looked for.
    const bool grouped = std::any_of(byGroup.begin(), byGroup.end(), [&](const core::RuleGroupTabs& g) {
        return std::any_of(g.tabs.begin(), g.tabs.end(), [&](const core::RuleTab& t) {
            return core::ruleGroup(rules, t.bundleID, t.title) == group;
        });
    });
    std::vector<core::RuleWindow> loose;
    if (!grouped) {
        const auto groupedIDs = groupedWindows();
        const auto queued = queuedWindows();
        const auto ruled = ruledApps();
        const WindowIndex snapshot(windows);
        for (const auto& win : windows) {
            // A partner must be numbered lower than this window, not in a group and not queued.
            // Because windows is front to back, the first one that passes every test is the
            // frontmost, and the loop stops at it.
            if (win.id >= window || isAmong(groupedIDs, win.id) || queued.contains(win.id)) {
                continue;
            }
            const auto other = bundleOf(win.pid);
            if (!other || !ruled.contains(*other)) {
                continue;
            }
            const auto otherTitle = titleOf(win.id, win.pid);
            if (core::ruleGroup(rules, *other, otherTitle) != group) {
                continue;
            }
            // The partner must also be groupable by the same tests used for the exclusions.
            const auto t = traits(win.id, win.pid, *other, snapshot);
            if (t && !core::whyNotGroupable(*t, excluded)) {
                loose.push_back({win.id, {*other, otherTitle}});
                break;
            }
        }
    }
    auto decision = core::ruleDecision(rules, window, {bundleID, title}, byGroup, loose);
    // Logged whenever a rule matched this window's title.
    log(std::to_string(window) + ": 규칙");
    return decision;
}

// Clears its own work item first. The exchange makes old the previously applied rules and records
// the current ones even when stopped or empty, so the next change compares against these.
void AutoGrouping::applyChangedRules() {
    rulesWork.reset();
    const auto old = std::exchange(appliedRules, rules);
    if (!running || rules.empty()) {
        return;
    }
    const auto ruled = ruledApps();
    // Going in ascending number order handles older windows first, so groups they form are already
    // in engine->groups when newer windows are decided.
    auto ascending = normalWindows();
    std::sort(ascending.begin(), ascending.end(),
              [](const core::Win& a, const core::Win& b) { return a.id < b.id; });
    for (const auto& win : ascending) {
        const auto bundleID = bundleOf(win.pid);
        if (!bundleID || !ruled.contains(*bundleID)) {
            continue;
        }
        // queuedWindows is read again for each window, since perform can change what the queue
        // holds.
        if (engine->locateWindow(win.id) || queuedWindows().contains(win.id)) {
            continue;
        }
        // The list is read again on each pass because perform moves windows and changes the
        // groups.
        const auto windows = normalWindows();
        const WindowIndex snapshot(windows);
        const auto handle = axWindow(win.id, win.pid);
        // Only windows whose title ruleNewlyMatches between the old and new rules are considered.
        if (!handle || !core::ruleNewlyMatches(old, rules, *bundleID, handle->title())) {
            continue;
        }
        const auto t = traits(win.id, win.pid, *bundleID, snapshot);
        if (!t || core::whyNotGroupable(*t, excluded)) {
            continue;
        }
        const auto order = core::groupsByRecency(engine->groups, numbersOf(windows));
        if (const auto decision = ruleDecision(win.id, win.pid, *bundleID, windows, order)) {
            perform(*decision, win.id, "바뀐 규칙");
        }
    }
    // The element cache is cleared only when no queued window may still need it, as tick does.
    if (queue.items().empty()) {
        elements.clear();
    }
}

// Skipped while an opening of a saved group awaits this application. Each running instance with
// this bundle identifier is handled on its own.
void AutoGrouping::groupOpenWindowsOfApp(const std::string& bundleID) {
    if (awaitedByOpenings().contains(bundleID)) {
        return;
    }
    for (const auto& app : platform::workspace::runningApplications(bundleID)) {
        const auto entries = engine->groupableWindows(std::set<std::int32_t>{app.pid});
        const auto order = core::groupsByRecency(engine->groups, numbersOf(normalWindows()));
        std::vector<core::WindowEntry> plain;
        for (const auto& entry : entries) {
            plain.push_back(entry.entry);
        }
        std::vector<std::uint32_t> candidates;
        for (const auto& entry : core::groupable(plain, engine->groupedWindowIDs(), excluded)) {
            candidates.push_back(entry.id);
        }
        // The most recent group holding this application is the target. Without one, a lone window
        // (at most one candidate) joins the most recent group of any sameApp application, while
        // two or more form a new group. For example, windows 5 and 9 make a new group, while
        // window 5 alone is appended.
        auto target = groupIndexHolding({bundleID}, order);
        if (!target && candidates.size() <= 1) {
            target = groupIndexHolding(sameApp, order);
        }
        try {
            if (target) {
                // continue inside try still moves on to the next running instance.
                if (candidates.empty()) {
                    continue;
                }
                std::sort(candidates.begin(), candidates.end());
                engine->attach(candidates, engine->groups[static_cast<std::size_t>(*target)].id, {});
                log("켠 앱 " + bundleID + ": 열린 창 " + listText(candidates) + " 을 묶음 " +
                    std::to_string(*target) + " 끝에");
            } else {
                const auto windows =
                    core::appWindowsToGroup(plain, app.pid, engine->groupedWindowIDs(), excluded);
                if (windows.size() < 2) {
                    continue;
                }
                engine->createGroup(windows, 0, std::nullopt, std::nullopt, {});
                log("켠 앱 " + bundleID + ": 열린 창 " + listText(windows) + " 새 묶음");
            }
        } catch (const core::CorvaneError& error) {
            log("켠 앱 " + bundleID + ": 열린 창을 못 묶음 " + error.description());
        }
    }
}

// order comes from groupsByRecency, so the first match is the group that order puts first.
std::optional<int> AutoGrouping::groupIndexHolding(const std::set<std::string>& bundleIDs,
                                                   const std::vector<int>& order) const {
    for (const int index : order) {
        const auto& tabs = engine->groups[static_cast<std::size_t>(index)].tabs;
        if (std::any_of(tabs.begin(), tabs.end(),
                        [&](const core::Tab& tab) { return bundleIDs.contains(tab.bundleID); })) {
            return index;
        }
    }
    return std::nullopt;
}

} // namespace corvane::app
