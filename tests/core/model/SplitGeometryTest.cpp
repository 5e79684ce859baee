/*
 * Tests a group split into two panes. The shown tab is one pane, and the window named by
 * split->right sits beside it or, with rows, below it; the two share the split size by ratio.
 * splitSizes yields pane sizes only while the split is live, layoutFrames places every tab from
 * the anchor, splitSettled folds seen pane frames back into the anchor, split size and ratio, and
 * paneBehind finds a pane with another window in front of it.
 */
#include "core/model/SplitGeometry.h"

#include "support/ModelSamples.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;
using namespace corvane::core::samples;

namespace {

// Windows 1, 2, 3; window 1 active and the left pane, window 2 the right pane.
TabGroup splitGroup(Size size, std::optional<double> ratio = {}, std::optional<bool> rows = {},
                    std::vector<Tab> tabs = {tab(1), tab(2), tab(3)}) {
    TabGroup g = group(std::move(tabs), 0, {100, 50});
    // Window 2 is the right pane and left is unset. As the Panes cases show, no ratio gives halves
    // and no rows places the panes side by side.
    g.split = Split(std::nullopt, 2, size, ratio, rows);
    return g;
}

TEST(SplitSizes, Panes) {
    struct Case {
        const char* what;
        TabGroup group;
        std::optional<PaneSizes> expected;
    };
    TabGroup narrowRoom = splitGroup({1000, 700});
    narrowRoom.room = Size{550, 900};
    TabGroup lowRoom = splitGroup({1000, 700});
    lowRoom.room = Size{1400, 600};
    // Stacked, the room's height is along the axis and its width across.
    TabGroup stackedLowRoom = splitGroup({800, 900}, {}, true);
    stackedLowRoom.room = Size{2000, 280};
    TabGroup stackedNarrowRoom = splitGroup({800, 900}, {}, true);
    stackedNarrowRoom.room = Size{700, 860};
    // 0.3333 of 1001 rounds the left pane to 334, and the right pane takes the remaining 667. Each
    // pane is at least 300 along the axis (150 stacked), so 500 grows to 600; a room below two
    // minimum panes gives nullopt, otherwise the room caps the frame. An awake hidden tab's
    // 700x800 minimum widens the left pane and leaves the right pane 300. The right pane's own 400
    // minimum pulls ratio 0.8 from 800 down to 600.
    const Case cases[] = {
        {"halves", splitGroup({1000, 700}), PaneSizes{{500, 700}, {500, 700}}},
        {"ratio rounded", splitGroup({1001, 700}, 0.3333), PaneSizes{{334, 700}, {667, 700}}},
        {"stacked", splitGroup({800, 900}, 0.5, true), PaneSizes{{800, 450}, {800, 450}}},
        {"grown to two minimum panes", splitGroup({500, 400}), PaneSizes{{300, 400}, {300, 400}}},
        {"stacked minimum is 150", splitGroup({800, 200}, {}, true), PaneSizes{{800, 150}, {800, 150}}},
        {"room too narrow", narrowRoom, std::nullopt},
        {"room caps across", lowRoom, PaneSizes{{500, 600}, {500, 600}}},
        {"stacked, room too low", stackedLowRoom, std::nullopt},
        {"stacked, room caps both", stackedNarrowRoom, PaneSizes{{700, 430}, {700, 430}}},
        {"hidden tab's minimum",
         splitGroup({1000, 700}, {}, {}, {tab(1), tab(2), tab(3, {}, {}, Size{700, 800})}),
         PaneSizes{{700, 800}, {300, 800}}},
        {"resting tab's minimum ignored",
         splitGroup({1000, 700}, {}, {}, {tab(1), tab(2), tab(3, {}, Rest::hidden, Size{700, 800})}),
         PaneSizes{{500, 700}, {500, 700}}},
        {"right pane's minimum",
         splitGroup({1000, 700}, 0.8, {}, {tab(1), tab(2, {}, {}, Size{400, 750}), tab(3)}),
         PaneSizes{{600, 750}, {400, 750}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitSizes(c.group), c.expected) << c.what;
    }
}

TEST(SplitSizes, OnlyALiveSplitHasPanes) {
    struct Case {
        const char* what;
        TabGroup group;
        bool broken;
    };
    TabGroup rightMissing = splitGroup({1000, 700});
    rightMissing.split->right = 9;
    TabGroup sameTab = splitGroup({1000, 700});
    sameTab.split->left = 2;
    TabGroup rightIsActive = splitGroup({1000, 700});
    rightIsActive.active = 1;
    TabGroup otherActive = splitGroup({1000, 700});
    otherActive.split->left = 1;
    otherActive.active = 2;
    TabGroup activeOutOfRange = splitGroup({1000, 700});
    activeOutOfRange.active = 3;
    // A split is live only while its right pane is in the group, differs from left, is not shown,
    // and is awake and not in full screen, and the active index is in range. Showing a third tab
    // or minimising the right pane does not mark the split broken, so waking the pane restores it.
    const Case cases[] = {
        {"right not in the group", rightMissing, true},
        {"left names the right pane", sameTab, true},
        {"right is the active tab", rightIsActive, true},
        {"third tab shown", otherActive, false},
        {"right pane minimised",
         splitGroup({1000, 700}, {}, {}, {tab(1), tab(2, {}, Rest::minimized), tab(3)}), false},
        {"right pane in full screen",
         splitGroup({1000, 700}, {}, {}, {tab(1), tab(2, {}, Rest::fullScreen), tab(3)}), true},
        {"active out of range", activeOutOfRange, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitSizes(c.group), std::nullopt) << c.what;
        EXPECT_EQ(rightPane(c.group), std::nullopt) << c.what;
        EXPECT_EQ(c.group.splitBroken(), c.broken) << c.what;
        const auto frames = layoutFrames(c.group, HiddenMode::park);
        ASSERT_EQ(frames.size(), c.group.tabs.size()) << c.what;
        for (const auto& f : frames) {
            EXPECT_EQ(f.origin, c.group.anchor) << c.what << ": laid out as a plain group";
        }
    }
    // The pane wakes: the split is live again.
    TabGroup woken = splitGroup({1000, 700}, {}, {}, {tab(1), tab(2, {}, Rest::minimized), tab(3)});
    woken.tabs[1].rest.reset();
    EXPECT_EQ(rightPane(woken), 1);
}

TEST(LayoutFrames, RightPaneTouchesTheLeftPane) {
    const auto frames = layoutFrames(splitGroup({1000, 700}, 0.6), HiddenMode::park);
    // Ratio 0.6 of 1000 gives a 600-wide left pane at x 100, and the right pane starts at 100+600
    // = 700. Stacked, the lower pane starts at 50+450 = 500.
    EXPECT_EQ(frames, (std::vector<Rect>{{100, 50, 600, 700}, {700, 50, 400, 700}, {100, 50, 600, 600}}));

    const auto stacked = layoutFrames(splitGroup({800, 900}, 0.5, true), HiddenMode::park);
    EXPECT_EQ(stacked[1], (Rect{100, 500, 800, 450}));
    EXPECT_EQ(stacked[0], (Rect{100, 50, 800, 450}));

    EXPECT_EQ(layoutFrames(group({}), HiddenMode::fit), std::vector<Rect>{});
}

TEST(SplitSettled, FollowsAndReshapes) {
    // Expected frames: left (100, 50, 500, 700), right (600, 50, 500, 700).
    struct Case {
        const char* what;
        TabGroup group;
        Rect left;
        std::optional<Rect> right;
        bool adopt;
        Point anchor;
        std::optional<Size> splitSize;
        std::optional<double> ratio;
    };
    const TabGroup g = splitGroup({1000, 700});
    // Moving a pane moves the anchor: the right pane at (650, 80) instead of (600, 50) shifts it
    // by (50, 30). An adopted resize keeps the split's far edge: dragging the left edge to 50
    // keeps it at 1100, so the size is 1050 and the ratio 650/1050. Narrowing the right pane to
    // 450 gives 950 and 500/950. A right frame leaving the left pane no width, a one-point-tall
    // left frame, or an unadopted resize changes only the anchor.
    const Case cases[] = {
        {"nothing moved", g, {100, 50, 500, 700}, Rect{600, 50, 500, 700}, true, {100, 50}, {}, {}},
        {"left moved", g, {110, 50, 500, 700}, {}, true, {110, 50}, {}, {}},
        {"left widened", g, {100, 50, 600, 700}, {}, true, {100, 50}, Size{1000, 700}, 0.6},
        {"left edge dragged", g, {50, 50, 650, 700}, {}, true, {50, 50}, Size{1050, 700}, 650.0 / 1050},
        {"left resized, not adopted", g, {50, 50, 650, 700}, {}, false, {50, 50}, {}, {}},
        {"right moved", g, {100, 50, 500, 700}, Rect{650, 80, 500, 700}, true, {150, 80}, {}, {}},
        {"right resized",
         g,
         {100, 50, 500, 700},
         Rect{600, 50, 450, 700},
         true,
         {100, 50},
         Size{950, 700},
         500.0 / 950},
        {"right resized, not adopted",
         g,
         {100, 50, 500, 700},
         Rect{620, 60, 450, 700},
         false,
         {120, 60},
         {},
         {}},
        {"left along of zero", g, {100, 50, 500, 700}, Rect{100, 50, 400, 700}, true, {100, 50}, {}, {}},
        {"across of one point", g, {90, 50, 600, 1}, {}, true, {90, 50}, {}, {}},
        {"stacked, upper pane taller",
         splitGroup({800, 900}, {}, true),
         {100, 50, 800, 500},
         {},
         true,
         {100, 50},
         Size{800, 900},
         500.0 / 900},
        {"not live: follows the left frame",
         splitGroup({1000, 700}, {}, {}, {tab(1), tab(2, {}, Rest::hidden)}),
         {130, 40, 900, 900},
         Rect{0, 0, 10, 10},
         true,
         {130, 40},
         {},
         {}},
    };
    for (const auto& c : cases) {
        const TabGroup out = splitSettled(c.group, c.left, c.right, c.adopt);
        EXPECT_EQ(out.anchor, c.anchor) << c.what;
        const double dx = c.anchor.x - c.group.anchor.x;
        const double dy = c.anchor.y - c.group.anchor.y;
        // Whatever the case, every tab's original shifts by the anchor's move and no tab size
        // changes.
        for (std::size_t i = 0; i < out.tabs.size(); ++i) {
            EXPECT_EQ(out.tabs[i].original,
                      (Rect{c.group.tabs[i].original.x() + dx, c.group.tabs[i].original.y() + dy,
                            c.group.tabs[i].original.width(), c.group.tabs[i].original.height()}))
                << c.what;
            EXPECT_EQ(out.tabs[i].size, c.group.tabs[i].size) << c.what << ": tab sizes stay";
        }
        if (c.splitSize) {
            EXPECT_EQ(out.split->size, *c.splitSize) << c.what;
            EXPECT_DOUBLE_EQ(*out.split->ratio, *c.ratio) << c.what;
            EXPECT_EQ(out.split->right, c.group.split->right) << c.what;
            EXPECT_EQ(out.split->rows, c.group.split->rows) << c.what;
        } else {
            EXPECT_EQ(out.split, c.group.split) << c.what;
        }
    }
}

TEST(PaneBehind, Cases) {
    const Rect leftFrame{0, 0, 500, 700};
    const Rect rightFrame{500, 0, 500, 700};
    struct Case {
        const char* what;
        std::vector<WindowFrame> order;
        std::optional<std::uint32_t> expected;
    };
    // A pane comes back only when a window lying between the two panes in front-to-back order
    // overlaps the rear pane. A window in front of both or behind both, one touching neither
    // frame, a missing pane, or the same window given as both panes yields nullopt.
    const Case cases[] = {
        {"other window over the right pane",
         {{1, leftFrame}, {9, {600, 100, 200, 200}}, {2, rightFrame}},
         2u},
        {"other window over the left pane", {{2, rightFrame}, {9, {0, 0, 100, 100}}, {1, leftFrame}}, 1u},
        {"other window elsewhere", {{1, leftFrame}, {9, {1200, 0, 100, 100}}, {2, rightFrame}}, {}},
        {"panes adjacent in order", {{1, leftFrame}, {2, rightFrame}, {9, rightFrame}}, {}},
        {"other window in front", {{9, rightFrame}, {1, leftFrame}, {2, rightFrame}}, {}},
        {"pane not on screen", {{1, leftFrame}, {9, rightFrame}}, {}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paneBehind(c.order, 1, 2), c.expected) << c.what;
    }
    EXPECT_EQ(paneBehind({{1, leftFrame}, {9, leftFrame}}, 1, 1), std::nullopt);
}

} // namespace
