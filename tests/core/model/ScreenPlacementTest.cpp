/*
 * Tests where a tab group sits on displays: its anchor below a bar, the display a window belongs
 * to, frames clamped, relocated or scaled between displays, how the group takes on the frame its
 * shown window was seen at, and which tabs split away or come forward. The fixtures are a
 * 1920x1080 main display with a 2560x1440 display to its right; bar is the 30-point height kept
 * clear below an area's top.
 */
#include "core/model/ScreenPlacement.h"

#include "support/ModelSamples.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;
using namespace corvane::core::samples;

namespace {

constexpr double bar = 30;
const Rect mainDisplay{0, 0, 1920, 1080};
const Rect rightDisplay{1920, 0, 2560, 1440};

TEST(ScreenPlacement, GroupAnchor) {
    // The anchor's y is at least the inset plus the bar, 25 + 30 = 55. A window that is already
    // lower keeps its y of 80.
    EXPECT_EQ(groupAnchor({200, 10, 800, 600}, 25, bar), (Point{200, 55}));
    EXPECT_EQ(groupAnchor({200, 80, 800, 600}, 25, bar), (Point{200, 80}));
}

TEST(ScreenPlacement, ScreenIndex) {
    const Rect aboveMain{0, -1080, 1920, 1080};
    struct Case {
        const char* what;
        Rect window;
        std::vector<Rect> frames;
        std::optional<int> expected;
    };
    // The window goes to the display holding most of its top edge, even when its body lies on
    // another display. An even split keeps the earlier display, a window on no display takes the
    // nearest one, and a single display always wins. A zero width counts as one point, and a
    // negative width or height puts the edge on the far side of x or y.
    const Case cases[] = {
        {"no displays", {0, 0, 100, 100}, {}, std::nullopt},
        {"one display, far away", {-9000, 9000, 10, 10}, {mainDisplay}, 0},
        {"top edge on the second, body on the first", {100, -10, 800, 900}, {mainDisplay, aboveMain}, 1},
        {"top edge mostly on the second", {1800, 100, 400, 300}, {mainDisplay, rightDisplay}, 1},
        {"top edge mostly on the first", {1600, 100, 400, 300}, {mainDisplay, rightDisplay}, 0},
        {"even split keeps the earlier", {1820, 100, 200, 300}, {mainDisplay, rightDisplay}, 0},
        {"above both: nearer display", {2500, -500, 300, 200}, {mainDisplay, rightDisplay}, 1},
        {"left of both: nearer display", {-500, 200, 300, 200}, {mainDisplay, rightDisplay}, 0},
        {"below both: nearer display", {2000, 1500, 300, 200}, {mainDisplay, rightDisplay}, 1},
        {"zero-width window counts one point", {1920, 100, 0, 300}, {mainDisplay, rightDisplay}, 1},
        {"negative width: the edge lies left of x", {2300, 100, -500, 300}, {mainDisplay, rightDisplay}, 1},
        {"negative width, mostly on the first", {2000, 100, -500, 300}, {mainDisplay, rightDisplay}, 0},
        {"negative height: the top edge lies above y", {100, 100, 800, -300}, {mainDisplay, aboveMain}, 1},
        {"negative width and height", {2300, 400, -500, -300}, {mainDisplay, rightDisplay}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screenIndex(c.window, c.frames), c.expected) << c.what;
    }
}

TEST(ScreenPlacement, BelowBar) {
    // The top moves down to 25 + 30 = 55. In the first case the height is cut to reach the area's
    // bottom at 900, giving 845. In the short area the height stays at 100. A frame already at 55
    // or lower is left as it is, even at 3000 tall.
    EXPECT_EQ(belowBar({0, 0, 800, 1000}, {0, 25, 1440, 875}, bar), (Rect{0, 55, 800, 845}));
    EXPECT_EQ(belowBar({0, 0, 800, 1000}, {0, 25, 1440, 100}, bar), (Rect{0, 55, 800, 100}));
    EXPECT_EQ(belowBar({0, 40, 800, 300}, {0, 25, 1440, 875}, bar), (Rect{0, 55, 800, 300}));
    EXPECT_EQ(belowBar({0, 55, 800, 3000}, {0, 25, 1440, 875}, bar), (Rect{0, 55, 800, 3000}));
}

TEST(ScreenPlacement, SettledFollowsTheShownWindow) {
    TabGroup g = group({tab(1, {800, 600}), tab(2, {700, 500})}, 0, {10, 20});
    // The seen origin (110, 70) becomes the anchor and every tab's original origin. Sizes stay,
    // because 800x600 is exactly the frame that was asked for.
    const TabGroup moved = settled(g, {110, 70, 800, 600}, true, false);
    EXPECT_EQ(moved.anchor, (Point{110, 70}));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(moved.tabs[i].original.origin, (Point{110, 70}));
        EXPECT_EQ(moved.tabs[i].size, g.tabs[i].size);
    }
    EXPECT_EQ(settled(g, {10, 20, 800, 600}, false, false), g);
}

