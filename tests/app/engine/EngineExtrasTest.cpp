#include "app/engine/EngineFixture.h"

#include "Corvane/engine/ScreenArea.h"
#include "platform/workspace/Screen.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;

namespace {

std::vector<std::uint32_t> ids(const std::vector<app::GroupableEntry>& entries) {
    std::vector<std::uint32_t> out;
    for (const auto& e : entries) {
        out.push_back(e.entry.id);
    }
    return out;
}

using Extras = test::EngineTest;

} // namespace

TEST_F(Extras, GroupableWindowsLeaveOutGroupedStalledAndUnaskedApplications) {
    desk->raiseByApp(n1);
    desk->runUntilIdle();
    EXPECT_EQ(ids(engine->groupableWindows(std::nullopt)), (std::vector<std::uint32_t>{n1, m1, n2}))
        << "front to back";

    desk->hang(mail);
    const auto before = desk->nowNanos();
    EXPECT_TRUE(engine->groupableWindows(std::set<std::int32_t>{999}).empty());
    EXPECT_EQ(desk->nowNanos(), before) << "no application was asked";

    EXPECT_EQ(ids(engine->groupableWindows(std::nullopt)), (std::vector<std::uint32_t>{n1, n2}));
    EXPECT_TRUE(engine->isStalled(mail)) << "its window list did not come";
    EXPECT_EQ(ids(engine->groupableWindows(std::nullopt)), (std::vector<std::uint32_t>{n1, n2}));

    group({n1, n2});
    EXPECT_TRUE(engine->groupableWindows(std::nullopt).empty());
    EXPECT_EQ(engine->groupedWindowIDs(), (std::set<std::uint32_t>{n1, n2}));
}

TEST_F(Extras, TheFrontApplicationIsOfferedWithTwoWindowsOrMore) {
    desk->activate(mail);
    desk->runUntilIdle();
    EXPECT_FALSE(engine->frontAppCandidates({})) << "Mail has one window";

    desk->activate(notes);
    desk->raiseByApp(n2);
    desk->runUntilIdle();
    const auto offer = engine->frontAppCandidates({});
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->first, "Notes");
    EXPECT_EQ(offer->second, (std::vector<std::uint32_t>{n2, n1}));
    EXPECT_FALSE(engine->frontAppCandidates({"com.example.notes"})) << "excluded";
}

TEST_F(Extras, MinimisingAGroupRestsEveryAwakeTabAndTheShownOneLast) {
    const auto id = group({n1, n2, m1});
    engine->minimizeGroup(id);
    desk->runUntilIdle();
    for (const auto w : {n1, n2, m1}) {
        EXPECT_TRUE(desk->window(w).minimized) << w;
    }
    for (const auto& tab : only().tabs) {
        EXPECT_EQ(tab.rest, core::Rest::minimized);
    }
    EXPECT_EQ(only().active, 0) << "all minimised: the active index stays";

    desk->advance(1s);
    EXPECT_EQ(only().tabs[0].rest, core::Rest::minimized) << "the re-check finds them minimised";
}

TEST_F(Extras, AWindowTheApplicationDidNotMinimiseIsAwakeAfterOneSecond) {
    const auto id = group({n1, m1});
    engine->minimizeGroup(id);
    desk->runUntilIdle();
    desk->deminimize(m1);
    desk->advance(1s);
    EXPECT_FALSE(only().tabs[1].rest);
    EXPECT_EQ(only().tabs[0].rest, core::Rest::minimized);
    EXPECT_EQ(only().active, 1) << "the awake tab is shown";
}

TEST_F(Extras, MinimisingDoesNothingWhileAnAwakeTabsApplicationDoesNotAnswer) {
    const auto id = group({n1, m1});
    engine->markStalled(mail);
    engine->minimizeGroup(id);
    desk->runUntilIdle();
    EXPECT_FALSE(desk->window(n1).minimized) << "not even the other application's tabs";
    EXPECT_FALSE(only().tabs[0].rest);
}

TEST_F(Extras, AGroupMovesToAnotherDisplayOnlyWhenThatDisplayExistsAndDiffers) {
    const auto second = desk->addDisplay({.frame = {1440, 0, 1920, 1080}});
    desk->runUntilIdle();
    const auto id = group({n1, n2});
    const auto start = frame(n1);

    engine->moveGroupToDisplay(id, screen);
    engine->moveGroupToDisplay(id, 4242);
    desk->runUntilIdle();
    EXPECT_EQ(frame(n1), start) << "already there, or no such display";

    engine->moveGroupToDisplay(id, second);
    desk->advance(1s);
    EXPECT_GE(frame(n1).x(), 1440) << "on the second display";
    EXPECT_EQ(only().anchor, frame(n1).origin) << "the group followed its shown window";
}

TEST(ScreenArea, VisibleFrameInWindowServerCoordinatesOnePointLess) {
    auto desk = platform::sim::Desktop::virtualTime();
    desk->addDisplay({.frame = {0, 0, 1440, 900}, .visibleFrame = Rect{0, 25, 1440, 800}});
    const auto screens = platform::workspace::screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(app::screenArea(screens[0]), (Rect{0, 25, 1440, 799}));
    platform::install({});
}
