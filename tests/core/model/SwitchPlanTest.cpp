/*
 * Tests switchPlan, which turns a switch to another tab of a TabGroup into an ordered list of
 * Steps that resize, raise or sync tab windows. The cases fix where resizes fall around the raise.
 * A shown window larger than the target shrinks before it, and a larger target grows after it.
 * Caps for the new or shown tab add resizes of both tabs, before the raise for the new cap and
 * after it for the shown cap. Plans are empty when there is nothing to switch to, and each index
 * stays inside the group even when its stored active index does not.
 */
#include "core/model/SwitchPlan.h"

#include "support/ModelSamples.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;
using namespace corvane::core::samples;

namespace {

// Short helpers keep the expected step lists readable.
Step size(int i, double w, double h) {
    return Step::resize(i, {w, h});
}
const Step sync = Step::sync();
Step raise(int i) {
    return Step::raise(i);
}

TEST(SwitchPlan, Plans) {
    struct Case {
        const char* what;
        TabGroup group;
        int target;
        HiddenMode mode;
        std::optional<Size> shownCap, newCap;
        std::vector<Step> expected;
    };
    const auto pair = [](Size a, Size b) { return group({tab(1, a), tab(2, b)}); };
    // In fit mode, an awake third tab is also shrunk to the target size before the shown tab; park
    // mode and a resting tab get no step. When the target names a minimum of 900 × 500, the shown
    // tab first shrinks only to 900 × 600 and is set to 800 × 600 after the raise. With active 0,
    // the hidden third tab shrinks to 900 × 700, the smaller size on each axis, then grows to its
    // own 900 × 750 last.
    const Case cases[] = {
        {"equal sizes", pair({800, 600}, {800, 600}), 1, HiddenMode::park, {}, {}, {raise(1), sync}},
        {"larger target grows after the raise",
         pair({800, 600}, {1000, 700}),
         1,
         HiddenMode::park,
         {},
         {},
         {raise(1), sync, size(1, 1000, 700), sync}},
        {"larger shown window shrinks first",
         pair({1000, 700}, {800, 600}),
         1,
         HiddenMode::park,
         {},
         {},
         {size(0, 800, 600), sync, raise(1), sync}},
        {"fit mode shrinks a third tab",
         group({tab(1, {1000, 700}), tab(2, {800, 600}), tab(3, {900, 650})}),
         1,
         HiddenMode::fit,
         {},
         {},
         {size(2, 800, 600), sync, size(0, 800, 600), sync, raise(1), sync}},
        {"park mode leaves the third tab",
         group({tab(1, {1000, 700}), tab(2, {800, 600}), tab(3, {900, 650})}),
         1,
         HiddenMode::park,
         {},
         {},
         {size(0, 800, 600), sync, raise(1), sync}},
        {"resting tab gets no step",
         group({tab(1, {1000, 700}), tab(2, {800, 600}), tab(3, {900, 650}, Rest::minimized)}),
         1,
         HiddenMode::fit,
         {},
         {},
         {size(0, 800, 600), sync, raise(1), sync}},
        {"minimum of the target",
         group({tab(1, {1000, 700}), tab(2, {800, 600}, {}, Size{900, 500})}),
         1,
         HiddenMode::park,
         {},
         {},
         {size(0, 900, 600), sync, raise(1), sync, size(0, 800, 600), sync}},
        {"new cap",
         pair({800, 600}, {800, 600}),
         1,
         HiddenMode::park,
         {},
         Size{795, 600},
         {size(1, 795, 600), size(0, 795, 600), sync, raise(1), sync}},
        {"shown cap",
         pair({800, 600}, {800, 600}),
         1,
         HiddenMode::park,
         Size{790, 600},
         {},
         {raise(1), sync, size(1, 800, 600), size(0, 800, 600), sync}},
        {"shrinks then grows a third tab",
         group({tab(1, {1000, 700}), tab(2, {900, 800}), tab(3, {950, 750})}, 0),
         1,
         HiddenMode::fit,
         {},
         {},
         {size(2, 900, 700), sync, size(0, 900, 700), sync, raise(1), sync, size(1, 900, 800), sync,
          size(2, 900, 750), sync}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(switchPlan(c.group, c.target, c.mode, c.shownCap, c.newCap), c.expected) << c.what;
    }
}

TEST(SwitchPlan, EmptyForNoSwitch) {
    const TabGroup g = abc(1);
    // A target equal to the active index 1, or one outside 0 to 2, yields no steps.
    for (int target : {1, -1, 3, 1000}) {
        EXPECT_TRUE(switchPlan(g, target, HiddenMode::park, {}, {}).empty()) << target;
    }
    // An empty group has nothing to raise.
    EXPECT_TRUE(switchPlan(group({}), 0, HiddenMode::park, {}, {}).empty());
}

TEST(SwitchPlan, ActiveOutOfRangeStartsFromTheNearestTab) {
    // Every index in a plan must be a valid tab index, whatever the loaded `active` says.
    EXPECT_TRUE(switchPlan(abc(7), 2, HiddenMode::park, {}, {}).empty());
    EXPECT_EQ(switchPlan(abc(7), 0, HiddenMode::park, {}, {}), (std::vector<Step>{raise(0), sync}));
    EXPECT_EQ(switchPlan(abc(-3), 1, HiddenMode::park, {}, {}), (std::vector<Step>{raise(1), sync}));
}

TEST(SwitchPlan, StepEquality) {
    EXPECT_EQ(Step::resize(1, {2, 3}), Step::resize(1, {2, 3}));
    EXPECT_NE(Step::resize(1, {2, 3}), Step::resize(2, {2, 3}));
    EXPECT_NE(Step::resize(1, {2, 3}), Step::resize(1, {2, 4}));
    EXPECT_NE(Step::raise(1), Step::resize(1, {}));
    // Sync steps compare equal whatever index and size they carry, while other kinds compare kind,
    // index and size.
    EXPECT_EQ((Step{Step::Kind::sync, 4, {1, 1}}), Step::sync());
}

} // namespace
