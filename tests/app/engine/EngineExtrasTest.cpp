/*
 * Checks the engine's window queries, group minimising, moving a group between displays, and the
 * usable screen area. The queries are the groupable-window list, the front-application offer and
 * the picker list. The ids helpers reduce each result to window numbers in order, so a test can
 * compare against plain vectors. Several tests hang an application, or mark it stalled, and then
 * read the virtual clock. That shows whether the engine waited out a messaging timeout or never
 * asked. The picker fixture makes sure an application object exists, so icons can be drawn.
 */
#include "app/engine/EngineFixture.h"

#include "Corvane/engine/ScreenArea.h"
#include "ax/RecordingBackend.h"
#include "platform/appkit/Application.h"
#include "platform/workspace/Screen.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;

namespace {

// Keeps the order of the entries, which the tests use to check front-to-back sorting.
std::vector<std::uint32_t> ids(const std::vector<app::GroupableEntry>& entries) {
    std::vector<std::uint32_t> out;
    for (const auto& e : entries) {
        out.push_back(e.entry.id);
    }
    return out;
}

std::vector<std::uint32_t> ids(const std::vector<ui::WindowCandidate>& candidates) {
    std::vector<std::uint32_t> out;
    for (const auto& c : candidates) {
        out.push_back(c.id);
    }
    return out;
}

using Extras = test::EngineTest;

// The window picker's list: the applications' icons are drawn.
class Picking : public test::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        // Icons are drawn through the application object, so it must exist before any picker call.
        platform::appkit::ensureApplication();
    }
};

} // namespace

TEST_F(Extras, GroupableWindowsLeaveOutGroupedStalledAndUnaskedApplications) {
    desk->raiseByApp(n1);
    desk->runUntilIdle();
    EXPECT_EQ(ids(engine->groupableWindows(std::nullopt)), (std::vector<std::uint32_t>{n1, m1, n2}))
        << "front to back";

    desk->hang(mail);
    const auto before = desk->nowNanos();
    // Only pid 999 is asked about and no such application exists, so the hung Mail is never
    // queried and no time passes.
    EXPECT_TRUE(engine->groupableWindows(std::set<std::int32_t>{999}).empty());
    EXPECT_EQ(desk->nowNanos(), before) << "no application was asked";

    // The first call after the hang waits out Mail's timeout and leaves Mail out. The second call
    // skips Mail, because the engine has marked it stalled.
    EXPECT_EQ(ids(engine->groupableWindows(std::nullopt)), (std::vector<std::uint32_t>{n1, n2}));
    EXPECT_TRUE(engine->isStalled(mail)) << "its window list did not come";
    EXPECT_EQ(ids(engine->groupableWindows(std::nullopt)), (std::vector<std::uint32_t>{n1, n2}));

    group({n1, n2});
    // Mail is still stalled and both Notes windows are grouped, so nothing is left to offer.
    EXPECT_TRUE(engine->groupableWindows(std::nullopt).empty());
    EXPECT_EQ(engine->groupedWindowIDs(), (std::set<std::uint32_t>{n1, n2}));
}

TEST_F(Extras, TheFrontApplicationIsOfferedWithTwoWindowsOrMore) {
    desk->activate(mail);
    desk->runUntilIdle();
    // An offer needs at least two windows of the front application.
    EXPECT_FALSE(engine->frontAppCandidates({})) << "Mail has one window";

    desk->activate(notes);
    desk->raiseByApp(n2);
    desk->runUntilIdle();
    const auto offer = engine->frontAppCandidates({});
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->first, "Notes");
    // n2 was raised last, so the offer lists it first.
    EXPECT_EQ(offer->second, (std::vector<std::uint32_t>{n2, n1}));
    EXPECT_FALSE(engine->frontAppCandidates({"com.example.notes"})) << "excluded";
}

TEST_F(Picking, OffersUngroupedWindowsFrontToBackWithTheirApplicationsNameAndIcon) {
    desk->raiseByApp(m1);
    desk->raiseByApp(n2);
    desk->runUntilIdle();
    const auto offered = engine->pickerCandidates({});
    ASSERT_EQ(ids(offered), (std::vector<std::uint32_t>{n2, m1, n1})) << "front to back";
    EXPECT_EQ(offered[0].appName, "Notes");
    EXPECT_EQ(offered[0].title, "Recipes");
    EXPECT_EQ(offered[1].appName, "Mail");
    EXPECT_EQ(offered[1].title, "Inbox");
    ASSERT_TRUE(offered[1].icon);
    EXPECT_FALSE(offered[1].icon->isEmpty());
    EXPECT_EQ(offered[1].icon->pixels, engine->apps->icon(mail)->pixels) << "the shared cache's icon";
    EXPECT_NE(offered[0].icon->pixels, offered[1].icon->pixels) << "each application its own";
}

