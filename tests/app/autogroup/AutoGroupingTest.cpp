/*
 * Tests automatic grouping against the simulated desktop of EngineTest. Each test optionally
 * groups windows by hand, starts AutoGrouping with the fixture's settings, adds, narrows, destroys
 * or hangs windows, and moves virtual time with desk->advance and runUntilIdle so that queued
 * decisions run. It then checks the engine's groups and the automatic-grouping lines of the event
 * log. AutoGrouping is built on the engine in SetUp and released before the engine fixture tears
 * down.
 */
#include "Corvane/autogroup/AutoGrouping.h"

#include "app/engine/EngineFixture.h"
#include "core/log/EventLog.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/sim/VirtualScheduler.h"

#include <algorithm>
#include <chrono>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;

namespace {

// Automatic grouping over the engine stories' desktop (Notes with Groceries and Recipes, Mail with Inbox),
// Notes grouped by application.
class AutoGroupingTest : public test::EngineTest {
public:
    void SetUp() override {
        // The base fixture must run first, because AutoGrouping::make needs the engine it creates.
        EngineTest::SetUp();
        settings.autoGroupApps = {"com.example.notes"};
        autoGrouping = AutoGrouping::make(engine);
    }
    void TearDown() override {
        // AutoGrouping is dropped before the engine fixture tears down, so it does not outlive the
        // engine it was made with.
        autoGrouping.reset();
        EngineTest::TearDown();
    }

