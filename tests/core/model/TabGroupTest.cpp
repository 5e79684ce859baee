/*
 * Tests TabGroup operations: finding an awake neighbour, removing and moving tabs while keeping
 * the active index and split consistent, finding the split panes, the checked accessors and the
 * JSON form. In these cases abc(n) holds windows 1, 2 and 3 with active index n. Many cases load
 * an active index outside the tab list, since decoding accepts one. They check that each helper
 * then answers nullopt, clamps, or leaves the index as it was, instead of reading out of range.
 */
#include "core/model/TabGroup.h"

#include "support/ModelSamples.h"

#include <gtest/gtest.h>

#include <climits>

using namespace corvane;
using namespace corvane::core;
using namespace corvane::core::samples;
using json::Json;

namespace {

// R marks a tab as resting, which neighbour search passes over.
constexpr auto R = Rest::minimized;

TEST(TabGroupNeighbor, PrefersNextAwakeThenPreviousAwake) {
    struct Case {
        std::vector<std::optional<Rest>> rests;
        int index;
        std::optional<int> expected;
    };
    // The search tries the next tab with no rest, then the previous one. With the middle tab
    // minimized, index 0 gets 2; with both later tabs minimized, index 2 gets 0. A lone tab, all
    // others resting, or an index out of range gives nullopt.
    const Case cases[] = {
        {{{}, {}, {}}, 0, 1},         {{{}, {}, {}}, 2, 1},          {{{}, R, {}}, 0, 2},
        {{{}, R, R}, 2, 0},           {{R, {}, R}, 1, std::nullopt}, {{{}}, 0, std::nullopt},
        {{{}, {}}, -1, std::nullopt}, {{{}, {}}, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<Tab> tabs;
        for (std::size_t i = 0; i < c.rests.size(); ++i) {
            tabs.push_back(tab(static_cast<std::uint32_t>(i + 1), {800, 600}, c.rests[i]));
        }
        EXPECT_EQ(neighbor(group(tabs), c.index), c.expected) << "index " << c.index;
    }
}

TEST(TabGroupRemoving, RepairsActive) {
    struct Case {
        const char* what;
        TabGroup group;
        int index;
        std::vector<std::uint32_t> windows;
        int active;
    };
    // The active index follows its window when another tab goes. When the active tab goes, it
    // moves to the next awake tab, or to the previous one if none is awake. Removing index 1 of
    // windows 1, 2, 3, 4 with window 3 minimized picks window 4, now at index 2. Removing the last
    // tab leaves active at 0.
    const Case cases[] = {
        {"active last goes: B", abc(2), 2, {1, 2}, 1},
        {"active first goes: B", abc(0), 0, {2, 3}, 0},
        {"others rest, first goes", group({tab(1), tab(2, {}, R), tab(3, {}, R)}, 0), 0, {2, 3}, 0},
        {"others rest, last goes", group({tab(1, {}, R), tab(2, {}, R), tab(3)}, 2), 2, {1, 2}, 1},
        {"before active", abc(2), 0, {2, 3}, 1},
        {"after active", abc(0), 2, {1, 2}, 0},
        {"middle active, next awake", abc(1), 1, {1, 3}, 1},
        {"skips resting to the right", group({tab(1), tab(2), tab(3, {}, R), tab(4)}, 1), 1, {1, 3, 4}, 2},
        {"last remaining", group({tab(1)}, 0), 0, {}, 0},
    };
    for (const auto& c : cases) {
        const TabGroup out = removing(c.group, c.index);
        EXPECT_EQ(windows(out), c.windows) << c.what;
        EXPECT_EQ(out.active, c.active) << c.what;
    }
}

TEST(TabGroupRemoving, ClearsSplitOnlyForAPane) {
    // A split with no left makes the active tab the left pane, so removing index 0 or window 2 at
    // index 1 clears the split.
    TabGroup g = group({tab(1), tab(2), tab(3)}, 0);
    g.split = Split(std::nullopt, 2, {1000, 700});
    EXPECT_FALSE(removing(g, 0).split) << "left pane (active)";
    EXPECT_FALSE(removing(g, 1).split) << "right pane";
    EXPECT_EQ(removing(g, 2).split, g.split) << "third tab";

    g.split = Split(3, 2, {1000, 700});
    // Once left names window 3, index 0 is no pane and the split survives, while removing window 3
    // clears it.
    EXPECT_EQ(removing(g, 0).split, g.split) << "active is no pane when left is named";
    EXPECT_FALSE(removing(g, 2).split);
}

TEST(TabGroupRemoving, OutOfRangeIsHarmless) {
    const TabGroup g = abc(1);
    EXPECT_EQ(removing(g, -1), g);
    EXPECT_EQ(removing(g, 3), g);

    // A loaded group may carry an active index out of range; removal must neither crash nor invent one.
    for (int active : {-1, 3, INT_MAX, INT_MIN}) {
        const TabGroup out = removing(abc(active), 1);
        EXPECT_EQ(windows(out), (std::vector<std::uint32_t>{1, 3})) << active;
        // An active index that starts out of range stays out of range.
        EXPECT_EQ(out.activeIndex(), std::nullopt) << active;
    }
}

TEST(TabGroupMoving, KeepsActiveOnItsWindow) {
    struct Case {
        int active, from, to;
        std::vector<std::uint32_t> windows;
        int expectedActive;
    };
    // The active index stays on its window: with active 1 (window 2), moving index 0 to 2 gives
    // windows 2, 3, 1 with active 0. A from or to outside 0 to 2 leaves the order unchanged, so to
    // 3 is not treated as the end.
    const Case cases[] = {
        {0, 0, 2, {2, 3, 1}, 2},
        {1, 0, 2, {2, 3, 1}, 0},
        {1, 2, 0, {3, 1, 2}, 2},
        {0, 1, 2, {1, 3, 2}, 0},
        {2, 2, 2, {1, 2, 3}, 2},
        {0, 0, 3, {1, 2, 3}, 0},
        {0, -1, 1, {1, 2, 3}, 0},
        {0, 3, 0, {1, 2, 3}, 0},
        // An active index out of range names no window and stays as it was.
        {7, 0, 2, {2, 3, 1}, 7},
        {-2, 2, 0, {3, 1, 2}, -2},
    };
    for (const auto& c : cases) {
        const TabGroup out = moving(abc(c.active), c.from, c.to);
        EXPECT_EQ(windows(out), c.windows) << c.from << "->" << c.to;
        EXPECT_EQ(out.active, c.expectedActive) << c.from << "->" << c.to;
    }
    EXPECT_EQ(moving(abc(1), 1, 1), abc(1));
}

TEST(TabGroupPairTabs, FindsThePanes) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> left;
        std::uint32_t right;
        int active;
        std::optional<PanePair> expected;
    };
    // pairTabs gives the left and right pane indices, with the active tab as left when no left is
    // named. It gives nullopt when right is the active tab, when the active index is out of range,
    // when a window is missing, or when left equals right.
    const Case cases[] = {
        {"left absent, right another tab", std::nullopt, 3, 0, PanePair{0, 2}},
        {"left absent, right is active", std::nullopt, 1, 0, std::nullopt},
        {"left named", 2, 3, 0, PanePair{1, 2}},
        {"right missing", std::nullopt, 9, 0, std::nullopt},
        {"left missing", 9, 2, 0, std::nullopt},
        {"left equals right", 2, 2, 0, std::nullopt},
        {"left absent, active out of range", std::nullopt, 2, 5, std::nullopt},
        {"left absent, active negative", std::nullopt, 2, -1, std::nullopt},
    };
    for (const auto& c : cases) {
        TabGroup g = abc(c.active);
        g.split = Split(c.left, c.right, {1000, 700});
        EXPECT_EQ(g.pairTabs(), c.expected) << c.what;
    }
    // A group without a split has no panes.
    EXPECT_EQ(abc().pairTabs(), std::nullopt);
}