TEST_F(Picking, LeavesOutWhatMayNotBeGrouped) {
    // A frame 250 wide is under the narrowest width allowed for grouping.
    const auto narrow = desk->addWindow(mail, {.frame = {400, 300, 250, 300}, .title = "Note"});
    const auto dialog = desk->addWindow(mail, {.frame = {400, 300, 500, 300}, .subrole = "AXDialog"});
    desk->runUntilIdle();
    auto offered = ids(engine->pickerCandidates({}));
    EXPECT_EQ(std::count(offered.begin(), offered.end(), narrow), 0) << "too narrow";
    EXPECT_EQ(std::count(offered.begin(), offered.end(), dialog), 0) << "a dialog";

    // Exclusion is by bundle id, so all of Notes is dropped and Mail's one window is left.
    EXPECT_EQ(ids(engine->pickerCandidates({"com.example.notes"})), (std::vector<std::uint32_t>{m1}))
        << "an excluded application";

    group({n1, m1});
    EXPECT_EQ(ids(engine->pickerCandidates({})), (std::vector<std::uint32_t>{n2})) << "grouped windows";
}

TEST_F(Picking, AStalledApplicationsWindowsAreNeverOffered) {
    desk->hang(mail);
    engine->markStalled(mail);
    const auto before = desk->nowNanos();
    const auto offered = ids(engine->pickerCandidates({}));
    EXPECT_EQ(std::count(offered.begin(), offered.end(), m1), 0) << "on screen and ungrouped, yet left out";
    EXPECT_EQ(offered.size(), 2u) << "the other application is still offered";
    // The clock has not moved, so the picker skipped the stalled application instead of waiting
    // for it.
    EXPECT_EQ(desk->nowNanos(), before) << "it was not asked: no messaging timeout passed";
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
    // No tab is awake to show, so the active index is left where it was.
    EXPECT_EQ(only().active, 0) << "all minimised: the active index stays";

    desk->advance(1s);
    EXPECT_EQ(only().tabs[0].rest, core::Rest::minimized) << "the re-check finds them minimised";
}

TEST_F(Extras, TheShownWindowIsMinimisedLast) {
    const auto id = group({n1, n2, m1}, 1);
    // The recording backend captures every accessibility write, so the order of the minimise
    // writes can be read back.
    const auto recorder = fixture::RecordingBackend::install();
    engine->minimizeGroup(id);
    desk->runUntilIdle();
    std::vector<std::uint32_t> order;
    for (const auto& write : recorder->writes("AXMinimized")) {
        order.push_back(platform::ax::windowNumber(write.element).second);
    }
    // With tab 1 active, n2 is written last, after n1 and m1 in strip order.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{n1, m1, n2})) << "strip order, the shown tab after the rest";
}

namespace {

// A window whose application refuses to minimise it comes back at once and is shown in place of the
// minimised active tab; only a refusal that means "no answer" marks its application.
struct Refused {
    // error is what the minimise write returns, and stalls says whether that error should mark the
    // application unresponsive.
    platform::ax::Error error;
    bool stalls;
};

// Gives each test parameter a readable name in test output.
void PrintTo(const Refused& c, std::ostream* os) {
    *os << "error " << c.error;
}

class MinimiseRefused : public test::EngineTest, public ::testing::WithParamInterface<Refused> {};

} // namespace

TEST_P(MinimiseRefused, TheRefusedWindowIsAwakeAtOnceAndShown) {
    const auto id = group({n1, m1});
    const auto recorder = fixture::RecordingBackend::install();
    // Only m1's minimise write fails; n1's goes through.
    recorder->failWrites(desk->windowElement(m1), "AXMinimized", GetParam().error);
    engine->minimizeGroup(id);
    desk->runUntilIdle();
    EXPECT_TRUE(desk->window(n1).minimized);
    EXPECT_FALSE(desk->window(m1).minimized);
    EXPECT_EQ(only().tabs[0].rest, core::Rest::minimized);
    EXPECT_FALSE(only().tabs[1].rest) << "awake before the one-second re-check";
    EXPECT_EQ(only().active, 1) << "the refused tab is shown in place of the minimised one";
    EXPECT_EQ(engine->isStalled(mail), GetParam().stalls);
    EXPECT_FALSE(engine->isStalled(notes));
}