    void start() {
        autoGrouping->start(settings);
        // Draining the desktop lets the work that start queues finish before a test adds windows.
        desk->runUntilIdle();
    }
    // The automatic-grouping lines of the event log, without their time.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        // A log file that cannot be read gives an empty text and therefore no lines.
        const auto text = test::readFile(core::EventLog::file(false)).value_or("");
        std::size_t at = 0;
        while (at < text.size()) {
            auto end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end;
            const auto line = text.substr(at, end - at);
            // Only lines carrying the automatic-grouping category marker are kept, and only the
            // text after the marker. For example, "<time> 자동 멈춤" yields "멈춤".
            if (const auto cat = line.find(" 자동 "); cat != std::string::npos) {
                out.push_back(line.substr(cat + std::string(" 자동 ").size()));
            }
            // Stepping past the newline ends the loop once end reaches the text's size, so a last
            // line with no trailing newline is still read.
            at = end + 1;
        }
        return out;
    }
    // A line matches only when it is whole and identical; a prefix does not count.
    bool logged(const std::string& line) const {
        const auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    std::string n(std::uint32_t window) const { return std::to_string(window); }
    // Using at() makes a missing group index throw and fail the test rather than read past the
    // end.
    std::vector<std::uint32_t> tabsOf(std::size_t group) const {
        std::vector<std::uint32_t> out;
        for (const auto& tab : engine->groups.at(group).tabs) {
            out.push_back(tab.windowID);
        }
        return out;
    }

    core::Settings settings;
    std::shared_ptr<AutoGrouping> autoGrouping;
};

TEST_F(AutoGroupingTest, ANewWindowJoinsTheGroupOfItsApplicationsFrontWindow) {
    // Grouping n1 by hand makes the group that holds Notes' front window group 0, which the new
    // Notes window should join.
    group({n1, m1});
    start();
    const auto n3 = desk->addWindow(notes, {.frame = {200, 200, 700, 500}, .title = "Plans"});
    // Waiting 200 ms gives the queued decision for the new window time to run.
    desk->advance(200ms);
    desk->runUntilIdle();

    ASSERT_EQ(engine->groups.size(), 1u);
    EXPECT_EQ(tabsOf(0), (std::vector<std::uint32_t>{n1, m1, n3}));
    EXPECT_TRUE(logged("새 창 " + n(n3) + " com.example.notes"));
    EXPECT_TRUE(logged(n(n3) + ": 묶음 0 끝에 붙임 (새 창)"));
}

TEST_F(AutoGroupingTest, ASecondWindowFormsAGroupWithTheOlderOneWhichItShows) {
    // With n2 gone, n1 is Notes' only older window and is ungrouped, so the new window forms a
    // fresh group with it. Active index 1 means the new window is the one shown.
    desk->destroyWindow(n2);
    start();
    const auto n3 = desk->addWindow(notes, {.frame = {200, 200, 700, 500}, .title = "Plans"});
    desk->advance(200ms);
    desk->runUntilIdle();

    ASSERT_EQ(engine->groups.size(), 1u);
    EXPECT_EQ(tabsOf(0), (std::vector<std::uint32_t>{n1, n3}));
    EXPECT_EQ(engine->groups[0].active, 1);
    EXPECT_TRUE(logged("[" + n(n1) + ", " + n(n3) + "]: 새 묶음 (새 창)"));
}

// A group in front that holds no application grouped by application is passed over, and the group chosen
// behind it is named by its own index.
TEST_F(AutoGroupingTest, ANewWindowPassesOverFrontGroupsOfOtherApplications) {
    settings.autoGroupApps.insert("com.example.photos");
    const auto photos = desk->addApp({.pid = 610, .bundleID = "com.example.photos", .name = "Photos"});
    const auto m2 = desk->addWindow(mail, {.frame = {300, 300, 700, 500}, .title = "Sent"});
    // Mail's group is formed first (index 0) and Notes' group second (index 1). Raising m1 puts
    // Mail's group in front.
    group({m1, m2});
    group({n1, n2});
    desk->raiseByApp(m1);
    desk->runUntilIdle();
    start();

    const auto n3 = desk->addWindow(notes, {.frame = {200, 200, 700, 500}, .title = "Plans"});
    desk->advance(200ms);
    desk->runUntilIdle();
    EXPECT_EQ(tabsOf(1), (std::vector<std::uint32_t>{n1, n2, n3}));
    EXPECT_TRUE(logged(n(n3) + ": 묶음 1 끝에 붙임 (새 창)"));

    // Photos has no group and no older window: it joins the front group of any application grouped by
    // application, which is the Notes group behind Mail's.
    desk->raiseByApp(m1);
    desk->runUntilIdle();
    const auto p1 = desk->addWindow(photos, {.frame = {250, 250, 700, 500}, .title = "Album"});
    desk->advance(200ms);
    desk->runUntilIdle();
    EXPECT_EQ(tabsOf(0), (std::vector<std::uint32_t>{m1, m2}));
    EXPECT_EQ(tabsOf(1), (std::vector<std::uint32_t>{n1, n2, n3, p1}));
    EXPECT_TRUE(logged(n(p1) + ": 묶음 1 끝에 붙임 (새 창)"));
}

// The window starts 250 wide. At 150 ms it is still too narrow and is not grouped. By 550 ms it
// was widened at 300 ms and has joined, and droppedNoted stays empty because it was never given
// up.
TEST_F(AutoGroupingTest, AWindowNotReadyYetIsRetriedUntilItIs) {
    group({n1, m1});
    start();
    // Too narrow at first; the application widens it 300 ms later.
    const auto n3 = desk->addWindow(
        notes, {.frame = {200, 200, 250, 500},
                .title = "Plans",
                .late = platform::sim::LateAttributes{.after = 300ms, .size = Size{700, 500}}});
    desk->advance(150ms);
    desk->runUntilIdle();
    EXPECT_EQ(tabsOf(0).size(), 2u);
    desk->advance(400ms);
    desk->runUntilIdle();
    EXPECT_EQ(tabsOf(0), (std::vector<std::uint32_t>{n1, m1, n3}));
    EXPECT_TRUE(autoGrouping->droppedNoted.empty());
}

TEST_F(AutoGroupingTest, AWindowThatStaysNarrowIsDroppedOnceAndForgottenWhenGone) {
    start();
    const auto n3 = desk->addWindow(notes, {.frame = {200, 200, 250, 500}, .title = "Palette"});
    // 2.5 s passes the 2.0 s limit in the log line, so the window is given up once and the reason
    // is recorded.
    desk->advance(2500ms);
    desk->runUntilIdle();
    EXPECT_TRUE(engine->groups.empty());
    EXPECT_TRUE(logged(n(n3) + ": 묶지 않음 (한도 2.0초, tooNarrow)"));
    EXPECT_TRUE(autoGrouping->droppedNoted.contains(n3));
    EXPECT_TRUE(autoGrouping->queue.seen().contains(n3));

    // Once the window is gone, neither set keeps it: they would otherwise grow for the life of the process.
    desk->destroyWindow(n3);
    // Waiting 31 s after the window is destroyed lets both sets drop it, while n1, which still
    // exists, stays in the seen set.
    desk->advance(31s);
    desk->runUntilIdle();
    EXPECT_FALSE(autoGrouping->droppedNoted.contains(n3));
    EXPECT_FALSE(autoGrouping->queue.seen().contains(n3));
    EXPECT_TRUE(autoGrouping->queue.seen().contains(n1));
}

TEST_F(AutoGroupingTest, ATitleRuleGroupsTheWindowsItNamesAcrossApplications) {
    settings.autoGroupApps.clear();
    // Both rules share the same title fragment and last field, so a Notes window and a Mail window
    // whose titles contain "Trip" end up together. The "Invoice" window matches neither rule.
    settings.rules = {{"com.example.notes", "Trip", "travel"}, {"com.example.mail", "Trip", "travel"}};
    start();
    const auto t1 = desk->addWindow(notes, {.frame = {200, 200, 700, 500}, .title = "Trip plan"});
    desk->advance(200ms);
    desk->runUntilIdle();
    const auto t2 = desk->addWindow(mail, {.frame = {250, 250, 700, 500}, .title = "Re: Trip"});
    const auto other = desk->addWindow(mail, {.frame = {260, 260, 700, 500}, .title = "Invoice"});
    desk->advance(200ms);
    desk->runUntilIdle();

    ASSERT_EQ(engine->groups.size(), 1u);
    EXPECT_EQ(tabsOf(0), (std::vector<std::uint32_t>{t1, t2}));
    // The first matching window has nothing to join, so it is logged as having no place, like the
    // unmatched window.
    EXPECT_TRUE(logged(n(t1) + ": 둘 곳 없음 (그 앱의 첫 창, 새 창)"));
    EXPECT_TRUE(logged(n(other) + ": 둘 곳 없음 (그 앱의 첫 창, 새 창)"));
}

TEST_F(AutoGroupingTest, ChangingTheRulesRegroupsTheOpenWindowsOnceAfterTheLastChange) {
    settings.autoGroupApps.clear();
    start();
    auto next = settings;
    next.rules = {{"com.example.notes", "", "notes"}};
    // The changes come at 0 ms and at 500 ms. At 1400 ms, 900 ms after the last one, nothing has
    // happened yet. At 1600 ms it has, so the regroup waits for a quiet spell after the last
    // change and runs once.
    autoGrouping->settingsChanged(next);
    desk->advance(500ms);
    next.rules.push_back({"com.example.mail", "Inbox", "notes"});
    autoGrouping->settingsChanged(next);
    desk->advance(900ms);
    desk->runUntilIdle();
    EXPECT_TRUE(engine->groups.empty());

    desk->advance(200ms);
    desk->runUntilIdle();
    ASSERT_EQ(engine->groups.size(), 1u);
    EXPECT_EQ(tabsOf(0), (std::vector<std::uint32_t>{n1, n2, m1}));
    const auto all = lines();
    EXPECT_EQ(std::count(all.begin(), all.end(), n(n1) + ": 둘 곳 없음 (그 앱의 첫 창, 바뀐 규칙)"), 1);
    EXPECT_TRUE(logged("설정 바뀜: 켠 앱 [], 규칙 [\"com.example.notes\", \"com.example.mail\"], 제외 " +
                       listText(settings.excludedApps)));

    // Windows whose rule group the change left the same are not touched again.
    autoGrouping->settingsChanged(next);
    desk->advance(2s);
    desk->runUntilIdle();
    EXPECT_EQ(std::count(all.begin(), all.end(), n(n1) + ": 규칙"), 1);
}

TEST_F(AutoGroupingTest, OpenWindowsOfApplicationsGroupedByApplicationAreGroupedInTwoPasses) {
    // Mail sorts first with one window; Notes has two: Notes' group forms, then Mail's window joins it.
    settings.autoGroupApps = {"com.example.mail", "com.example.notes"};
    // Called before start, this only sets launchPending. start performs the pending grouping and
    // clears the flag.
    autoGrouping->groupOpenWindows();
    EXPECT_TRUE(engine->groups.empty());
    EXPECT_TRUE(autoGrouping->launchPending);
    start();

    EXPECT_FALSE(autoGrouping->launchPending);
    ASSERT_EQ(engine->groups.size(), 1u);
    // Notes' two windows form the group first, with n2 ahead of n1, and Mail's single window is
    // appended in the second pass.
    EXPECT_EQ(tabsOf(0), (std::vector<std::uint32_t>{n2, n1, m1}));
    EXPECT_TRUE(logged("켠 앱 com.example.mail: 열린 창 [" + n(m1) + "] 을 묶음 0 끝에"));
}

TEST_F(AutoGroupingTest, StartAndStopActOnlyOnAChange) {
    // The second start and the second stop must not log again. After stop, the engine's
    // window-created hook and the rescan timer are both cleared.
    start();
    start();
    autoGrouping->stop();
    autoGrouping->stop();
    const auto all = lines();
    EXPECT_EQ(
        std::count_if(all.begin(), all.end(), [](const std::string& l) { return l.starts_with("시작"); }), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "멈춤"), 1);
    EXPECT_FALSE(engine->onWindowCreated);
    EXPECT_FALSE(autoGrouping->rescanTimer);
}

