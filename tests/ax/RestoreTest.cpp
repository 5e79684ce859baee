/*
 * Checks restoreAll, which puts each saved tab's window back at its original frame, writes one log
 * line per tab, and returns the saved state reduced to the tabs that stay. It also checks
 * onScreen, which fits a frame onto a display, and describeFrame, which prints a frame. The
 * fixture covers one kind of application per case: a normal one, one that hangs, one whose pid now
 * runs another bundle, and one without a bundle identifier. A pid that was never added stands for
 * an application that has quit. A RecordingBackend is installed last, so its read counts show how
 * many AXWindows lists each call fetched.
 */
#include "ax/Restore.h"
#include "RecordingBackend.h"

#include "platform/sim/Desktop.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::ax;
using namespace std::chrono_literals;
namespace sim = platform::sim;
using corvane::fixture::RecordingBackend;
using Lines = std::vector<std::string>;

namespace {

constexpr platform::Pid notes = 501;
constexpr platform::Pid hung = 502;
constexpr platform::Pid reused = 503;  // now runs another application than the one that was grouped
constexpr platform::Pid unnamed = 504; // runs an application without a bundle identifier
constexpr platform::Pid gone = 505;    // no longer runs

// Two displays side by side; the second is larger. Usable areas: (0, 25, 1440, 874) and
// (1440, 25, 1920, 1054), each one point shorter than its visible frame.
class Restore : public ::testing::Test {
protected:
    void SetUp() override {
        desk = sim::Desktop::virtualTime();
        desk->addDisplay({.frame = {0, 0, 1440, 900}});
        desk->addDisplay({.frame = {1440, 0, 1920, 1080}});
        desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
        desk->addApp({.pid = hung, .bundleID = "com.example.hung", .name = "Hung"});
        desk->addApp({.pid = reused, .bundleID = "com.example.other", .name = "Other"});
        desk->addApp({.pid = unnamed, .name = "Tool"});
        n1 = desk->addWindow(notes, {.frame = {500, 300, 700, 500}});
        n2 = desk->addWindow(notes, {.frame = {500, 300, 700, 500}});
        n3 = desk->addWindow(notes, {.frame = {500, 300, 700, 500}});
        h1 = desk->addWindow(hung, {.frame = {500, 300, 700, 500}});
        h2 = desk->addWindow(hung, {.frame = {500, 300, 700, 500}});
        r1 = desk->addWindow(reused, {.frame = {500, 300, 700, 500}});
        u1 = desk->addWindow(unnamed, {.frame = {500, 300, 700, 500}});
        desk->runUntilIdle();
        // The hang comes after runUntilIdle so that Hung's windows exist before it stops
        // answering.
        desk->hang(hung);
        // Installed after setup so that only the test's own reads are counted.
        recorder = RecordingBackend::install();
    }

    void TearDown() override { AXWindow::unquiet(); }

    core::Tab tab(platform::Pid pid, std::uint32_t window, std::string bundle,
                  corvane::Rect original = {100, 100, 400, 300}) {
        return core::Tab(pid, window, std::move(bundle), "", original);
    }

    core::TabGroup group(std::vector<core::Tab> tabs, int active = 0) {
        // Each group gets a fresh random id, the given active index and a zero room.
        return core::TabGroup(core::Uuid::random(), std::move(tabs), active, {0, 0});
    }

    // Builds handles straight from the desktop's elements, keyed by window number, so restoreAll
    // can find the window without fetching the application's list.
    std::map<std::uint32_t, AXWindow>
    cacheOf(std::initializer_list<std::pair<platform::Pid, std::uint32_t>> windows) {
        std::map<std::uint32_t, AXWindow> cache;
        for (const auto& [pid, number] : windows) {
            cache.emplace(number, AXWindow{desk->windowElement(number), pid, number});
        }
        return cache;
    }

    // Flattens the window ids of every remaining tab, group by group and in tab order.
    static std::vector<std::uint32_t> remaining(const core::SavedState& state) {
        std::vector<std::uint32_t> ids;
        for (const auto& g : state.groups) {
            for (const auto& t : g.tabs) {
                ids.push_back(t.windowID);
            }
        }
        return ids;
    }

    std::shared_ptr<sim::Desktop> desk;
    std::shared_ptr<RecordingBackend> recorder;
    platform::cg::WindowNumber n1 = 0, n2 = 0, n3 = 0, h1 = 0, h2 = 0, r1 = 0, u1 = 0;
};

std::string id(std::uint32_t n) {
    return std::to_string(n);
}

} // namespace