// A general failure and an unsupported attribute are answers, so they leave Mail unmarked.
// cannotComplete and apiDisabled count as no answer, so they mark it.
INSTANTIATE_TEST_SUITE_P(Errors, MinimiseRefused,
                         ::testing::Values(Refused{platform::ax::failure, false},
                                           Refused{platform::ax::attributeUnsupported, false},
                                           Refused{platform::ax::cannotComplete, true},
                                           Refused{platform::ax::apiDisabled, true}));

TEST_F(Extras, AWindowTheApplicationDidNotMinimiseIsAwakeAfterOneSecond) {
    const auto id = group({n1, m1});
    engine->minimizeGroup(id);
    desk->runUntilIdle();
    // The application undoes the minimise after the engine recorded it; the one-second re-check
    // notices.
    desk->deminimize(m1);
    desk->advance(1s);
    EXPECT_FALSE(only().tabs[1].rest);
    EXPECT_EQ(only().tabs[0].rest, core::Rest::minimized);
    EXPECT_EQ(only().active, 1) << "the awake tab is shown";
}

TEST_F(Extras, MinimisingDoesNothingWhileAnAwakeTabsApplicationDoesNotAnswer) {
    const auto id = group({n1, m1});
    // A stalled application with an awake tab stops the whole minimise before any write.
    engine->markStalled(mail);
    engine->minimizeGroup(id);
    desk->runUntilIdle();
    EXPECT_FALSE(desk->window(n1).minimized) << "not even the other application's tabs";
    EXPECT_FALSE(only().tabs[0].rest);
}

TEST_F(Extras, MinimisingStopsAtTheFirstApplicationThatDoesNotAnswer) {
    const auto id = group({n1, m1});
    desk->hang(notes);
    desk->hang(mail);
    const auto before = desk->nowNanos();
    engine->minimizeGroup(id);
    desk->runUntilIdle();
    // Notes is asked first and times out. The engine then stops, so the total stays near one
    // timeout, not two.
    EXPECT_LE(desk->nowNanos() - before, 1'100'000'000u) << "one messaging timeout, not one per application";
    EXPECT_TRUE(engine->isStalled(notes));
    EXPECT_FALSE(engine->isStalled(mail)) << "not asked";
    EXPECT_FALSE(only().tabs[0].rest);
    EXPECT_FALSE(only().tabs[1].rest);
}

TEST_F(Extras, AGroupMovesToAnotherDisplayOnlyWhenThatDisplayExistsAndDiffers) {
    const auto second = desk->addDisplay({.frame = {1440, 0, 1920, 1080}});
    desk->runUntilIdle();
    const auto id = group({n1, n2});
    const auto start = frame(n1);

    // Moving to the display the group is already on, or to an unknown id, leaves every frame in
    // place.
    engine->moveGroupToDisplay(id, screen);
    engine->moveGroupToDisplay(id, 4242);
    desk->runUntilIdle();
    EXPECT_EQ(frame(n1), start) << "already there, or no such display";

    engine->moveGroupToDisplay(id, second);
    desk->advance(1s);
    // The second display starts at x 1440, so the shown window lands at or beyond that.
    EXPECT_GE(frame(n1).x(), 1440) << "on the second display";
    EXPECT_EQ(only().anchor, frame(n1).origin) << "the group followed its shown window";
}

TEST(ScreenArea, VisibleFrameInWindowServerCoordinatesOnePointLess) {
    auto desk = platform::sim::Desktop::virtualTime();
    desk->addDisplay({.frame = {0, 0, 1440, 900}, .visibleFrame = Rect{0, 25, 1440, 800}});
    const auto screens = platform::workspace::screens();
    ASSERT_EQ(screens.size(), 1u);
    // The 800-point visible height comes back as 799, with the origin unchanged.
    EXPECT_EQ(app::screenArea(screens[0]), (Rect{0, 25, 1440, 799}));
    // This plain test has no fixture TearDown, so it clears the installed backend itself.
    platform::install({});
}
