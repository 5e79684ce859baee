/*
 * Checks how AXWindow writes window frames through accessibility on a simulated desktop with
 * virtual time, with a RecordingBackend capturing every attribute write. For an application whose
 * "AXEnhancedUserInterface" is true, a write turns it off and registers a quiet entry. The entry
 * holds a count of writes still running and a token, and each write's leaving schedules a release
 * one second later. The release turns the interface back on only if no write is running and the
 * token is unchanged. Other tests cover the size and position order, follow-up fix-up writes,
 * failures, `unquiet` and writes from several threads.
 */
#include "RecordingBackend.h"
#include "ax/AXWindow.h"
#include "ax/QuietApps.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvane;
using namespace corvane::ax;
using namespace std::chrono_literals;
namespace pax = platform::ax;
namespace sim = platform::sim;
using corvane::fixture::RecordingBackend;

namespace {

constexpr platform::Pid editor = 601; // enhanced interface on
constexpr platform::Pid plain = 602;  // no enhanced interface

class FrameWrites : public ::testing::Test {
protected:
    void SetUp() override {
        // Virtual time lets `advance` decide exactly when a scheduled release comes due.
        desk = sim::Desktop::virtualTime();
        desk->addDisplay({.frame = {0, 0, 1920, 1080}});
        desk->addApp({.pid = editor,
                      .bundleID = "com.example.editor",
                      .name = "Editor",
                      .enhancedUserInterface = true});
        desk->addApp({.pid = plain, .bundleID = "com.example.plain", .name = "Plain"});
        win = desk->addWindow(editor, {.frame = {100, 100, 800, 600}});
        other = desk->addWindow(plain, {.frame = {300, 300, 800, 600}});
        desk->runUntilIdle();
        // Installed after the desktop has settled.
        recorder = RecordingBackend::install();
    }

    void TearDown() override {
        // Switches any application still held back on and drains the scheduler, so no quiet entry
        // or pending release carries over into the next test.
        AXWindow::unquiet();
        desk->runUntilIdle();
    }

    AXWindow handle(platform::cg::WindowNumber number) {
        // Dereferences `make`'s result without a check, so the window must exist.
        return *AXWindow::make(desk->windowElement(number), desk->window(number).pid);
    }

    // The values written to "AXEnhancedUserInterface" of `pid`, in order.
    std::vector<bool> enhancedWrites(platform::Pid pid) {
        std::vector<bool> values;
        for (const auto& w : recorder->writes("AXEnhancedUserInterface")) {
            if (w.element == pax::application(pid)) {
                // A value that is not a boolean counts as false.
                values.push_back(w.value.asBool().value_or(false));
            }
        }
        return values;
    }

    // "size" and "position" for the frame writes on `number`, in order.
    std::vector<std::string> frameWrites(platform::cg::WindowNumber number) {
        std::vector<std::string> order;
        for (const auto& w : recorder->writes()) {
            if (w.element == desk->windowElement(number)) {
                // Any attribute other than size or position keeps its own name, so an unexpected
                // write still shows up in the list.
                order.push_back(w.attribute == "AXSize"       ? "size"
                                : w.attribute == "AXPosition" ? "position"
                                                              : w.attribute);
            }
        }
        return order;
    }

    std::shared_ptr<sim::Desktop> desk;
    std::shared_ptr<RecordingBackend> recorder;
    platform::cg::WindowNumber win = 0, other = 0;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(FrameWrites, WithoutEnhancedInterfaceWritesDirectly) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"absent", [] {}},
        {"false", [&] { desk->setEnhancedUserInterface(plain, false); }},
        {"unreadable",
         [&] {
             desk->overrideAttribute(pax::application(plain), "AXEnhancedUserInterface",
                                     pax::Result{pax::failure, {}});
         }},
        {"wrong type",
         [&] {
             desk->overrideAttribute(pax::application(plain), "AXEnhancedUserInterface",
                                     pax::Result{pax::success, 1});
         }},
    };
    for (const auto& c : cases) {
        // The case's setup runs before the recorder is cleared, so only the frame write's effects
        // are counted.
        c.setUp();
        recorder->clear();
        EXPECT_EQ(handle(other).setSize({500, 400}), pax::success) << c.name;
        EXPECT_EQ(enhancedWrites(plain), std::vector<bool>{}) << c.name;
        EXPECT_EQ(quietEntry(plain), std::nullopt) << c.name;
        EXPECT_EQ(desk->virtualScheduler()->pendingEntries(), 0u) << c.name << ": no release is scheduled";
        EXPECT_EQ(desk->window(other).frame.size, (corvane::Size{500, 400})) << c.name;
    }
}

