/*
 * Tests two decisions. autoGroupDecision picks, for a window of an application, whether to append
 * it to a group, pair it with a loose window in a new group, or do nothing. groupsByRecency orders
 * groups by the frontmost position of any of their windows. Each table row is compared by
 * equality, and toString of the result is printed on failure.
 */
#include "core/decide/AutoGroupDecision.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;

namespace {

using Windows = std::vector<std::uint32_t>;

// Builds a group with one tab per window number, all of one application and frame, so only the
// window numbers differ for groupsByRecency.
TabGroup groupOf(const Windows& windows) {
    std::vector<Tab> tabs;
    for (std::uint32_t w : windows) {
        tabs.emplace_back(100, w, "com.example.app", "", Rect{0, 0, 800, 600});
    }
    return TabGroup(Uuid{}, tabs, 0, Point{0, 0});
}

} // namespace

TEST(AutoGroupDecision, Decisions) {
    const std::set<std::string> enabled{"mail", "notes"};
    struct Case {
        const char* name;
        std::string bundleID;
        std::uint32_t window;
        std::vector<GroupApps> groups;
        Windows loose;
        AutoGroupDecision expected;
    };
    // Only the first listed group holding the application is chosen: here that is the group
    // numbered 1, not 0. The window is never its own partner, and a new group lists the partner
    // before the window, so loose {9, 4} gives {4, 9}.
    const Case cases[] = {
        {"application not enabled", "web", 9, {{0, {"web"}}}, {7}, AutoGroupDecision::none()},
        {"first group of the application",
         "mail",
         9,
         {{3, {"notes"}}, {1, {"notes", "mail"}}, {0, {"mail"}}},
         {7},
         AutoGroupDecision::append(9, 1)},
        {"loose partner", "mail", 9, {{3, {"notes"}}}, {7, 9}, AutoGroupDecision::newGroup({7, 9})},
        {"the window itself is no partner",
         "mail",
         9,
         {{3, {"web"}}, {2, {"notes"}}},
         {9},
         AutoGroupDecision::append(9, 2)},
        {"partner found after itself", "mail", 9, {}, {9, 4}, AutoGroupDecision::newGroup({4, 9})},
        {"no groups, no partner", "mail", 9, {}, {9}, AutoGroupDecision::none()},
        {"only groups of other applications", "mail", 9, {{3, {"web"}}}, {}, AutoGroupDecision::none()},
    };
    for (const auto& c : cases) {
        const auto got = autoGroupDecision(c.bundleID, c.window, c.groups, c.loose, enabled);
        // Disabled applications give none whatever groups and loose windows exist.
        EXPECT_EQ(got, c.expected) << c.name << ": got " << toString(got);
    }
}

TEST(AutoGroupDecision, GroupsByRecency) {
    const std::vector<TabGroup> groups{groupOf({10, 11}), groupOf({20}), groupOf({30}), groupOf({})};
    // Window 11 at position 2, 10 at 5, 20 at 7; 30 is not on screen.
    const Windows frontToBack{1, 2, 11, 3, 4, 10, 6, 20};
    // Group 0 ranks by its frontmost window 11, not 10, and groups 2 and 3 are left out because
    // none of their windows appears in the list.
    EXPECT_EQ(groupsByRecency(groups, frontToBack), (std::vector<int>{0, 1}));

    // A number listed twice keeps its first position; ties keep the given order.
    EXPECT_EQ(groupsByRecency({groupOf({5}), groupOf({6}), groupOf({5})}, {6, 5, 6}),
              (std::vector<int>{1, 0, 2}));
    // No groups give an empty result whatever the window list holds.
    EXPECT_TRUE(groupsByRecency({}, {1, 2}).empty());
}