TEST_F(Restore, OneLinePerTabByTheFirstRuleThatApplies) {
    struct Case {
        const char* name;
        core::Tab tab;
        // The pids the caller already knows not to answer.
        std::set<std::int32_t> skip;
        bool cached;
        std::string line;
        bool remains;
    };
    // Each case is a state with a single tab, so each rule shows up as exactly one log line. Their
    // order matters: the known-not-answering case uses the valid, cached n1, yet is still left
    // alone.
    const std::vector<Case> cases = {
        {"put back",
         tab(notes, n1, "com.example.notes"),
         {},
         false,
         "되돌림 " + id(n1) + " com.example.notes → (100.0, 100.0, 400.0, 300.0)",
         false},
        {"known not to answer",
         tab(notes, n1, "com.example.notes"),
         {notes},
         true,
         "답 없는 앱이라 남김 " + id(n1) + " com.example.notes",
         true},
        {"application gone",
         tab(gone, 77, "com.example.gone"),
         {},
         false,
         "못 찾음(앱 없음) 77 com.example.gone",
         true},
        {"reused process identifier",
         tab(reused, r1, "com.example.old"),
         {},
         true,
         "건너뜀(다른 앱 · 묶지 않는 앱) " + id(r1) + " com.example.old",
         false},
        {"application without bundle identifier",
         tab(unnamed, u1, "com.example.tool"),
         {},
         true,
         "건너뜀(다른 앱 · 묶지 않는 앱) " + id(u1) + " com.example.tool",
         false},
        {"window not found",
         tab(notes, 9999, "com.example.notes"),
         {},
         false,
         "못 찾음 9999 com.example.notes",
         true},
        {"not answering",
         tab(hung, h1, "com.example.hung"),
         {},
         true,
         "못 옮김(앱이 답하지 않음 · 권한 없음) " + id(h1) + " com.example.hung",
         true},
    };
    for (const auto& c : cases) {
        Lines log;
        const auto cache =
            c.cached ? cacheOf({{c.tab.pid, c.tab.windowID}}) : std::map<std::uint32_t, AXWindow>{};
        const auto skip = c.skip;
        // The saved pid, 42, must pass through unchanged.
        const auto left = restoreAll(core::SavedState(42, {group({c.tab})}), cache, c.skip, log);
        EXPECT_EQ(log, Lines{c.line}) << c.name;
        EXPECT_EQ(left.zarnPID, 42) << c.name;
        EXPECT_EQ(remaining(left),
                  c.remains ? std::vector<std::uint32_t>{c.tab.windowID} : std::vector<std::uint32_t>{})
            << c.name;
        // restoreAll may add pids that fail to answer during a call, but that must not touch the
        // set the caller passed in.
        EXPECT_EQ(c.skip, skip) << c.name << ": the caller's set is unchanged";
    }
    // Only the first case moves n1, so n1 ends at its original frame.
    EXPECT_EQ(desk->window(n1).frame, (corvane::Rect{100, 100, 400, 300}));
    EXPECT_EQ(desk->window(r1).frame, (corvane::Rect{500, 300, 700, 500}))
        << "another application's window stays";
}

TEST_F(Restore, HungApplicationIsTriedOncePerCall) {
    Lines log;
    // Both Hung tabs share one call: the first is tried and fails, and that failure makes the
    // second be left without trying.
    auto left = restoreAll(
        core::SavedState(1, {group({tab(hung, h1, "com.example.hung"), tab(hung, h2, "com.example.hung")})}),
        cacheOf({{hung, h1}, {hung, h2}}), {}, log);
    EXPECT_EQ(log, (Lines{"못 옮김(앱이 답하지 않음 · 권한 없음) " + id(h1) + " com.example.hung",
                          "답 없는 앱이라 남김 " + id(h2) + " com.example.hung"}));
    EXPECT_EQ(remaining(left), (std::vector<std::uint32_t>{h1, h2}));

    log.clear();
    recorder->clear();
    // With no cache, the hung list fetch gives nothing, so both windows are reported as not found.
    // Only one AXWindows read happens, and that failed fetch does not mark Hung as not answering.
    left = restoreAll(left, {}, {}, log);
    EXPECT_EQ(log,
              (Lines{"못 찾음 " + id(h1) + " com.example.hung", "못 찾음 " + id(h2) + " com.example.hung"}));
    EXPECT_EQ(recorder->reads("AXWindows"), 1) << "one list fetch, and a failed fetch does not skip";
    EXPECT_EQ(remaining(left), (std::vector<std::uint32_t>{h1, h2}));
}

