/*
 * Drives guardian::restorePasses on a simulated desktop that runs on virtual time, so the sleeps
 * between passes cost no real time and events scheduled with desk->after fire during them. Each
 * test writes a SavedState naming an owner pid and tab groups whose windows sit away from their
 * original frames. It then runs the passes for pid 900 while collecting every log line. Finally it
 * checks the returned message, the collected lines, where the windows ended up and what the state
 * file holds afterwards.
 */
#include "CorvaneGuardian/Guardian.h"

#include "ax/AXWindow.h"
#include "ax/Restore.h"
#include "core/store/SavedState.h"
#include "platform/sim/Desktop.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvane;
using namespace std::chrono_literals;
namespace sim = platform::sim;

namespace {

constexpr std::int32_t appPid = 900; // the application that ended
constexpr platform::Pid notes = 501;
constexpr platform::Pid mail = 502;

// The watchdog's restore passes on a simulated desktop: one display with two Spaces, two applications
// whose grouped windows were moved away from their frames from before grouping.
class GuardianRestore : public ::testing::Test {
protected:
    void SetUp() override {
        desk = sim::Desktop::virtualTime();
        // One 1440 by 900 display with two Spaces.
        display = desk->addDisplay({.frame = {0, 0, 1440, 900}, .spaces = 2});
        desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
        desk->addApp({.pid = mail, .bundleID = "com.example.mail", .name = "Mail"});
        // All three windows start on the same frame, which differs from every original used below,
        // so a matching frame can only come from the passes.
        n1 = desk->addWindow(notes, {.frame = {300, 200, 700, 500}});
        n2 = desk->addWindow(notes, {.frame = {300, 200, 700, 500}});
        m1 = desk->addWindow(mail, {.frame = {300, 200, 700, 500}});
        // Runs the pending desktop work so the added apps and windows are in place before a test
        // starts.
        desk->runUntilIdle();
    }

    void TearDown() override { ax::AXWindow::unquiet(); }

    static core::TabGroup group(std::vector<core::Tab> tabs) {
        return core::TabGroup(core::Uuid::random(), std::move(tabs), 0, {300, 200});
    }
    static core::Tab tab(platform::Pid pid, std::uint32_t window, std::string bundle,
                         corvane::Rect original) {
        return core::Tab(pid, window, std::move(bundle), "", original);
    }

    void writeState(std::int32_t owner, std::vector<core::TabGroup> groups) {
        core::SavedState(owner, std::move(groups)).save(core::SavedState::file());
    }

    guardian::RestoreEnd run() {
        // Each log line from the passes is appended to lines, in order.
        return guardian::restorePasses(appPid, [this](std::string_view line) { lines.emplace_back(line); });
    }

    // Counts collected lines that start with prefix, e.g. the per-window restore prefix gives one
    // per restored tab.
    std::size_t count(std::string_view prefix) const {
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.starts_with(prefix); }));
    }

    test::TempHome home;
    std::shared_ptr<sim::Desktop> desk;
    platform::cg::DisplayId display = 0;
    std::uint32_t n1 = 0, n2 = 0, m1 = 0;
    std::vector<std::string> lines;
};

TEST_F(GuardianRestore, PutsEveryWindowBackAndEmptiesTheStateFile) {
    const corvane::Rect a{100, 100, 400, 300}, b{150, 120, 500, 350}, c{2000, 100, 600, 400};
    writeState(appPid,
               {group({tab(notes, n1, "com.example.notes", a), tab(notes, n2, "com.example.notes", b)}),
                group({tab(mail, m1, "com.example.mail", c)})});

    const auto end = run();

    EXPECT_EQ(end.message, "모두 되돌림");
    EXPECT_TRUE(end.unquiet);
    // Moves virtual time on so pending frame writes reach the windows before their frames are
    // read.
    desk->advance(1s);
    EXPECT_EQ(desk->window(n1).frame, ax::onScreen(a));
    EXPECT_EQ(desk->window(n2).frame, ax::onScreen(b));
    // Off every display: fitted onto the screen that is there now.
    EXPECT_EQ(desk->window(m1).frame, ax::onScreen(c));
    // m1's original x of 2000 is beyond the 1440-wide display, so the fitted origin must fall
    // inside the area from y 25 down.
    EXPECT_TRUE(corvane::Rect(0, 25, 1440, 874).contains(desk->window(m1).frame.origin));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "본체 900 끝남, 묶음 2개 되돌림");
    // Three restored tabs: n1 and n2 from the first group, m1 from the second.
    EXPECT_EQ(count("되돌림 "), 3u);
    const auto saved = core::SavedState::load(core::SavedState::file());
    ASSERT_TRUE(saved);
    // The file is rewritten with the ended owner's pid kept and no groups left.
    EXPECT_EQ(saved->zarnPID, appPid);
    EXPECT_TRUE(saved->groups.empty());
}

