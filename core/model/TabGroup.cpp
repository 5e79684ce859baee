/*
 * Answers questions about a group's tabs, its active index and its split, and builds changed
 * copies of a group. Every accessor checks indices, because `active` may be out of range. The
 * split is stored by window IDs and resolved to indices through indexOf. pairTabs finds the panes,
 * splitPair also asks that both be awake, and rightIndex also asks that the left pane be active.
 * removing, moving and anchoredAt return new groups and leave the input untouched, and encode and
 * decode convert a group to and from JSON.
 */
#include "core/model/TabGroup.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace corvane::core {

TabGroup::TabGroup(Uuid id, std::vector<Tab> tabs, int active, Point anchor)
    : id(id), tabs(std::move(tabs)), active(active), anchor(anchor) {}

std::optional<Tab> TabGroup::tab(int index) const {
    if (!isValidIndex(index)) {
        return std::nullopt;
    }
    return tabs[static_cast<std::size_t>(index)];
}

std::optional<int> TabGroup::activeIndex() const {
    if (!isValidIndex(active)) {
        return std::nullopt;
    }
    return active;
}

std::optional<Tab> TabGroup::activeTab() const {
    return tab(active);
}

std::optional<int> TabGroup::clampedActive() const {
    if (tabs.empty()) {
        return std::nullopt;
    }
    // Example: with three tabs, an active of 7 gives 2 and −1 gives 0.
    return std::clamp(active, 0, count() - 1);
}

