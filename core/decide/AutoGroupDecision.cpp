/*
 * Decides where a new window of an application goes, and orders existing groups by how near the
 * front their windows are. autoGroupDecision expects groups in recency order, such as
 * groupsByRecency yields, so the first matching group is the most recent one. toString renders a
 * decision as text.
 */
#include "core/decide/AutoGroupDecision.h"

#include <algorithm>
#include <optional>

namespace corvane::core {

namespace {

bool holdsAny(const GroupApps& group, const std::set<std::string>& bundleIDs) {
    return std::any_of(group.bundleIDs.begin(), group.bundleIDs.end(),
                       [&](const std::string& id) { return bundleIDs.contains(id); });
}

bool holds(const GroupApps& group, const std::string& bundleID) {
    return std::find(group.bundleIDs.begin(), group.bundleIDs.end(), bundleID) != group.bundleIDs.end();
}

} // namespace

std::string toString(const AutoGroupDecision& decision) {
    if (const auto* a = std::get_if<AutoGroupDecision::Append>(&decision.value)) {
        return "append(" + std::to_string(a->window) + " to " + std::to_string(a->toGroup) + ")";
    }
    if (const auto* g = std::get_if<AutoGroupDecision::NewGroup>(&decision.value)) {
        std::string out = "newGroup(";
        for (std::size_t i = 0; i < g->windows.size(); ++i) {
            out += (i > 0 ? ", " : "") + std::to_string(g->windows[i]);
        }
        return out + ")";
    }
    return "none";
}

AutoGroupDecision autoGroupDecision(const std::string& bundleID, std::uint32_t window,
                                    const std::vector<GroupApps>& groups,
                                    const std::vector<std::uint32_t>& looseSameApp,
                                    const std::set<std::string>& enabledApps) {
    if (!enabledApps.contains(bundleID)) {
        return AutoGroupDecision::none();
    }
    // A group that already holds the application wins first; with groups in recency order, that is
    // the most recent such group.
    for (const auto& group : groups) {
        if (holds(group, bundleID)) {
            return AutoGroupDecision::append(window, group.key);
        }
    }
    // Otherwise the first other loose window of the same application is paired with it, with the
    // new window last, so the caller makes the new window active.
    for (std::uint32_t other : looseSameApp) {
        if (other != window) {
            return AutoGroupDecision::newGroup({other, window});
        }
    }
    // No group of its own and no partner: join the most recent group of any enabled application.
    for (const auto& group : groups) {
        // The fallback uses the same recency order, so the most recent group holding any enabled
        // application takes the window.
        if (holdsAny(group, enabledApps)) {
            return AutoGroupDecision::append(window, group.key);
        }
    }
    return AutoGroupDecision::none();
}

std::vector<int> groupsByRecency(const std::vector<TabGroup>& groups,
                                 const std::vector<std::uint32_t>& frontToBack) {
    // Numbers with their positions, sorted: a number listed twice is found at its first position.
    std::vector<std::pair<std::uint32_t, std::size_t>> position;
    position.reserve(frontToBack.size());
    for (std::size_t i = 0; i < frontToBack.size(); ++i) {
        position.emplace_back(frontToBack[i], i);
    }
    std::sort(position.begin(), position.end());
    std::vector<std::pair<int, std::size_t>> ranked;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::optional<std::size_t> best;
        for (const auto& tab : groups[g].tabs) {
            // Searching for (id, 0) lands on the smallest position of that id, because pairs with
            // equal ids sort by position.
            const auto it = std::lower_bound(position.begin(), position.end(),
                                             std::pair<std::uint32_t, std::size_t>(tab.windowID, 0));
            if (it != position.end() && it->first == tab.windowID && (!best || it->second < *best)) {
                best = it->second;
            }
        }
        // A group none of whose tabs appears in frontToBack gets no rank and is left out.
        if (best) {
            ranked.emplace_back(static_cast<int>(g), *best);
        }
    }
    // Sorts by each group's front-most position; the sort is stable, so tied groups keep index
    // order. Example: with frontToBack [7, 3, 9] and tabs {9}, {3, 5}, {4} for groups 0 to 2, the
    // bests are 2 and 1, and the result is [1, 0].
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<int> out;
    out.reserve(ranked.size());
    for (const auto& [index, _] : ranked) {
        out.push_back(index);
    }
    return out;
}

} // namespace corvane::core