TEST(ScreenPlacement, SettledAdoptsASize) {
    const TabGroup g = group({tab(1, {800, 600}), tab(2, {700, 500})}, 0, {10, 20});
    struct Case {
        const char* what;
        Size seen;
        bool adopt, oneSize;
        Size active, other, activeOriginal;
    };
    // A size within a point of the asked frame is no resize. Two points off is adopted by the
    // shown tab and its original, or by every tab's size when oneSize is set. With adopt off,
    // nothing changes.
    const Case cases[] = {
        {"one point off is no resize", {801, 601}, true, false, {800, 600}, {700, 500}, {800, 600}},
        {"two points off", {802, 600}, true, false, {802, 600}, {700, 500}, {802, 600}},
        {"one size for all", {802, 600}, true, true, {802, 600}, {802, 600}, {802, 600}},
        {"not adopted", {1000, 900}, false, true, {800, 600}, {700, 500}, {800, 600}},
    };
    for (const auto& c : cases) {
        const TabGroup out = settled(g, {{10, 20}, c.seen}, c.adopt, c.oneSize);
        EXPECT_EQ(out.tabs[0].size, c.active) << c.what;
        EXPECT_EQ(out.tabs[1].size, c.other) << c.what;
        EXPECT_EQ(out.tabs[0].original.size, c.activeOriginal) << c.what;
        EXPECT_EQ(out.tabs[1].original.size, g.tabs[1].original.size)
            << c.what << ": only the shown tab's original";
    }

    const TabGroup withMinimum = group({tab(1, {900, 700}, {}, Size{900, 700}), tab(2)}, 0, {10, 20});
    // The seen width of 850 relaxes the 900 minimum. The taller seen height of 720 leaves the
    // minimum height at 700.
    EXPECT_EQ(settled(withMinimum, {10, 20, 850, 720}, true, false).tabs[0].minSize, (Size{850, 700}));
}

TEST(ScreenPlacement, SettledComparesWithTheGroupFrameNotTheShownTabsOwnSize) {
    // The frame the group asked for is the visible size (raised by other tabs' minimums, capped by the
    // room) raised to the shown tab's own minimum; a window seen at that size was not resized by the user.
    struct Case {
        const char* what;
        TabGroup group;
        Size seen;
        Size active;
    };
    TabGroup roomy = group({tab(1, {800, 600}), tab(2, {700, 500})});
    roomy.room = Size{750, 550};
    // Seeing exactly the frame the group asked for leaves the shown tab at 800x600. A hidden tab's
    // minimum does not enter that frame, so 1000x650 there counts as a resize and is adopted.
    const Case cases[] = {
        {"other tab's minimum raised the frame",
         group({tab(1, {800, 600}), tab(2, {700, 500}, {}, Size{1000, 650})}),
         {1000, 650},
         {800, 600}},
        {"other tab's minimum, larger still",
         group({tab(1, {800, 600}), tab(2, {700, 500}, {}, Size{1000, 650})}),
         {1100, 650},
         {1100, 650}},
        {"own minimum raised the frame",
         group({tab(1, {800, 600}, {}, Size{900, 600}), tab(2)}),
         {900, 600},
         {800, 600}},
        {"resting tab's minimum does not count",
         group({tab(1, {800, 600}), tab(2, {700, 500}, Rest::hidden, Size{1000, 650})}),
         {1000, 650},
         {1000, 650}},
        {"room capped the frame", roomy, {750, 550}, {800, 600}},
    };
    for (const auto& c : cases) {
        const TabGroup out = settled(c.group, {c.group.anchor, c.seen}, true, false);
        EXPECT_EQ(out.tabs[0].size, c.active) << c.what;
        EXPECT_EQ(out.tabs[0].original.size, c.active == c.seen ? c.seen : c.group.tabs[0].original.size)
            << c.what;
    }
}