TEST_F(AutoGroupingTest, WindowsOfAnApplicationTheRestoreAwaitsAreLeftAloneJustAfterItsLaunch) {
    // The restore is made to claim every application. Windows added 0 s and 1.5 s after Photos
    // launches are then never taken up, and quitting Photos removes its launch record.
    autoGrouping->restoreAwaits = [](const std::string&) { return true; };
    settings.autoGroupApps.insert("com.example.photos");
    start();
    const auto photos = desk->addApp({.pid = 610, .bundleID = "com.example.photos", .name = "Photos"});
    desk->runUntilIdle();
    EXPECT_TRUE(autoGrouping->launchedAt.contains(photos));
    const auto p1 = desk->addWindow(photos, {.frame = {200, 200, 700, 500}, .title = "Album"});
    desk->advance(1500ms);
    const auto p2 = desk->addWindow(photos, {.frame = {220, 220, 700, 500}, .title = "Faces"});
    desk->advance(1s);
    desk->runUntilIdle();
    EXPECT_TRUE(engine->groups.empty());
    EXPECT_FALSE(logged("새 창 " + n(p1) + " com.example.photos"));
    EXPECT_FALSE(logged("새 창 " + n(p2) + " com.example.photos"));
    desk->quit(photos);
    desk->runUntilIdle();
    EXPECT_FALSE(autoGrouping->launchedAt.contains(photos));
}

