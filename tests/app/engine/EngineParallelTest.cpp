// The parallel frame setter on real threads (run it under the tsan preset too): every window of a batch is
// set from a worker thread of its own, each writing only its own result.
#include "Corvane/engine/Engine.h"

#include "platform/Backend.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/sim/Desktop.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;

namespace {

TEST(EngineParallel, ABatchOfTenWindowsIsSetOnWorkerThreads) {
    test::TempHome home;
    auto real = std::make_shared<platform::RealScheduler>();
    platform::installScheduler(real);
    auto desk = platform::sim::Desktop::realTime({});
    desk->addDisplay({.frame = {0, 0, 1440, 900}});
    ax::AXWindow::limitMessaging();
    std::vector<std::pair<ax::AXWindow, Rect>> jobs;
    for (int i = 0; i < 10; ++i) {
        const platform::Pid pid = 600 + i / 2;
        if (i % 2 == 0) {
            desk->addApp({.pid = pid, .bundleID = "com.example.app" + std::to_string(pid), .name = "App"});
            desk->answerSlowly(pid, 5ms);
        }
        const auto w = desk->addWindow(pid, {.frame = {100.0 + i, 100, 500, 400}});
        jobs.emplace_back(*ax::AXWindow::find(pid, w), Rect(20.0 * i, 40, 600, 450));
    }
    desk->hang(604);
    auto engine = app::Engine::make({});

    const auto written = engine->applyFrames(jobs);

    EXPECT_EQ(written.size(), 8u);
    for (const auto& [handle, target] : jobs) {
        if (handle.pid == 604) {
            EXPECT_EQ(written.count(handle.id), 0u);
        } else {
            EXPECT_EQ(written.count(handle.id), 1u);
            EXPECT_EQ(desk->window(handle.id).axFrame, target);
        }
    }
    EXPECT_EQ(engine->stalled, (std::set<std::int32_t>{604}));
    EXPECT_EQ(engine->sentAt.size(), 8u);

    engine.reset();
    ax::AXWindow::unquiet();
    platform::install({});
}

} // namespace