TEST(ScreenPlacement, SettledWithActiveOutOfRange) {
    // With active index 5 out of range, the last tab takes the seen size and the index stays 5. An
    // empty group stays empty even with oneSize set.
    const TabGroup out = settled(abc(5), {10, 20, 500, 400}, true, false);
    EXPECT_EQ(out.tabs[2].size, (Size{500, 400}));
    EXPECT_EQ(out.active, 5);
    EXPECT_EQ(settled(group({}, 3), {10, 20, 500, 400}, true, true).tabs.size(), 0u);
}

TEST(ScreenPlacement, Sized) {
    // Every tab takes the new size, while each original keeps 800x600.
    const TabGroup out = sized(abc(), {640, 480});
    for (const auto& t : out.tabs) {
        EXPECT_EQ(t.size, (Size{640, 480}));
        EXPECT_EQ(t.original.size, (Size{800, 600}));
    }
}

TEST(ScreenPlacement, Relocated) {
    const std::vector<Rect> areas{{0, 25, 1920, 1055}, {1920, 25, 2560, 1415}};
    // No areas, or a frame that still overlaps one by a single point (x -799, width 800), gives
    // nullopt. At x -800 the right edge only touches the area, so the frame is placed at the
    // area's left, below the bar. A frame too large is cut to 1920x(1055-30).
    EXPECT_EQ(relocated({100, 100}, {800, 600}, {}, bar), std::nullopt);
    EXPECT_EQ(relocated({100, 100}, {800, 600}, areas, bar), std::nullopt);
    EXPECT_EQ(relocated({-799, 100}, {800, 600}, areas, bar), std::nullopt) << "one point still overlaps";
    EXPECT_EQ(relocated({-800, 100}, {800, 600}, areas, bar), (Rect{0, 55, 800, 600}));
    EXPECT_EQ(relocated({0, 5000}, {3000, 2000}, areas, bar), (Rect{0, 55, 1920, 1025}));
}

TEST(ScreenPlacement, FitInside) {
    struct Case {
        Rect frame, expected;
    };
    // A frame is shifted back inside the display: 1900+400 overshoots 1920, so x becomes 1520, and
    // 900+300 overshoots 1080, so y becomes 780. A frame larger than the display becomes the
    // display.
    const Case cases[] = {
        {{1900, 100, 400, 300}, {1520, 100, 400, 300}}, {{100, 100, 400, 300}, {100, 100, 400, 300}},
        {{-50, -20, 400, 300}, {0, 0, 400, 300}},       {{500, 900, 400, 300}, {500, 780, 400, 300}},
        {{-100, 50, 3000, 2000}, {0, 0, 1920, 1080}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitInside(c.frame, mainDisplay), c.expected) << c.frame;
    }
}

TEST(ScreenPlacement, UsableAreas) {
    const Rect mainVisible{0, 25, 1920, 1055};
    const Rect rightVisible{1920, 25, 2560, 1415};
    // Each display is paired with the visible frame lying inside it, edges included, in display
    // order whatever order the visible list has. A display with no such frame keeps its full
    // frame.
    EXPECT_EQ(usableAreas({mainDisplay, rightDisplay}, {rightVisible, mainVisible}),
              (std::vector<Rect>{mainVisible, rightVisible}));
    EXPECT_EQ(usableAreas({mainDisplay, rightDisplay}, {mainVisible}),
              (std::vector<Rect>{mainVisible, rightDisplay}));
    EXPECT_EQ(usableAreas({mainDisplay}, {mainDisplay}), (std::vector<Rect>{mainDisplay}))
        << "edges included";
    EXPECT_EQ(usableAreas({}, {mainVisible}), std::vector<Rect>{});
}