std::optional<int> TabGroup::indexOf(std::uint32_t windowID) const {
    for (int i = 0; i < count(); ++i) {
        if (tabs[static_cast<std::size_t>(i)].windowID == windowID) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<PanePair> TabGroup::pairTabs() const {
    if (!split) {
        return std::nullopt;
    }
    // The right pane must be present; when no left window is stored, the active tab serves as the
    // left pane, if it is valid.
    const auto right = indexOf(split->right);
    if (!right) {
        return std::nullopt;
    }
    const auto left = split->left ? indexOf(*split->left) : activeIndex();
    // A left pane that resolves to the same tab as the right pane makes the pair inert.
    if (!left || *left == *right) {
        return std::nullopt;
    }
    return PanePair{*left, *right};
}

std::optional<PanePair> TabGroup::splitPair() const {
    const auto pair = pairTabs();
    if (!pair || !tabs[static_cast<std::size_t>(pair->left)].isAwake() ||
        !tabs[static_cast<std::size_t>(pair->right)].isAwake()) {
        return std::nullopt;
    }
    return pair;
}

std::optional<int> TabGroup::rightIndex() const {
    const auto pair = splitPair();
    // Example: with panes 1 and 3 and tab 3 active, nothing is returned, because the pair is not
    // in front.
    if (!pair || pair->left != active) {
        return std::nullopt;
    }
    return pair->right;
}

bool TabGroup::splitBroken() const {
    if (!split) {
        return false;
    }
    // A stored split whose windows can no longer be found, or that names one tab twice, counts as
    // broken; sleeping panes alone do not, but a pane resting in full screen does.
    const auto pair = pairTabs();
    if (!pair) {
        return true;
    }
    const auto inFullScreen = [&](int i) {
        return tabs[static_cast<std::size_t>(i)].rest == Rest::fullScreen;
    };
    return inFullScreen(pair->left) || inFullScreen(pair->right);
}

int TabGroup::shown(int index) const {
    const auto pair = splitPair();
    // Only an awake pair redirects; a tab outside the pair, or a pair with a sleeping pane, is
    // shown as itself.
    if (pair && index == pair->right) {
        return pair->left;
    }
    return index;
}

std::optional<int> neighbor(const TabGroup& group, int index) {
    if (!group.isValidIndex(index)) {
        return std::nullopt;
    }
    const auto awake = [&](int i) { return group.tabs[static_cast<std::size_t>(i)].isAwake(); };
    // Awake tabs to the right are preferred, the nearest first; only then is the left side
    // searched.
    for (int i = index + 1; i < group.count(); ++i) {
        if (awake(i)) {
            return i;
        }
    }
    for (int i = index - 1; i >= 0; --i) {
        if (awake(i)) {
            return i;
        }
    }
    return std::nullopt;
}

TabGroup removing(const TabGroup& group, int index) {
    if (!group.isValidIndex(index)) {
        return group;
    }
    TabGroup out = group;
    out.tabs.erase(out.tabs.begin() + index);
    // The panes are resolved on the group before the erase, so their indices match `index`.
    if (const auto pair = group.pairTabs(); pair && (pair->left == index || pair->right == index)) {
        out.split.reset();
    }
    // Removing the last tab leaves `active` as it was, pointing nowhere.
    if (out.tabs.empty()) {
        return out;
    }
    if (index == group.active) {
        int next = 0;
        if (const auto n = neighbor(group, index)) {
            next = *n;
        } else {
            // With no awake tab left, the tab to the right is taken, or the one to the left at the
            // end of the strip; index − 1 cannot be negative here because a lone tab returned
            // above.
            next = index + 1 < group.count() ? index + 1 : index - 1;
        }
        // Indices past the erased tab shift down by one. Example: tabs 0 to 3, active 1 removed,
        // neighbour 2 gives active 1; neighbour 0 stays 0.
        out.active = next > index ? next - 1 : next;
    } else if (index < group.active) {
        out.active = group.active - 1;
    }
    return out;
}

TabGroup moving(const TabGroup& group, int from, int to) {
    if (from == to || !group.isValidIndex(from) || !group.isValidIndex(to)) {
        return group;
    }
    TabGroup out = group;
    std::optional<std::uint32_t> activeWindow;
    if (const auto shown = group.activeTab()) {
        activeWindow = shown->windowID;
    }
    Tab moved = std::move(out.tabs[static_cast<std::size_t>(from)]);
    out.tabs.erase(out.tabs.begin() + from);
    out.tabs.insert(out.tabs.begin() + to, std::move(moved));
    // An out-of-range `active` names no window; it is left as it was.
    if (activeWindow) {
        // The active tab is found again by window ID, so it stays active wherever it lands; with
        // duplicate IDs the first match wins.
        out.active = out.indexOf(*activeWindow).value_or(out.active);
    }
    return out;
}

TabGroup anchoredAt(const TabGroup& group, Point anchor) {
    if (anchor == group.anchor) {
        return group;
    }
    TabGroup out = group;
    // The difference between the two anchors is added to every saved frame, so each window keeps
    // its offset from the anchor.
    const double dx = anchor.x - group.anchor.x;
    const double dy = anchor.y - group.anchor.y;
    for (auto& tab : out.tabs) {
        tab.original.origin.x += dx;
        tab.original.origin.y += dy;
    }
    out.anchor = anchor;
    return out;
}

json::Json encode(const TabGroup& group) {
    json::Json j = json::Json::object();
    j["id"] = encode(group.id);
    j["tabs"] = json::encodeArray(group.tabs);
    j["active"] = group.active;
    j["anchor"] = json::encode(group.anchor);
    json::putOptional(j, "room", group.room);
    json::putOptional(j, "split", group.split);
    return j;
}

void decode(const json::Json& j, TabGroup& out) {
    TabGroup group;
    group.id = json::required<Uuid>(j, "id");
    group.tabs = json::decodeArray<Tab>(json::member(j, "tabs"));
    // Any integer is accepted; one beyond int only ever means "out of range", which the checked
    // accessors handle, so it is saturated rather than rejected.
    const auto active = json::required<std::int64_t>(j, "active");
    // Example: 5000000000 is stored as the largest int, which isValidIndex rejects like any other
    // bad index.
    group.active = static_cast<int>(
        std::clamp<std::int64_t>(active, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    group.anchor = json::required<Point>(j, "anchor");
    group.room = json::optional<Size>(j, "room");
    group.split = json::optional<Split>(j, "split");
    out = std::move(group);
}

} // namespace corvane::core