TEST_F(AutoGroupingTest, WindowsOfApplicationsASavedGroupAwaitsAreLeftAlone) {
    // The saved group claims Notes, so the new window is marked seen but never logged as a new
    // window, and it is left ungrouped.
    autoGrouping->presetAwaits = [] { return std::set<std::string>{"com.example.notes"}; };
    start();
    const auto n3 = desk->addWindow(notes, {.frame = {200, 200, 700, 500}, .title = "Plans"});
    desk->advance(500ms);
    desk->runUntilIdle();
    EXPECT_TRUE(engine->groups.empty());
    EXPECT_TRUE(autoGrouping->queue.seen().contains(n3));
    EXPECT_FALSE(logged("새 창 " + n(n3) + " com.example.notes"));
}

TEST_F(AutoGroupingTest, ANewWindowOfAHungApplicationCostsTheMainThreadAtMostOneMessagingTimeout) {
    group({n1, m1});
    start();
    // The clock's moves on the main thread, less the test's own steps, are the time main-thread work took;
    // the engine's probe of a hung application runs on a background queue and does not count.
    std::uint64_t last = platform::dispatch::uptimeNanos();
    std::chrono::nanoseconds onMain{0};
    // The hook adds to onMain every time step taken on the main thread. Subtracting the test's
    // 4000 steps of 1 ms leaves the time main-thread work cost. For example, one blocking 1 s
    // timeout gives 5000 ms − 4000 ms = 1000 ms, within the 1100 ms bound.
    desk->virtualScheduler()->setTimeMovedHook([&](std::uint64_t now) {
        if (platform::dispatch::isMain()) {
            onMain += std::chrono::nanoseconds(now - last);
        }
        last = now;
    });
    const auto n3 = desk->addWindow(notes, {.frame = {200, 200, 700, 500}, .title = "Plans"});
    desk->hang(notes);
    constexpr auto step = 1ms;
    constexpr int steps = 4000;
    for (int i = 0; i < steps; ++i) {
        desk->advance(step);
    }
    // The hook captures last and onMain by reference, so it is removed before they go out of
    // scope.
    desk->virtualScheduler()->setTimeMovedHook({});

    EXPECT_LE(onMain - steps * step, 1100ms);
    EXPECT_TRUE(engine->isStalled(notes));
    EXPECT_TRUE(logged(n(n3) + ": 묶지 않음 (한도 2.0초, 창 정보를 못 읽음)"));
    EXPECT_EQ(tabsOf(0), (std::vector<std::uint32_t>{n1, m1}));
}