TEST(ScreenPlacement, MovedToScreen) {
    struct Case {
        const char* what;
        Rect frame, from, to, expected;
    };
    // Positions scale by the ratio of display sizes, with y measured below the bar: x
    // 100·2560/1920 ≈ 133 gives 1920+133 = 2053, and (130−30)·1440/1080 ≈ 133 gives 163. Oversized
    // frames are cut to the display minus the bar, then pushed inside. A zero-size source keeps
    // the plain offset, 1920+100 = 2020. The final −899.5 rounds away from zero to −900.
    const Case cases[] = {
        {"scaled position, same size",
         {100, 130, 800, 600},
         mainDisplay,
         rightDisplay,
         {2053, 163, 800, 600}},
        {"back again", {2053, 163, 800, 600}, rightDisplay, mainDisplay, {100, 130, 800, 600}},
        {"shrunk to the target", {100, 130, 2400, 1300}, rightDisplay, mainDisplay, {0, 30, 1920, 1050}},
        {"pushed inside and shortened",
         {1500, 500, 800, 900},
         mainDisplay,
         {0, 0, 1280, 800},
         {480, 30, 800, 770}},
        {"source without width", {100, 130, 800, 600}, {0, 0, 0, 0}, rightDisplay, {2020, 130, 800, 600}},
        {"halves away from zero",
         {100.5, 130, 400, 300},
         {0, 0, 1000, 1000},
         {-1000, 0, 1000, 1000},
         {-900, 130, 400, 300}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(movedToScreen(c.frame, c.from, c.to, bar), c.expected) << c.what;
    }
}

TEST(ScreenPlacement, SplitAway) {
    struct Case {
        const char* what;
        TabGroup group;
        std::set<std::uint32_t> here;
        std::vector<std::uint32_t> expected;
    };
    // The smaller side of awake tabs splits away, listed in group order. On a tie the side without
    // the shown tab goes, and with an out-of-range active index the here side goes. If every awake
    // tab is on one side, nothing splits.
    const Case cases[] = {
        {"three here, one elsewhere", group({tab(1), tab(2), tab(3), tab(4)}), {1, 2, 4}, {3}},
        {"one here, three elsewhere", group({tab(1), tab(2), tab(3), tab(4)}), {2}, {2}},
        {"tie, active here", group({tab(1), tab(2), tab(3), tab(4)}, 1), {1, 2}, {3, 4}},
        {"tie, active elsewhere", group({tab(1), tab(2), tab(3), tab(4)}, 3), {2, 1}, {1, 2}},
        {"all here", abc(), {1, 2, 3}, {}},
        {"none here", abc(), {}, {}},
        {"resting tabs never count",
         group({tab(1), tab(2, {}, Rest::minimized), tab(3, {}, Rest::hidden)}),
         {1},
         {}},
        {"tie, active out of range", group({tab(1), tab(2)}, 9), {2}, {2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitAway(c.group, c.here), c.expected) << c.what;
    }
}

TEST(ScreenPlacement, FrontWhileFullScreen) {
    const TabGroup g = group({tab(1, {}, Rest::fullScreen), tab(2), tab(3, {}, Rest::minimized), tab(4)});
    struct Case {
        const char* what;
        TabGroup group;
        std::vector<std::uint32_t> order;
        std::optional<int> expected;
    };
    TabGroup awakeShown = g;
    awakeShown.active = 1;
    TabGroup outOfRange = g;
    outOfRange.active = 4;
    // Only when the shown tab is in full screen and its own window is absent from the
    // front-to-back order, the index of the front-most awake tab in that order comes back. Windows
    // outside the group, such as 9, and resting tabs are skipped.
    const Case cases[] = {
        {"front-most awake tab", g, {9, 4, 2}, 3},
        {"resting tab skipped", g, {3, 2}, 1},
        {"no awake tab on screen", g, {9, 3}, std::nullopt},
        {"shown window on screen", g, {4, 1}, std::nullopt},
        {"empty order", g, {}, std::nullopt},
        {"shown tab not in full screen", awakeShown, {4}, std::nullopt},
        {"active out of range", outOfRange, {4}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frontWhileFullScreen(c.group, c.order), c.expected) << c.what;
    }
}

} // namespace