TEST_F(GuardianRestore, NothingToDoLeavesTheFileAlone) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> owner; // none: no state file
        bool withGroups;
    };
    // Each way there is nothing to restore: no file, a file owned by another pid, and the ended
    // pid's file without groups.
    const Case cases[] = {
        {"no file", std::nullopt, false},
        {"another application's file", 4321, true},
        {"no groups left", appPid, false},
    };
    for (const auto& c : cases) {
        // Each case starts without a file, so the previous case's file cannot carry over.
        std::filesystem::remove(core::SavedState::file());
        if (c.owner) {
            std::vector<core::TabGroup> groups;
            if (c.withGroups) {
                groups.push_back(group({tab(notes, n1, "com.example.notes", {100, 100, 400, 300})}));
            }
            writeState(*c.owner, groups);
        }
        // The write time shows whether the file was rewritten, even with identical content; with
        // no file, the default value is never compared.
        const auto before = std::filesystem::exists(core::SavedState::file())
                                ? std::filesystem::last_write_time(core::SavedState::file())
                                : std::filesystem::file_time_type{};
        lines.clear();
        const auto end = run();
        EXPECT_EQ(end.message, "본체 900 끝남, 되돌릴 묶음 없음") << c.name;
        EXPECT_FALSE(end.unquiet) << c.name;
        EXPECT_TRUE(lines.empty()) << c.name;
        if (c.owner) {
            EXPECT_EQ(std::filesystem::last_write_time(core::SavedState::file()), before) << c.name;
        }
    }
}

TEST_F(GuardianRestore, WindowOnAnotherSpaceComesBackOnceTheSpaceIsVisited) {
    const auto spaces = desk->spaces(display);
    ASSERT_EQ(spaces.size(), 2u);
    // m1 moves to the second Space, where the passes cannot find it until that Space is shown.
    desk->moveToSpace(m1, spaces[1]);
    const corvane::Rect a{100, 100, 400, 300}, c{200, 150, 600, 400};
    writeState(appPid,
               {group({tab(notes, n1, "com.example.notes", a), tab(mail, m1, "com.example.mail", c)})});
    // The user visits the other Space while the watchdog sleeps between passes.
    desk->after(5s, [this, space = spaces[1]] { desk->switchSpace(display, space); });

    const auto end = run();

    EXPECT_EQ(end.message, "모두 되돌림");
    EXPECT_EQ(count("못 찾음 "), 1u); // logged in the first pass only
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "못 찾은 창 1개: 다른 스페이스에 있을 수 있어 2초마다 다시 찾음"),
              1);
    // Two restore lines: n1 in the first pass, m1 once its Space has been visited.
    EXPECT_EQ(count("되돌림 "), 2u);
    EXPECT_EQ(desk->window(m1).frame, ax::onScreen(c));
}

TEST_F(GuardianRestore, TabOfAQuitApplicationIsDroppedAfterThePass) {
    desk->moveToSpace(m1, desk->spaces(display)[1]);
    writeState(appPid, {group({tab(mail, m1, "com.example.mail", {100, 100, 400, 300})}),
                        group({tab(notes, n1, "com.example.notes", {100, 100, 400, 300})})});
    // Mail quits before the passes start, so its window on the other Space can never be found.
    desk->quit(mail);

    const auto end = run();

    // Mail's tab was not found, but its application no longer runs: nothing is left to wait for.
    EXPECT_EQ(end.message, "모두 되돌림");
    // Mail's group is dropped from the file along with the restored notes group.
    EXPECT_TRUE(core::SavedState::load(core::SavedState::file())->groups.empty());
}

TEST_F(GuardianRestore, NewApplicationTakingOverStopsWithoutWriting) {
    desk->moveToSpace(m1, desk->spaces(display)[1]);
    writeState(appPid, {group({tab(mail, m1, "com.example.mail", {100, 100, 400, 300})})});
    // A new instance writes its own state while the watchdog sleeps.
    desk->after(1s, [this] { writeState(7777, {}); });

    const auto end = run();

    EXPECT_EQ(end.message, "새 본체가 떠서 그만둠");
    const auto saved = core::SavedState::load(core::SavedState::file());
    ASSERT_TRUE(saved);
    // The new owner's pid survives, so the passes stopped without writing.
    EXPECT_EQ(saved->zarnPID, 7777);
}

TEST_F(GuardianRestore, GivesUpAfterAnHourOfPasses) {
    desk->moveToSpace(m1, desk->spaces(display)[1]);
    writeState(appPid, {group({tab(mail, m1, "com.example.mail", {100, 100, 400, 300})})});
    // Virtual-time start, to measure how long the passes kept retrying.
    const auto start = desk->nowNanos();

    const auto end = run();

    EXPECT_EQ(end.message, "1시간 동안 못 찾은 창은 남김");
    // 1800 × 2 000 000 000 ns is 3600 s, the hour in the test's name.
    EXPECT_GE(desk->nowNanos() - start, std::uint64_t{1800} * 2000000000ULL);
    // The group of the tab that was never found is left in the file.
    EXPECT_EQ(core::SavedState::load(core::SavedState::file())->groups.size(), 1u);
    // Not-found is logged once, not on each of the many passes.
    EXPECT_EQ(count("못 찾음 "), 1u);
}

} // namespace