// A new window's decision asks about many windows at once through this list rather than the engine's set:
// it must follow every change of the groups.
TEST_F(AutoGroupingTest, TheGroupedWindowsFollowGroupsFormedChangedAndReleased) {
    // The engine's set is copied into a vector. Comparing the two lists element by element also
    // checks that the order matches.
    const auto engineSays = [&] {
        const auto ids = engine->groupedWindowIDs();
        return std::vector<std::uint32_t>(ids.begin(), ids.end());
    };
    EXPECT_TRUE(autoGrouping->groupedWindows().empty());

    const auto id = group({n2, m1});
    EXPECT_EQ(autoGrouping->groupedWindows(), engineSays());
    EXPECT_EQ(autoGrouping->groupedWindows().size(), 2u);
    engine->attach({n1}, id, {});
    desk->runUntilIdle();
    EXPECT_EQ(autoGrouping->groupedWindows(), engineSays());
    EXPECT_TRUE(AutoGrouping::isAmong(autoGrouping->groupedWindows(), n1));

    // Detaching index 0 takes n2 out, leaving m1 and n1.
    engine->detach(id, 0, std::nullopt);
    desk->runUntilIdle();
    EXPECT_EQ(autoGrouping->groupedWindows(), engineSays());
    EXPECT_EQ(autoGrouping->groupedWindows().size(), 2u);

    desk->destroyWindow(m1);
    // One second after m1 is destroyed, its removal has reached the grouped windows.
    desk->advance(1s);
    desk->runUntilIdle();
    EXPECT_EQ(autoGrouping->groupedWindows(), engineSays());
    EXPECT_FALSE(AutoGrouping::isAmong(autoGrouping->groupedWindows(), m1));

    group({n1, n2});
    engine->ungroupAll();
    desk->runUntilIdle();
    EXPECT_TRUE(autoGrouping->groupedWindows().empty());
    EXPECT_FALSE(AutoGrouping::isAmong(autoGrouping->groupedWindows(), n1));
}

} // namespace
