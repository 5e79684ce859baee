/*
 * Tests the pinned run at the front of a tab group. pinnedCount measures that run, pinning moves a
 * tab to the run's edge and carries the active index along, and reorderTarget keeps a drag on its
 * own side of the run. The pins helper lists each tab's isPinned so cases can check pin states
 * next to window order.
 */
#include "core/model/Pinning.h"

#include "support/ModelSamples.h"

#include <gtest/gtest.h>

using namespace corvane::core;
using namespace corvane::core::samples;

namespace {

std::vector<bool> pins(const TabGroup& g) {
    std::vector<bool> out;
    for (const auto& t : g.tabs) {
        out.push_back(t.isPinned());
    }
    return out;
}

TEST(Pinning, PinnedCountStopsAtFirstUnpinned) {
    // Only the leading run counts: tab 4 is pinned but comes after unpinned tab 3, so the count is
    // 2.
    EXPECT_EQ(pinnedCount(group({pinned(1), pinned(2), tab(3), pinned(4)})), 2);
    EXPECT_EQ(pinnedCount(group({tab(1), pinned(2)})), 0);
    EXPECT_EQ(pinnedCount(group({})), 0);
}

TEST(Pinning, MovesToTheEdgeOfThePinnedRun) {
    struct Case {
        const char* what;
        TabGroup group;
        int index;
        bool pin;
        std::vector<std::uint32_t> windows;
        std::vector<bool> pins;
        int active;
    };
    // Pinning moves a tab to just after the last pin, and unpinning moves it to just before the
    // first unpinned tab. The active index follows the tab it named: active window 3 goes from
    // index 2 to 3, and unpinned window 1 from 0 to 2.
    const Case cases[] = {
        {"pin B of [P, P, A, B]",
         group({pinned(1), pinned(2), tab(3), tab(4)}, 2),
         3,
         true,
         {1, 2, 4, 3},
         {true, true, true, false},
         3},
        {"unpin P0 of [P0, P1, P2, A]",
         group({pinned(1), pinned(2), pinned(3), tab(4)}, 0),
         0,
         false,
         {2, 3, 1, 4},
         {true, true, false, false},
         2},
        {"pin the first of no pins", group({tab(1), tab(2)}, 1), 0, true, {1, 2}, {true, false}, 1},
    };
    for (const auto& c : cases) {
        const TabGroup out = pinning(c.group, c.index, c.pin);
        EXPECT_EQ(windows(out), c.windows) << c.what;
        EXPECT_EQ(pins(out), c.pins) << c.what;
        EXPECT_EQ(out.active, c.active) << c.what;
    }
}

TEST(Pinning, UnchangedRequests) {
    const TabGroup g = group({pinned(1), tab(2), tab(3)}, 1);
    // Pinning a pinned tab, unpinning an unpinned one, or giving an index outside the group
    // returns the group unchanged.
    EXPECT_EQ(pinning(g, 0, true), g);
    EXPECT_EQ(pinning(g, 2, false), g);
    EXPECT_EQ(pinning(g, -1, true), g);
    EXPECT_EQ(pinning(g, 3, true), g);
}

TEST(Pinning, KeepsNameAndColourAndNeverStoresFalse) {
    TabGroup g = group({pinned(1), tab(2)});
    g.tabs[0].mark = TabMark{"Docs", TabColor::orange, true};
    // Unpinning clears only the pin flag and stores nullopt rather than false. A plain pinned tab
    // therefore ends with no mark at all.
    const TabGroup unpinned = pinning(g, 0, false);
    EXPECT_EQ(unpinned.tabs[0].mark, (TabMark{"Docs", TabColor::orange, std::nullopt}));
    EXPECT_EQ(pinning(group({pinned(1), tab(2)}), 0, false).tabs[0].mark, std::nullopt);
}

TEST(Pinning, ActiveOutOfRangeStaysUntouched) {
    // Pinned tab 3 moves to the front, giving 3, 1, 2. The out-of-range active index 9 is left as
    // 9.
    const TabGroup out = pinning(group({tab(1), tab(2), tab(3)}, 9), 2, true);
    EXPECT_EQ(windows(out), (std::vector<std::uint32_t>{3, 1, 2}));
    EXPECT_EQ(out.active, 9);
}

TEST(ReorderTarget, StaysOnItsSideOfThePinnedRun) {
    const TabGroup g = group({pinned(1), pinned(2), tab(3), tab(4), tab(5)});
    struct Case {
        int from, to;
        std::optional<int> expected;
    };
    // A target past either end is clamped to the moved tab's side: pinned indexes stay within 0..1
    // and unpinned ones within 2..4. A source index outside the group gives nullopt.
    const Case cases[] = {
        {0, 5, 1}, {1, -3, 0}, {3, 0, 2}, {3, 10, 4}, {2, 3, 3}, {-1, 0, std::nullopt}, {5, 0, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(reorderTarget(g, c.from, c.to), c.expected) << c.from << "->" << c.to;
    }
    EXPECT_EQ(reorderTarget(group({}), 0, 0), std::nullopt);
}

} // namespace
