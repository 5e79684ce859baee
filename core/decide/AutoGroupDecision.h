#pragma once

#include "core/model/TabGroup.h"

#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace corvane::core {

// Where a new window goes.
struct AutoGroupDecision {
    // Attach the window to the group with this key.
    struct Append {
        std::uint32_t window = 0;
        int toGroup = 0;
        friend bool operator==(const Append&, const Append&) = default;
    };
    // Create a group of these windows, in this order; the caller makes the last one active.
    struct NewGroup {
        std::vector<std::uint32_t> windows;
        friend bool operator==(const NewGroup&, const NewGroup&) = default;
    };
    // Leave the window alone.
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };

    std::variant<Append, NewGroup, None> value;

    static AutoGroupDecision append(std::uint32_t window, int toGroup) { return {Append{window, toGroup}}; }
    static AutoGroupDecision newGroup(std::vector<std::uint32_t> windows) {
        return {NewGroup{std::move(windows)}};
    }
    static AutoGroupDecision none() { return {None{}}; }
    friend bool operator==(const AutoGroupDecision&, const AutoGroupDecision&) = default;
};

std::string toString(const AutoGroupDecision& decision);

// One existing group as the decisions see it: its key (the caller's index of the group) and the bundle
// identifier of every tab, in tab order.
struct GroupApps {
    int key = 0;
    std::vector<std::string> bundleIDs;
    friend bool operator==(const GroupApps&, const GroupApps&) = default;
};

// Where a ready new window of an application goes. `groups` are in recency order; `looseSameApp` are the
// application's other ungrouped groupable windows.
AutoGroupDecision autoGroupDecision(const std::string& bundleID, std::uint32_t window,
                                    const std::vector<GroupApps>& groups,
                                    const std::vector<std::uint32_t>& looseSameApp,
                                    const std::set<std::string>& enabledApps);

// The indices of the groups ordered by their front-most on-screen window; groups with no window on screen
// are left out.
std::vector<int> groupsByRecency(const std::vector<TabGroup>& groups,
                                 const std::vector<std::uint32_t>& frontToBack);

} // namespace corvane::core
