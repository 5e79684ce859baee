/*
 * Tests a tab group's size rules: the frame the shown tab gets, the park size for hidden tabs,
 * per-tab layout sizes under each HiddenMode, and how a minimum size is learned, relaxed or
 * snapped from the size a window actually took. As used here, tab(window, size, rest, minimum) and
 * group(tabs, active) set the fields these rules read; a tab with a rest value counts as resting,
 * the others as awake.
 */
#include "core/model/GroupSizes.h"

#include "support/ModelSamples.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;
using namespace corvane::core::samples;

namespace {

// Shown tab 1 is 1000x700. Awake tab 2's minimum of 1200 raises the width to 1200. Hidden tab 3's
// 2000x2000 and tab 1's own 900x650 minimum do not count, which gives 1200x700. The room then caps
// the width at 1100.
TEST(GroupSizes, VisibleSize) {
    TabGroup g = group({tab(1, {1000, 700}, {}, Size{900, 650}), tab(2, {800, 600}, {}, Size{1200, 500}),
                        tab(3, {800, 600}, Rest::hidden, Size{2000, 2000})});
    EXPECT_EQ(visibleSize(g), (Size{1200, 700})) << "other awake minimums raise it; resting ones and the "
                                                    "shown tab's own do not";
    g.room = Size{1100, 900};
    EXPECT_EQ(visibleSize(g), (Size{1100, 700}));
}

// The park size is the smallest width and height among awake tabs: 1000x500 and 700x800 give
// 700x500. The minimized 100x100 is skipped even though active index 2 names it. The room then
// cuts the width to 600.
TEST(GroupSizes, ParkSize) {
    TabGroup resting = group({tab(1, {1000, 700}, Rest::minimized), tab(2, {500, 400}, Rest::hidden)});
    resting.room = Size{300, 300};
    EXPECT_EQ(parkSize(resting), (Size{1000, 700})) << "no awake tab: the shown size, room not applied";

    TabGroup g = group({tab(1, {1000, 500}), tab(2, {700, 800}), tab(3, {100, 100}, Rest::minimized)}, 2);
    EXPECT_EQ(parkSize(g), (Size{700, 500}));
    g.room = Size{600, 900};
    EXPECT_EQ(parkSize(g), (Size{600, 500}));
}

TEST(GroupSizes, LayoutSizes) {
    const TabGroup g = group({tab(1, {1000, 700}), tab(2, {800, 900}),
                              tab(3, {600, 500}, {}, Size{1100, 400}), tab(4, {1200, 800}, Rest::minimized)});
    // Frame: 1000x700 raised by tab 3's minimum to 1100x700; park size 600x500.
    EXPECT_EQ(layoutSizes(g, HiddenMode::fit),
              (std::vector<Size>{{1100, 700}, {800, 700}, {1100, 500}, {1100, 700}}));
    // In fit mode a hidden tab keeps its own size, capped by the frame (tab 2: 800x900 becomes
    // 800x700). In park mode it takes the park size. Either way its own minimum raises the result,
    // so tab 3 ends at 1100x500 in both modes.
    EXPECT_EQ(layoutSizes(g, HiddenMode::park),
              (std::vector<Size>{{1100, 700}, {600, 500}, {1100, 500}, {600, 500}}));

    // The shown tab's own minimum of 900x500 raises only its own frame, to 900x600. The other tab
    // is capped by that frame and stays at 800x600.
    TabGroup ownMinimum = group({tab(1, {800, 600}, {}, Size{900, 500}), tab(2, {800, 600})});
    EXPECT_EQ(layoutSizes(ownMinimum, HiddenMode::fit), (std::vector<Size>{{900, 600}, {800, 600}}));
}

TEST(GroupSizes, HiddenMinimumWinsOverTheFrame) {
    // Tab 2 is hidden, yet its 1000x650 minimum lifts its layout size above the 800x600 park size
    // and above the 850x620 room.
    TabGroup g = group({tab(1, {800, 600}), tab(2, {800, 600}, Rest::hidden, Size{1000, 650})});
    g.room = Size{850, 620};
    EXPECT_EQ(layoutSizes(g, HiddenMode::park)[1], (Size{1000, 650}));
}

TEST(GroupSizes, ActiveOutOfRangeActsAsNearestTab) {
    const TabGroup g = group({tab(1, {1000, 700}), tab(2, {800, 600}), tab(3, {900, 650})});
    // An index past the end acts as the last tab and a negative one as the first, for all three
    // size functions.
    for (const auto& [active, nearest] : std::vector<std::pair<int, int>>{{3, 2}, {99, 2}, {-1, 0}}) {
        TabGroup bad = g;
        bad.active = active;
        TabGroup good = g;
        good.active = nearest;
        EXPECT_EQ(visibleSize(bad), visibleSize(good)) << active;
        EXPECT_EQ(parkSize(bad), parkSize(good)) << active;
        EXPECT_EQ(layoutSizes(bad, HiddenMode::fit), layoutSizes(good, HiddenMode::fit)) << active;
    }
    const TabGroup empty = group({}, 0);
    EXPECT_EQ(visibleSize(empty), Size{});
    EXPECT_EQ(parkSize(empty), Size{});
    EXPECT_TRUE(layoutSizes(empty, HiddenMode::park).empty());
}

TEST(GroupSizes, LearnedMinSize) {
    struct Case {
        const char* what;
        Size want;
        std::optional<Size> own, known;
        Size original;
        double slack;
        std::optional<Size> expected;
    };
    // A component is learned only when the window's own size exceeds the wanted size by more than
    // slack: 950 against 800 gives width 950, and height 0 when the window took the wanted 600.
    // The original caps the result (950 becomes 900), and a known minimum's other component is
    // kept. Nothing comes back when the result is within a point of the known minimum, no size was
    // read, the read width is one point, or the window took the wanted size.
    const Case cases[] = {
        {"wider than asked", {800, 600}, Size{950, 600}, {}, {1200, 900}, 1, Size{950, 0}},
        {"within a point of known", {800, 600}, Size{950, 600}, Size{951, 300}, {1200, 900}, 1, {}},
        {"keeps known height", {800, 600}, Size{950, 600}, Size{700, 300}, {1200, 900}, 1, Size{950, 300}},
        {"both learned", {800, 600}, Size{950, 640}, {}, {1200, 900}, 1, Size{950, 640}},
        {"capped by original", {800, 600}, Size{950, 600}, {}, {900, 900}, 1, Size{900, 0}},
        {"within slack", {800, 600}, Size{830, 620}, {}, {1200, 900}, 40, {}},
        {"beyond slack", {800, 600}, Size{841, 600}, {}, {1200, 900}, 40, Size{841, 0}},
        {"no size read", {800, 600}, {}, {}, {1200, 900}, 1, {}},
        {"width of one point", {800, 600}, Size{1, 900}, {}, {1200, 900}, 1, {}},
        {"took the size", {800, 600}, Size{800, 600}, {}, {1200, 900}, 1, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(learnedMinSize(c.want, c.own, c.known, c.original, c.slack), c.expected) << c.what;
    }
}

TEST(GroupSizes, RelaxedMinSize) {
    // A component is lowered to the seen value only when the window is more than a point smaller
    // there. 899 against 900 is within a point, so nothing changes.
    EXPECT_EQ(relaxedMinSize({900, 700}, {850, 720}), (Size{850, 700}));
    EXPECT_EQ(relaxedMinSize({900, 700}, {899, 800}), std::nullopt);
    EXPECT_EQ(relaxedMinSize({900, 700}, {950, 698.5}), (Size{900, 698.5}));
}

TEST(GroupSizes, SnappedSize) {
    struct Case {
        Rect seen;
        std::optional<Size> expected;
    };
    const Rect want{0, 0, 800, 600};
    // A seen size is returned only when the origin is within a point of the wanted origin, no side
    // is more than a point larger, and some side is more than a point smaller. For example,
    // 795x601 passes, 795x602 fails, and 800x599.6 is no change.
    const Case cases[] = {
        {{0.5, 0, 795, 600}, Size{795, 600}}, {{0, 0, 800, 599.6}, {}}, {{0, 0, 795, 602}, {}},
        {{0, 0, 795, 601}, Size{795, 601}},   {{1.5, 0, 795, 600}, {}}, {{0, -2, 795, 600}, {}},
        {{0, 0, 800, 590}, Size{800, 590}},   {{0, 0, 801.5, 590}, {}}, {{0, 0, 900, 700}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snappedSize(want, c.seen), c.expected) << c.seen;
    }
}

TEST(GroupSizes, FitAtLeastAndModeNames) {
    // fit takes the smaller value in each component and atLeast the larger one, with nullopt
    // leaving the size as it is. Mode names match in lower case only.
    EXPECT_EQ(fit({800, 600}, {700, 900}), (Size{700, 600}));
    EXPECT_EQ(atLeast({800, 600}, Size{700, 900}), (Size{800, 900}));
    EXPECT_EQ(atLeast({800, 600}, std::nullopt), (Size{800, 600}));
    EXPECT_EQ(toString(HiddenMode::park), "park");
    EXPECT_EQ(hiddenModeFromString("fit"), HiddenMode::fit);
    EXPECT_EQ(hiddenModeFromString("Park"), std::nullopt);
}

} // namespace
