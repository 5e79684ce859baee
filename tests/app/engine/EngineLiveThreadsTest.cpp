// The live follow's batches and the group move's steps on real worker threads (run it under the tsan preset
// too): the work off the main thread touches only copies, and only the newest target survives.
#include "Corvane/engine/Engine.h"

#include "platform/Backend.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/sim/Desktop.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Point;
using corvane::Rect;

namespace {

class LiveThreads : public ::testing::Test {
public:
    // The real scheduler is installed before the real-time desktop is built. Four apps, each
    // answering after 1ms, get one window apiece, and all four windows are grouped with the first
    // shown. 50ms of main-queue time lets the group settle.
    void SetUp() override {
        platform::installScheduler(real);
        desk = platform::sim::Desktop::realTime({});
        desk->addDisplay({.frame = {0, 0, 1440, 900}});
        // Paired with unquiet in TearDown.
        ax::AXWindow::limitMessaging();
        for (int i = 0; i < 4; ++i) {
            const platform::Pid pid = 600 + i;
            desk->addApp({.pid = pid, .bundleID = "com.example.app" + std::to_string(pid), .name = "App"});
            desk->answerSlowly(pid, 1ms);
            windows.push_back(desk->addWindow(pid, {.frame = {100.0 + 10 * i, 100, 800, 600}}));
        }
        engine = app::Engine::make({});
        id = engine->createGroup(windows, 0, std::nullopt, std::nullopt, {});
        real->runMainFor(50ms);
    }
    void TearDown() override {
        // The engine is released first and the main queue given 10ms before the messaging limit,
        // backend and scheduler are uninstalled.
        engine.reset();
        real->runMainFor(10ms);
        ax::AXWindow::unquiet();
        platform::install({});
        platform::installScheduler({});
    }
    // Runs the main queue until the condition holds, at most two seconds.
    bool runUntil(const std::function<bool()>& done) {
        // 200 rounds of 10ms make the two-second cap. done is read once more after the loop so the
        // result reflects the final state.
        for (int i = 0; i < 200 && !done(); ++i) {
            real->runMainFor(10ms);
        }
        return done();
    }

    test::TempHome home;
    std::shared_ptr<platform::RealScheduler> real = std::make_shared<platform::RealScheduler>();
    std::shared_ptr<platform::sim::Desktop> desk;
    std::shared_ptr<app::Engine> engine;
    std::vector<std::uint32_t> windows;
    core::Uuid id;
};

TEST_F(LiveThreads, HiddenTabsParkThenFollowTheNewestFrameOnly) {
    // press marks windows[0] as held before the hidden tabs are parked. Twenty follows then arrive
    // faster than the 1ms answers complete. The test waits until no batch is busy or wanted and
    // expects every hidden window at 320,250 400x300.
    engine->press = app::Engine::Press{id, windows[0]};
    engine->parkHidden(engine->groups[0], Rect(100, 100, 800, 600));
    for (int k = 1; k <= 20; ++k) {
        engine->followHidden(id, Rect(100.0 + k, 100, 800, 600));
    }
    ASSERT_TRUE(runUntil([&] { return !engine->followBusy && !engine->followWant; }));
    for (std::size_t i = 1; i < windows.size(); ++i) {
        EXPECT_EQ(desk->window(windows[i]).axFrame, Rect(320, 250, 400, 300));
    }
    engine->press.reset();
}

TEST_F(LiveThreads, AGroupMovedByItsStripSettlesAtTheLastPoint) {
    // The twenty changed points each get 1ms of main-queue time. The ended delta 100,40 from the
    // anchor 100,100 gives 200,140, which windows[3] (started at 130,100) must also reach.
    engine->moveGroup(id, core::DragPhase::began, {0, 0});
    for (int k = 1; k <= 20; ++k) {
        engine->moveGroup(id, core::DragPhase::changed, {5.0 * k, 2.0 * k});
        real->runMainFor(1ms);
    }
    engine->moveGroup(id, core::DragPhase::ended, {100, 40});
    ASSERT_TRUE(
        runUntil([&] { return !engine->groupMove && !engine->dragging && engine->settleWork.empty(); }));
    EXPECT_EQ(engine->groups[0].anchor, (Point{200, 140}));
    EXPECT_EQ(desk->window(windows[3]).axFrame, Rect(200, 140, 800, 600));
}

} // namespace