TEST(TabGroupSplit, LiveBrokenAndShown) {
    struct Case {
        const char* what;
        std::optional<Rest> leftRest, rightRest;
        int active;
        bool pair, live, broken;
    };
    // splitPair needs both panes awake, and rightIndex also needs the active tab to be a pane.
    // splitBroken is true when a pane is in full screen, while a minimized or hidden pane only
    // drops the pair.
    const Case cases[] = {
        {"both awake, left active", {}, {}, 0, true, true, false},
        {"both awake, third tab active", {}, {}, 2, true, false, false},
        {"right minimised", {}, Rest::minimized, 0, false, false, false},
        {"left hidden", Rest::hidden, {}, 0, false, false, false},
        {"right in full screen", {}, Rest::fullScreen, 0, false, false, true},
        {"left in full screen", Rest::fullScreen, {}, 0, false, false, true},
    };
    for (const auto& c : cases) {
        TabGroup g = group({tab(1, {}, c.leftRest), tab(2, {}, c.rightRest), tab(3)}, c.active);
        g.split = Split(1, 2, {1000, 700});
        EXPECT_EQ(g.splitPair().has_value(), c.pair) << c.what;
        EXPECT_EQ(g.rightIndex().has_value(), c.live) << c.what;
        EXPECT_EQ(g.splitBroken(), c.broken) << c.what;
        // shown maps the right pane's index to the left pane's while the pair holds, and passes
        // other indices through.
        EXPECT_EQ(g.shown(1), c.pair ? 0 : 1) << c.what;
        EXPECT_EQ(g.shown(2), 2) << c.what;
    }

    TabGroup inert = abc();
    EXPECT_FALSE(inert.splitBroken()) << "no split";
    inert.split = Split(std::nullopt, 9, {1000, 700});
    // A right window absent from the group counts as broken; shown still passes indices through,
    // even −4.
    EXPECT_TRUE(inert.splitBroken()) << "right window not in the group";
    EXPECT_EQ(inert.shown(1), 1);
    EXPECT_EQ(inert.shown(-4), -4);
}

