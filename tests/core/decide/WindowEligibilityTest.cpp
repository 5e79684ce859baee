/*
 * Tests the rules that decide whether a window may join a group. whyNotGroupable returns the first
 * failing reason in a fixed order, and readiness tells a final refusal (never) from one that may
 * pass later (notYet). groupable and appWindowsToGroup apply these rules to lists of entries. Each
 * case starts from normal() and changes one or two traits, so the table shows which reason wins
 * when several apply.
 */
#include "core/decide/WindowEligibility.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane::core;

namespace {

// A plain groupable window; each case changes what it tests.
WindowTraits normal() {
    // Passes every rule: a standard subrole, a full-screen button, a width of 800 against the 300
    // minimum, layer 0, and not minimised.
    return WindowTraits{.bundleID = "com.example.notes",
                        .subrole = "AXStandardWindow",
                        .isFullScreen = false,
                        .hasFullScreenButton = true,
                        .width = 800,
                        .layer = 0,
                        .isMinimized = false};
}

// Copies normal() and applies the lambda, so each case spells out only what differs.
template <class F> WindowTraits with(F change) {
    WindowTraits t = normal();
    change(t);
    return t;
}

const BundleIDSet excluded{"com.example.excluded"};
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(WindowEligibility, FirstReasonAndReadiness) {
    struct Case {
        const char* name;
        WindowTraits traits;
        std::optional<NotGroupable> reason;
        Readiness readiness;
    };
    // Reasons are checked in this order: excluded app, minimised, full screen, layer, dialog, then
    // width. Width 300 passes, while 299.5, NaN and infinity fail. A missing subrole passes only
    // with a full-screen button. A missing button makes the window a dialog that may become ready
    // later. Subroles are compared case-sensitively.
    const Case cases[] = {
        {"groupable", normal(), std::nullopt, Readiness::ready},
        {"width exactly 300", with([](auto& t) { t.width = 300; }), std::nullopt, Readiness::ready},
        {"width 299.5", with([](auto& t) { t.width = 299.5; }), NotGroupable::tooNarrow, Readiness::notYet},
        {"width NaN", with([](auto& t) { t.width = nan; }), NotGroupable::tooNarrow, Readiness::notYet},
        {"width infinite", with([](auto& t) { t.width = inf; }), NotGroupable::tooNarrow, Readiness::notYet},
        {"excluded beats minimised and full screen", with([](auto& t) {
             t.bundleID = "com.example.excluded";
             t.isMinimized = true;
             t.isFullScreen = true;
         }),
         NotGroupable::excludedApp, Readiness::never},
        {"minimised beats full screen", with([](auto& t) {
             t.isMinimized = true;
             t.isFullScreen = true;
         }),
         NotGroupable::minimized, Readiness::never},
        {"full screen", with([](auto& t) { t.isFullScreen = true; }), NotGroupable::fullScreen,
         Readiness::never},
        {"layer beats dialog subrole", with([](auto& t) {
             t.layer = 3;
             t.subrole = "AXDialog";
         }),
         NotGroupable::notNormalLayer, Readiness::never},
        {"dialog subrole", with([](auto& t) { t.subrole = "AXSystemDialog"; }), NotGroupable::dialog,
         Readiness::never},
        {"subrole compared exactly", with([](auto& t) { t.subrole = "axstandardwindow"; }),
         NotGroupable::dialog, Readiness::never},
        {"no subrole, no button", with([](auto& t) {
             t.subrole.reset();
             t.hasFullScreenButton = false;
         }),
         NotGroupable::dialog, Readiness::notYet},
        {"standard subrole, no button", with([](auto& t) { t.hasFullScreenButton = false; }),
         NotGroupable::dialog, Readiness::notYet},
        {"no subrole, with button", with([](auto& t) { t.subrole.reset(); }), std::nullopt, Readiness::ready},
        {"dialog before too narrow", with([](auto& t) {
             t.hasFullScreenButton = false;
             t.width = 10;
         }),
         NotGroupable::dialog, Readiness::notYet},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(whyNotGroupable(c.traits, excluded), c.reason) << c.name;
        EXPECT_EQ(readiness(c.traits, excluded), c.readiness) << c.name;
    }
    // With no traits at all, the window is not ready yet rather than refused.
    EXPECT_EQ(readiness(std::nullopt, excluded), Readiness::notYet);
}

TEST(WindowEligibility, ReasonNamesRoundTrip) {
    // Reason texts are the enum names, and matching is case-sensitive.
    for (NotGroupable reason : allNotGroupable) {
        EXPECT_EQ(notGroupableFromString(toString(reason)), reason);
    }
    EXPECT_EQ(toString(NotGroupable::notNormalLayer), "notNormalLayer");
    EXPECT_EQ(notGroupableFromString("Dialog"), std::nullopt);
}

TEST(WindowEligibility, GroupableKeepsOrderAndDropsGroupedWindows) {
    const auto minimised = with([](auto& t) { t.isMinimized = true; });
    // The middle field is what appWindowsToGroup matches against its app argument.
    const std::vector<WindowEntry> entries{
        {5, 1, normal()}, {3, 1, minimised}, {9, 2, normal()}, {1, 2, normal()}, {7, 1, normal()}};
    // Entry 3 is minimised and 9 is already grouped, so both are dropped. The rest keep their
    // input order: 5, 1, 7.
    const auto kept = groupable(entries, {9}, excluded);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].id, 5u);
    EXPECT_EQ(kept[1].id, 1u);
    EXPECT_EQ(kept[2].id, 7u);
}

TEST(WindowEligibility, AppWindowsToGroupNeedsTwoWindows) {
    const auto minimised = with([](auto& t) { t.isMinimized = true; });
    // App 10 has only one eligible window here, so nothing is returned. Grouping needs at least
    // two.
    EXPECT_TRUE(
        appWindowsToGroup({{1, 10, normal()}, {2, 10, minimised}, {3, 11, normal()}}, 10, {}, excluded)
            .empty());
    const std::vector<WindowEntry> three{
        {1, 10, normal()}, {2, 10, normal()}, {3, 11, normal()}, {4, 10, normal()}};
    // Leaving out the grouped window 2 still leaves two windows, 1 and 4. If the app's bundle is
    // excluded, nothing comes back.
    EXPECT_EQ(appWindowsToGroup(three, 10, {2}, excluded), (std::vector<std::uint32_t>{1, 4}));
    EXPECT_EQ(appWindowsToGroup(three, 10, {}, excluded), (std::vector<std::uint32_t>{1, 2, 4}));
    EXPECT_TRUE(appWindowsToGroup(three, 10, {}, {"com.example.notes"}).empty());
}