TEST_F(FrameWrites, NotAnsweringApplicationIsNotWritten) {
    // A hung application answers neither the flag read nor the writes: nothing is written and no
    // quiet entry is made.
    desk->hang(editor);
    EXPECT_EQ(handle(win).setPosition({0, 0}), pax::cannotComplete);
    EXPECT_FALSE(handle(win).setFrame({0, 0, 400, 300}));
    EXPECT_EQ(frameWrites(win), Strings{});
    EXPECT_EQ(quietEntry(editor), std::nullopt);
}

TEST_F(FrameWrites, BurstSwitchesOffOnceAndOnOneSecondAfterTheLastWrite) {
    EXPECT_EQ(handle(win).setSize({700, 500}), pax::success);
    EXPECT_EQ(desk->enhancedUserInterface(editor), false);
    // After the write has left: no write running, token 1, release due at 1000 ms.
    EXPECT_EQ(quietEntry(editor), (QuietEntry{0, 1}));
    desk->advance(500ms);
    EXPECT_EQ(handle(win).setPosition({50, 60}), pax::success);
    // The second write's token 2 schedules a new release at 1500 ms.
    EXPECT_EQ(quietEntry(editor), (QuietEntry{0, 2}));
    desk->advance(999ms);
    // At 1499 ms the release due at 1000 ms has already fired, but its token 1 no longer matches.
    EXPECT_EQ(desk->enhancedUserInterface(editor), false) << "the first write's release must not act";
    desk->advance(1ms);
    EXPECT_EQ(desk->enhancedUserInterface(editor), true);
    EXPECT_EQ(quietEntry(editor), std::nullopt);
    EXPECT_EQ(enhancedWrites(editor), (std::vector<bool>{false, true}));
    EXPECT_EQ(desk->window(win).frame, (corvane::Rect{50, 60, 700, 500}));
}

TEST_F(FrameWrites, OverlappingWritesReleaseAfterBothLeft) {
    // The second write enters and leaves while the first one runs; the first leaves 300 ms later.
    EXPECT_EQ(quietly(editor,
                      [&] {
                          EXPECT_EQ(handle(win).setSize({600, 400}), pax::success);
                          EXPECT_EQ(quietEntry(editor), (QuietEntry{1, 2}));
                          platform::dispatch::sleep(300ms);
                          return pax::success;
                      }),
              pax::success);
    EXPECT_EQ(quietEntry(editor), (QuietEntry{0, 2}));
    // 300 + 700 = 1000 ms: the inner release finds no write running and token 2 unchanged, so it
    // switches the interface on.
    desk->advance(700ms); // the inner write's release: the outer one has left, nothing entered since
    EXPECT_EQ(desk->enhancedUserInterface(editor), true);
    EXPECT_EQ(quietEntry(editor), std::nullopt);
    // Any later release finds no entry and writes nothing more.
    desk->advance(1s);
    EXPECT_EQ(enhancedWrites(editor), (std::vector<bool>{false, true}));
}

TEST_F(FrameWrites, ReleaseWaitsForAWriteStillRunning) {
    quietly(editor, [&] {
        handle(win).setSize({600, 400});
        // The inner write's release comes due while this one still runs, and does nothing.
        desk->advance(1500ms);
        EXPECT_EQ(desk->enhancedUserInterface(editor), false);
        EXPECT_EQ(quietEntry(editor), (QuietEntry{1, 2}));
        return pax::success;
    });
    // The outer call left at 1500 ms, so its own release comes due at 2500 ms: nothing at 2499 ms,
    // then on at 2500 ms.
    desk->advance(999ms);
    EXPECT_EQ(desk->enhancedUserInterface(editor), false);
    desk->advance(1ms);
    EXPECT_EQ(desk->enhancedUserInterface(editor), true);
    EXPECT_EQ(enhancedWrites(editor), (std::vector<bool>{false, true}));
}

TEST_F(FrameWrites, WriteOrderFollowsShrinkingOrGrowing) {
    struct Case {
        corvane::Rect target;
        Strings order;
    };
    // The cases run in turn on one window that starts at 800 x 600. The second keeps 400 x 300,
    // and an equal size counts as not growing. The fourth goes from 1000 x 700 to 1200 x 700,
    // where a larger width alone counts as growing.
    const Case cases[] = {
        {{200, 200, 400, 300}, {"size", "position"}},  // shrinking
        {{150, 150, 400, 300}, {"size", "position"}},  // shrinking from 400 x 300 is "not growing"
        {{100, 100, 1000, 700}, {"position", "size"}}, // growing
        {{100, 100, 1200, 700}, {"position", "size"}}, // only the width grows
    };
    for (const auto& c : cases) {
        recorder->clear();
        EXPECT_TRUE(handle(win).setFrame(c.target));
        EXPECT_EQ(frameWrites(win), c.order) << c.target;
        EXPECT_EQ(desk->window(win).frame, c.target);
    }
}