TEST(TabGroupAccess, CheckedHelpers) {
    for (int active : {-1, 3, INT_MIN, INT_MAX}) {
        const TabGroup g = abc(active);
        EXPECT_EQ(g.activeIndex(), std::nullopt);
        EXPECT_EQ(g.activeTab(), std::nullopt);
        // clampedActive pulls an out-of-range index to 0 or to the last index 2, while activeIndex
        // and activeTab refuse it.
        EXPECT_EQ(g.clampedActive(), active < 0 ? 0 : 2);
    }
    EXPECT_EQ(abc(1).activeTab()->windowID, 2u);
    EXPECT_EQ(group({}, 0).clampedActive(), std::nullopt);
    // tab takes an index and indexOf takes a window ID, so index 3 is out of range while window 3
    // sits at index 2.
    EXPECT_EQ(abc().tab(3), std::nullopt);
    EXPECT_EQ(abc().indexOf(3), 2);
    EXPECT_EQ(abc().indexOf(4), std::nullopt);
}

TEST(TabGroupJson, WritesFourKeysWithoutRoomAndSplit) {
    const Json j = encode(abc(1));
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) {
        keys.push_back(key);
    }
    // Unset room and split are left out, and the keys keep this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "tabs", "active", "anchor"}));
    EXPECT_EQ(j["id"], "0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9");
    EXPECT_EQ(j["anchor"].dump(), "[10.0,20.0]");
}

TEST(TabGroupJson, RoundTripsEveryField) {
    TabGroup g = group({tab(1, {500, 400}, Rest::hidden, Size{300, 200}), pinned(2)}, 1, {-5.5, 7});
    g.room = Size{1400, 900};
    g.split = Split(1, 2, {1000, 700}, 0.4, true);
    const Json j = encode(g);
    // room must come directly before split, and split must begin with its right key.
    EXPECT_EQ(j.dump().find("\"room\":[1400.0,900.0],\"split\":{\"right\":2"), j.dump().find("\"room\""));
    EXPECT_EQ(json::decodeAs<TabGroup>(json::parse(j.dump())), g);
}

TEST(TabGroupJson, Failures) {
    const std::string good = encode(abc()).dump();
    EXPECT_NO_THROW(json::decodeAs<TabGroup>(json::parse(good)));
    const auto without = [&](const char* key) {
        Json j = json::parse(good);
        j.erase(key);
        return j;
    };
    const auto with = [&](const char* key, Json value) {
        Json j = json::parse(good);
        j[key] = std::move(value);
        return j;
    };
    // Each required key missing, a non-UUID id, a fractional or string active, a wrong shape for
    // tabs, anchor, room or split, and a non-object document must throw DecodeError.
    const Json bad[] = {
        without("id"),
        without("tabs"),
        without("active"),
        without("anchor"),
        with("id", "not-a-uuid"),
        with("active", 1.5),
        with("active", "0"),
        with("tabs", Json::object()),
        with("anchor", Json::object({{"x", 1}})),
        with("room", "big"),
        with("split", Json::object({{"size", {1, 2}}})),
        Json::array(),
    };
    for (const auto& j : bad) {
        EXPECT_THROW(json::decodeAs<TabGroup>(j), json::DecodeError) << j.dump();
    }
    // Null optional keys, unknown keys and an out-of-range active index all decode.
    Json loose = with("room", nullptr);
    loose["split"] = nullptr;
    loose["extra"] = 5;
    loose["active"] = 99;
    const TabGroup g = json::decodeAs<TabGroup>(loose);
    EXPECT_FALSE(g.room);
    EXPECT_FALSE(g.split);
    // The loaded index 99 is kept as it is, but activeTab refuses it.
    EXPECT_EQ(g.active, 99);
    EXPECT_EQ(g.activeTab(), std::nullopt);
}

} // namespace