TEST_F(Restore, WindowListsAreFetchedOncePerApplication) {
    Lines log;
    // n3's saved frame lies off every display, so it comes back fitted onto the main display at
    // (40, 55).
    const auto state = core::SavedState(
        1, {group({tab(notes, n1, "com.example.notes"), tab(notes, n2, "com.example.notes")}),
            group({tab(notes, n3, "com.example.notes", {2000, 2000, 400, 300})})});
    const auto left = restoreAll(state, {}, {}, log);
    // Three tabs of one application in two groups cost a single list fetch.
    EXPECT_EQ(recorder->reads("AXWindows"), 1);
    EXPECT_TRUE(left.groups.empty());
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], "되돌림 " + id(n3) + " com.example.notes → (40.0, 55.0, 400.0, 300.0)");

    recorder->clear();
    log.clear();
    restoreAll(core::SavedState(1, {group({tab(notes, n1, "com.example.notes")})}), cacheOf({{notes, n1}}),
               {}, log);
    EXPECT_EQ(recorder->reads("AXWindows"), 0) << "a cached handle needs no list";
}

TEST_F(Restore, GroupsKeepTheirRemainingTabsAndFields) {
    // Window 77 belongs to a pid that never ran, so it stays and keeps this group alive.
    auto kept = group({tab(notes, n1, "com.example.notes"), tab(notes, n2, "com.example.notes"),
                       tab(gone, 77, "com.example.gone")},
                      2);
    kept.room = corvane::Size{1000, 800};
    // Every tab here leaves: n3 and the repeated n2 are put back, and r1's bundle no longer
    // matches what runs under its pid. So the whole group is dropped.
    const auto emptied = group(
        {tab(notes, n3, "com.example.notes"), tab(notes, n2, "com.example.notes"), tab(reused, r1, "x")});
    Lines log;
    const auto left = restoreAll(core::SavedState(9, {kept, emptied}), {}, {}, log);
    ASSERT_EQ(left.groups.size(), 1u);
    EXPECT_EQ(left.groups[0].id, kept.id);
    EXPECT_EQ(left.groups[0].active, 2) << "kept even though it now lies beyond the tabs";
    EXPECT_EQ(left.groups[0].room, kept.room);
    EXPECT_EQ(remaining(left), std::vector<std::uint32_t>{77});
    // Six lines, one per tab, including the second entry for n2.
    EXPECT_EQ(log.size(), 6u);

    log.clear();
    // An empty state gives an empty state and writes no line.
    EXPECT_TRUE(restoreAll(core::SavedState(9, {}), {}, {}, log).groups.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(Restore, OnScreenFitsOntoTheDisplayOverlappedMost) {
    struct Case {
        const char* name;
        corvane::Rect frame, expected;
    };
    // A frame is placed on the display it overlaps most. The frame at x 1300 with width 400
    // overlaps the first display by 140 and the second by 260, so it moves to the second at x
    // 1440. The frame at x 1340 with width 200 overlaps each by 100, and that tie keeps the first
    // display, shifting the frame left until it ends at 1440. A frame larger than any display
    // overlaps the second more and becomes its whole usable area.
    const Case cases[] = {
        {"on the main display", {100, 100, 400, 300}, {100, 100, 400, 300}},
        {"under the menu bar", {100, 0, 400, 300}, {100, 25, 400, 300}},
        {"off every display", {5000, 3000, 400, 300}, {40, 55, 400, 300}},
        {"mostly on the second", {1300, 100, 400, 300}, {1440, 100, 400, 300}},
        {"equal overlap keeps the first", {1340, 100, 200, 300}, {1240, 100, 200, 300}},
        {"larger than any display", {0, 0, 3000, 2000}, {1440, 25, 1920, 1054}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(onScreen(c.frame), c.expected) << c.name;
    }
}

TEST(RestoreWithoutDisplays, OnScreenLeavesTheFrame) {
    // The desktop is made only so that no display exists.
    auto desk = sim::Desktop::virtualTime();
    EXPECT_EQ(onScreen({5000, 3000, 400, 300}), (corvane::Rect{5000, 3000, 400, 300}));
}

TEST(RestoreLines, FramesInShortestDecimalForm) {
    // Numbers print in their shortest round-trip form with at least one fractional digit, so 1e5
    // prints as 100000.0 and one third keeps all sixteen digits.
    EXPECT_EQ(describeFrame({40, 55.5, 400, 0.1}), "(40.0, 55.5, 400.0, 0.1)");
    EXPECT_EQ(describeFrame({-12.25, 1e5, 1.0 / 3, 0}), "(-12.25, 100000.0, 0.3333333333333333, 0.0)");
}