TEST_F(FrameWrites, FixUpWritesOnlyBeyondOnePoint) {
    struct Case {
        const char* name;
        double maxWidth;
        Strings order;
    };
    const Case cases[] = {
        {"one point narrower", 399, {"size", "position"}},
        {"1.5 points narrower", 398.5, {"size", "position", "size"}},
    };
    for (const auto& c : cases) {
        // A fresh window of the plain application for each case, with its width capped so that the
        // 400-point target cannot be reached.
        const auto n =
            desk->addWindow(plain, {.frame = {0, 100, 800, 600}, .maxSize = corvane::Size{c.maxWidth, 2000}});
        recorder->clear();
        EXPECT_TRUE(handle(n).setFrame({0, 100, 400, 300}));
        // A cap of 399 misses the target by one point and gets no more writes; 398.5 misses by 1.5
        // and gets one more size write.
        EXPECT_EQ(frameWrites(n), c.order) << c.name;
    }
}

TEST_F(FrameWrites, OriginHalfAPointOffGetsOneMorePositionWrite) {
    const auto w = handle(other);
    // The window always reports x 10.5, half a point off the target of 10; only one extra position
    // write follows, not a loop.
    desk->overrideAttribute(w.element, "AXPosition", pax::Result{pax::success, corvane::Point{10.5, 20}});
    EXPECT_TRUE(w.setFrame({10, 20, 800, 600}));
    EXPECT_EQ(frameWrites(other), (Strings{"size", "position", "position"}));
}

TEST_F(FrameWrites, SetFrameIsFalseOnlyWhenTheApplicationDoesNotAnswer) {
    const auto n = desk->addWindow(plain, {.frame = {0, 100, 800, 600}, .resizable = false});
    // A window that is not resizable rejects the size, yet it answered, so setFrame still reports
    // success.
    EXPECT_TRUE(handle(n).setFrame({0, 100, 400, 300})) << "a rejected size still counts as answered";
    recorder->failWrites("AXSize", pax::cannotComplete);
    recorder->clear();
    // With every size write failing, both calls stop after their first size write and never write
    // the position.
    EXPECT_EQ(handle(other).writeFrame({0, 0, 400, 300}), pax::cannotComplete);
    EXPECT_FALSE(handle(other).setFrame({0, 0, 400, 300}));
    EXPECT_EQ(frameWrites(other), (Strings{"size", "size"})) << "the first failing write ends the operation";
}

TEST_F(FrameWrites, UnquietSwitchesEveryHeldApplicationBackOn) {
    recorder->clear();
    AXWindow::unquiet();
    // Nothing is held, so `unquiet` writes nothing.
    EXPECT_TRUE(recorder->writes().empty());

    handle(win).setSize({500, 500});
    EXPECT_EQ(desk->enhancedUserInterface(editor), false);
    // Switches the interface on at once and drops the entry, so the release still pending later
    // finds nothing to do.
    AXWindow::unquiet();
    EXPECT_EQ(desk->enhancedUserInterface(editor), true);
    EXPECT_EQ(quietEntry(editor), std::nullopt);
    desk->advance(2s);
    EXPECT_EQ(enhancedWrites(editor), (std::vector<bool>{false, true})) << "the pending release does nothing";
}

// Frame writes come from several threads at once; the registry must keep the interface off until the
// last of them has left, and switch it on exactly once.
TEST_F(FrameWrites, WritesFromSeveralThreads) {
    constexpr int threads = 4;
    constexpr int writesEach = 20;
    std::vector<std::shared_ptr<platform::dispatch::Thread>> workers;
    const auto w = handle(win);
    for (int t = 0; t < threads; ++t) {
        workers.push_back(
            platform::dispatch::Thread::start("writer", platform::dispatch::QoS::userInitiated, [w, t] {
                for (int i = 0; i < writesEach; ++i) {
                    w.setPosition({double(10 * t), double(i)});
                }
            }));
    }
    for (const auto& worker : workers) {
        worker->join();
    }
    // Writers that find no entry at the same moment may each make one (the lock guards only the map), so
    // the exact token and the number of switch-offs depend on the interleaving; the outcome does not.
    ASSERT_TRUE(quietEntry(editor));
    EXPECT_EQ(quietEntry(editor)->count, 0);
    EXPECT_GE(quietEntry(editor)->token, 1);
    // The token is at least one write and at most the 4 x 20 writes made in all.
    EXPECT_LE(quietEntry(editor)->token, threads * writesEach);
    desk->advance(1s);
    EXPECT_EQ(quietEntry(editor), std::nullopt);
    EXPECT_EQ(desk->enhancedUserInterface(editor), true);
    const auto writes = enhancedWrites(editor);
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes.back(), true);
    // There may be several switch-off writes, but exactly one switch-on, and it is the last write.
    EXPECT_EQ(std::count(writes.begin(), writes.end(), true), 1);
}
