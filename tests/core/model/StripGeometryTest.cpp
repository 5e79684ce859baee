/*
 * Tests tab strip geometry. TabStripLayout takes a tab count, a strip width and a pinned count and
 * places the plus button, the pinned tabs, the arrows and the regular tabs. It then answers
 * scroll, clamp and slot queries from those fields. Free functions cover where a tracked slot
 * lands after a move, how a list is reordered, when a press becomes a drag, and when a drag
 * switches between reordering and detaching. Negative, NaN and infinite inputs are used throughout
 * to check that each answer stays in range.
 */
#include "core/model/StripGeometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace corvane::core;

namespace {

// NaN and infinity test how widths, offsets and distances are guarded.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

// These defaults feed the expected numbers below: with edge 4 and plusWidth 32, a 600-wide strip
// puts the plus button at 600 − 32 − 4 = 564.
TEST(StripGeometry, MetricsDefaults) {
    const TabStripMetrics m;
    EXPECT_EQ(m.minTabWidth, 100);
    EXPECT_EQ(m.maxTabWidth, 220);
    EXPECT_EQ(m.arrowWidth, 24);
    EXPECT_EQ(m.plusWidth, 32);
    EXPECT_EQ(m.edge, 4);
    EXPECT_EQ(m.dragSlop, 4);
    EXPECT_EQ(m.detachDistance, 24);
    EXPECT_EQ(m.pinnedWidth, 40);
}

TEST(StripGeometry, Layouts) {
    struct Case {
        const char* name;
        int count;
        double width;
        int pinned;
        // Expected values.
        double plusWidth, plusX, pinnedX, pinnedTabWidth, tabsX, tabWidth, tabsWidth, arrowWidth;
        bool overflow;
        double buttonsX, maxScroll;
    };
    // With three tabs, the regular tabs run from the edge at 4 to the plus button at 564, so each
    // gets 560 / 3. Two tabs would get 280 each, so they are capped at maxTabWidth 220 and the
    // buttons follow at 4 + 440 = 444. With width 100 and three pinned tabs, the pinned tabs fill
    // 4 to 64 and get 20 each.
    const Case cases[] = {
        {"three tabs share the width", 3, 600, 0, 32, 564, 4, 0, 4, 560.0 / 3, 560, 0, false, 564, 0},
        {"two tabs are capped", 2, 600, 0, 32, 564, 4, 0, 4, 220, 440, 0, false, 444, 0},
        {"six tabs and two pinned overflow", 6, 600, 2, 32, 564, 4, 40, 108, 100, 432, 24, true, 564, 168},
        {"no regular tabs", 0, 600, 1, 32, 564, 4, 40, 44, 0, 0, 0, false, 44, 0},
        {"negative counts count as none", -3, 600, -2, 32, 564, 4, 0, 4, 0, 0, 0, false, 4, 0},
        {"width 20, pinned and regular", 2, 20, 3, 20, 0, 0, 0, 0, 100, 0, 0, true, 0, 200},
        {"width 20, no tabs", 0, 20, 0, 20, 0, 0, 0, 0, 0, 0, 0, false, 0, 0},
        {"pinned tabs shrink together", 1, 100, 3, 32, 64, 4, 20, 64, 100, 0, 0, true, 64, 100},
        {"negative width", 2, -50, 0, 0, 0, 0, 0, 0, 100, 0, 0, true, 0, 200},
        {"NaN width lays out an empty strip", 2, nan, 1, 0, 0, 0, 0, 0, 100, 0, 0, true, 0, 200},
        {"infinite width lays out an empty strip", 2, inf, 1, 0, 0, 0, 0, 0, 100, 0, 0, true, 0, 200},
    };
    // Narrow widths hand the whole strip to the plus button. A negative, NaN or infinite width
    // collapses everything to 0, yet tabWidth stays at minTabWidth 100, so two tabs overflow with
    // maxScroll 200.
    for (const auto& c : cases) {
        const TabStripLayout l(c.count, c.width, c.pinned);
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(l.plusWidth, c.plusWidth);
        EXPECT_DOUBLE_EQ(l.plusX, c.plusX);
        EXPECT_DOUBLE_EQ(l.pinnedX, c.pinnedX);
        EXPECT_DOUBLE_EQ(l.pinnedTabWidth, c.pinnedTabWidth);
        EXPECT_DOUBLE_EQ(l.tabsX, c.tabsX);
        EXPECT_DOUBLE_EQ(l.tabWidth, c.tabWidth);
        EXPECT_DOUBLE_EQ(l.tabsWidth, c.tabsWidth);
        EXPECT_DOUBLE_EQ(l.arrowWidth, c.arrowWidth);
        EXPECT_EQ(l.overflow, c.overflow);
        EXPECT_DOUBLE_EQ(l.buttonsX(), c.buttonsX);
        EXPECT_DOUBLE_EQ(l.maxScroll(), c.maxScroll);
        // A negative count is stored as 0.
        EXPECT_EQ(l.count, std::max(c.count, 0));
    }
}

// Six tabs and two pinned: the pinned tabs take 2 × 40 from x 4, and an arrow of 24 follows, so
// tabsX is 108. The view is 564 − 108 − 24 = 432 wide, and six 100-wide tabs leave a maxScroll of
// 600 − 432 = 168.
TEST(StripGeometry, ScrollingStaysInRange) {
    const TabStripLayout l(6, 600, 2); // tabWidth 100, tabsWidth 432, maxScroll 168
    struct Case {
        double scroll;
        int revealing;
        double expected;
    };
    // An offset that already shows the tab is returned unchanged. Otherwise the tab is brought
    // into the 432-wide view at the nearer edge, and indices outside the tabs go to the nearest
    // end.
    const Case cases[] = {
        {0, 5, 168},    // tab 5 ends at 600
        {300, 1, 100},  // begins left of the view
        {50, 2, 50},    // already in view
        {0, 0, 0},      // first tab
        {0, 99, 168},   // beyond the last tab: the far end
        {100, -3, 0},   // before the first tab: the near end
        {nan, 2, 0},    // a NaN offset starts over
        {inf, 2, 168},  // tab 2 begins left of an infinite offset
        {-inf, 5, 168}, // tab 5 ends right of it
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(l.scroll(c.scroll, c.revealing), c.expected)
            << "scroll " << c.scroll << " revealing " << c.revealing;
    }
    // clamp bounds an offset to the range 0 to maxScroll, and NaN counts as 0.
    EXPECT_EQ(l.clamp(-5), 0);
    EXPECT_EQ(l.clamp(500), 168);
    EXPECT_EQ(l.clamp(80), 80);
    EXPECT_EQ(l.clamp(nan), 0);
    EXPECT_EQ(l.clamp(inf), 168);
    EXPECT_EQ(l.clamp(-inf), 0);
}

TEST(StripGeometry, SlotUnderContentX) {
    const TabStripLayout l(6, 600, 2);
    struct Case {
        double x;
        int expected;
    };
    // Slots follow the 100-wide tabs, so 99.9 is slot 0 and 100 is slot 1. Every x is held to
    // slots 0 to 5, and NaN and −∞ land on 0.
    const Case cases[] = {{-20, 0},   {0, 0},   {99.9, 0}, {100, 1}, {599, 5},   {600, 5},
                          {1e300, 5}, {inf, 5}, {-inf, 0}, {nan, 0}, {-1e300, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(l.slot(c.x), c.expected) << "x " << c.x;
    }
    // With no tabs the slot is 0, not −1.
    EXPECT_EQ(TabStripLayout(0, 600, 0).slot(50), 0);
    EXPECT_EQ(TabStripLayout(3, 0, 0).slot(250), 2); // overflowing at width 0 keeps tabWidth 100
}

TEST(StripGeometry, TabSlotAfterAMove) {
    struct Case {
        int tracked, from;
        std::optional<int> to;
        int expected;
    };
    // tabSlot gives the new slot of the tab at tracked after the tab at from moves to to, or is
    // removed when to is empty. A tab leaving from before it shifts it left (0 to 4 gives 1). One
    // arriving before it shifts it right (4 to 0 gives 3). The tracked tab itself follows its own
    // move.
    const Case cases[] = {
        {2, 0, 4, 1},
        {2, 4, 0, 3},
        {2, 2, 0, 0},
        {2, 0, std::nullopt, 1},
        {2, 2, std::nullopt, 2},
        {2, 3, std::nullopt, 2},
        {2, 3, 4, 2},
        {2, 0, 1, 2},
        {2, 4, 2, 3},
        {2, 0, 2, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tabSlot(c.tracked, c.from, c.to), c.expected)
            << c.tracked << " from " << c.from << " to " << (c.to ? std::to_string(*c.to) : "none");
    }
}

TEST(StripGeometry, Reordered) {
    // The element at from is taken out and put back at to: moving 0 to 2 removes 'a' from abcd and
    // inserts it at index 2 of bcd, giving bcad.
    const std::vector<char> list{'a', 'b', 'c', 'd'};
    EXPECT_EQ(reordered(list, 0, 2), (std::vector<char>{'b', 'c', 'a', 'd'}));
    EXPECT_EQ(reordered(list, 3, 0), (std::vector<char>{'d', 'a', 'b', 'c'}));
    EXPECT_EQ(reordered(list, 1, 1), list);
    // Out of range: nothing moves from outside the list, and a move past the end goes to the end.
    EXPECT_EQ(reordered(list, 4, 0), list);
    EXPECT_EQ(reordered(list, -1, 0), list);
    // A target past the end goes to the end, and one before the start goes to the front.
    EXPECT_EQ(reordered(list, 0, 9), (std::vector<char>{'b', 'c', 'd', 'a'}));
    EXPECT_EQ(reordered(list, 2, -4), (std::vector<char>{'c', 'a', 'b', 'd'}));
    EXPECT_TRUE(reordered(std::vector<char>{}, 0, 0).empty());
}

TEST(StripGeometry, DragTests) {
    // These cases fit a straight-line distance compared strictly with dragSlop 4. The move (3, 2),
    // about 3.61, stays a press, while (3, 3), about 4.24, starts a drag.
    EXPECT_FALSE(startsTabDrag(3, 2));
    EXPECT_TRUE(startsTabDrag(3, 3));
    EXPECT_FALSE(startsTabDrag(4, 0)); // exactly the slop stays a press
    EXPECT_TRUE(startsTabDrag(-5, 0));
    EXPECT_FALSE(startsTabDrag(nan, 0));

    struct Case {
        TabDragMode mode;
        double below;
        TabDragMode expected;
    };
    const auto reorder = TabDragMode::reorder;
    const auto detach = TabDragMode::detach;
    // Reorder turns into detach only when the distance below is more than detachDistance 24.
    // Detach turns back into reorder only at 0 or less, so from 1 to 24 the current mode holds.
    // NaN always gives reorder.
    const Case cases[] = {
        {reorder, 24, reorder}, {reorder, 25, detach}, {reorder, -100, reorder}, {detach, 1, detach},
        {detach, 0, reorder},   {detach, -3, reorder}, {reorder, nan, reorder},  {detach, nan, reorder},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextTabDragMode(c.mode, c.below), c.expected) << c.below;
    }
}
