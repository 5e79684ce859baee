/*
 * Tests findFrontGroup on a simulated desktop. From the group list, the keys, a window list and
 * the front app's pid, it yields the front group's key and the index the arrows move from, or
 * nothing. SetUp groups the first two of three notes windows and leaves the third ungrouped.
 * find() passes a stall check whose first callback reads the test's stalled set and whose second
 * adds to it.
 */
#include "Corvane/hub/FrontGroupLookup.h"

#include "core/windowserver/WindowServerView.h"
#include "support/DesktopFixture.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::app;

namespace {

constexpr platform::Pid notes = 501;

// Notes in front with three windows: the first two grouped (key 4), the third on its own.
class FrontGroupLookupTest : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
        for (auto& w : windows) {
            w = desk->addWindow(notes, {.frame = {100, 100, 800, 600}});
        }
        desk->activate(notes);
        desk->runUntilIdle();
        core::TabGroup group(core::Uuid::random(), {tab(windows[0]), tab(windows[1])}, 0, {100, 100});
        groups = {group};
        // nextKey is set before refresh, so the group's key is 4.
        keys.nextKey = 4;
        keys.refresh({group.id});
    }

    core::Tab tab(std::uint32_t window) const {
        return core::Tab(notes, window, "com.example.notes", "", {100, 100, 800, 600});
    }
    std::optional<FrontGroup> find(std::optional<std::int32_t> pid = notes) {
        return findFrontGroup(groups, keys, core::currentWindows(), pid,
                              {[this](std::int32_t p) { return stalled.contains(p); },
                               [this](std::int32_t p) { stalled.insert(p); }});
    }

    std::uint32_t windows[3] = {};
    std::vector<core::TabGroup> groups;
    GroupKeys keys;
    std::set<std::int32_t> stalled;
};

} // namespace

// Raising windows[1] rather than the active tab 0 still gives index 0. With no pid, or with the
// ungrouped window in front, nothing is found.
TEST_F(FrontGroupLookupTest, TheGroupOfTheFrontWindow) {
    desk->raiseByApp(windows[1]);
    desk->runUntilIdle();
    EXPECT_EQ(find(), (FrontGroup{4, 2, 0})) << "the group's active index, whichever tab is in front";
    EXPECT_FALSE(find(std::nullopt)) << "no front application";

    desk->raiseByApp(windows[2]);
    desk->runUntilIdle();
    EXPECT_FALSE(find()) << "an ungrouped front window";
}

TEST_F(FrontGroupLookupTest, TheRightPaneInFrontIsWhereTheArrowsMoveFrom) {
    // With a split whose right pane is windows[1], the index follows the pane in front: 1 when
    // windows[1] leads and 0 when windows[0] does.
    groups[0].split = core::Split(std::nullopt, windows[1], {1600, 600});
    desk->raiseByApp(windows[1]);
    desk->runUntilIdle();
    EXPECT_EQ(find(), (FrontGroup{4, 2, 1}));
    desk->raiseByApp(windows[0]);
    desk->runUntilIdle();
    EXPECT_EQ(find(), (FrontGroup{4, 2, 0}));
}

TEST_F(FrontGroupLookupTest, AFocusedTabRestingInFullScreenWhenNoKeyWindowIsFound) {
    groups[0].tabs[1].rest = core::Rest::fullScreen;
    desk->raiseByApp(windows[1]);
    desk->runUntilIdle();
    // Only the full-screen window is listed, and not on the ordinary layer: no key window.
    auto list = core::currentWindows();
    std::erase_if(list, [&](const core::Win& w) { return w.id != windows[1]; });
    ASSERT_EQ(list.size(), 1u);
    list[0].layer = 1;
    const StallCheck stalls{[this](std::int32_t p) { return stalled.contains(p); }, {}};
    EXPECT_EQ(findFrontGroup(groups, keys, list, notes, stalls), (FrontGroup{4, 2, 1}));

    // Once notes is in the stalled set, the same lookup yields nothing.
    stalled.insert(notes);
    EXPECT_FALSE(findFrontGroup(groups, keys, list, notes, stalls)) << "a front application not answering";
}
