// The live follow of a dragged group of 10 tabs, one step at a time, against the window server's own share
// of that step; and the engine's answer to an accessibility move of a grouped window that is its own echo.
#include "BenchHome.h"

#include "Corvane/engine/Engine.h"
#include "platform/Backend.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using corvane::Point;
using corvane::Rect;

constexpr int tabCount = 10;

// One group of 10 windows of 10 applications, its shown window pressed as at the start of a drag.
struct DragDesk {
    DragDesk() {
        desk = platform::sim::Desktop::virtualTime();
        desk->addDisplay({.frame = {0, 0, 2560, 1440}});
        corvane::ax::AXWindow::limitMessaging();
        engine = corvane::app::Engine::make({});
        std::vector<std::uint32_t> windows;
        for (int t = 0; t < tabCount; ++t) {
            const platform::Pid pid = 500 + t;
            desk->addApp({.pid = pid, .bundleID = "com.example.app" + std::to_string(t), .name = "App"});
            windows.push_back(desk->addWindow(pid, {.frame = {100, 100, 900, 700}}));
        }
        desk->runUntilIdle();
        id = engine->createGroup(windows, 0, std::nullopt, std::nullopt, {});
        desk->advance(1s);
        shown = windows.front();
        for (const auto w : windows) {
            handles.push_back(*corvane::ax::AXWindow::find(desk->window(w).pid, w));
        }
        engine->press = corvane::app::Engine::Press{id, shown};
        engine->dragging = id;
    }
    ~DragDesk() {
        engine.reset();
        desk->runUntilIdle();
        corvane::ax::AXWindow::unquiet();
        platform::install({});
    }
    // The user's drag: the shown window one point further, as the window server moves it.
    void nudge(int k) { desk->setFrameByApp(shown, Rect(100.0 + k % 200, 100, 900, 700)); }

    BenchHome home;
    std::shared_ptr<platform::sim::Desktop> desk;
    std::shared_ptr<corvane::app::Engine> engine;
    corvane::core::Uuid id;
    std::uint32_t shown = 0;
    std::vector<corvane::ax::AXWindow> handles;
};

// Runs `step` once per iteration after the user's drag moved the shown window one point further.
template <typename Step> void eachNudge(benchmark::State& state, DragDesk& bench, Step step) {
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.nudge(++k);
        bench.desk->runUntilIdle();
        state.ResumeTiming();
        step(k);
        bench.desk->runUntilIdle();
    }
}

// One step: read the shown window's frame, move the strip and carry the 9 hidden windows along.
void BM_LiveFollowStep(benchmark::State& state) {
    DragDesk bench;
    eachNudge(state, bench, [&bench](int) { bench.engine->followStep(bench.id); });
}
BENCHMARK(BM_LiveFollowStep)->Unit(benchmark::kMicrosecond);

// The window server's share of the same step, without the engine: one description and 9 position writes.
void BM_LiveFollowWindowServerShare(benchmark::State& state) {
    DragDesk bench;
    eachNudge(state, bench, [&bench](int k) {
        benchmark::DoNotOptimize(corvane::core::windowInfo(bench.shown));
        for (std::size_t i = 1; i < bench.handles.size(); ++i) {
            bench.handles[i].setPosition(Point{100.0 + k % 200, 100});
        }
    });
}
BENCHMARK(BM_LiveFollowWindowServerShare)->Unit(benchmark::kMicrosecond);

// A move notification of the shown window during the echo period: dropped.
void BM_EchoMoveNotification(benchmark::State& state) {
    DragDesk bench;
    bench.engine->press.reset();
    bench.engine->dragging.reset();
    const auto event = corvane::app::WindowWatch::Event::axNotification(
        "AXWindowMoved", bench.desk->window(bench.shown).pid, bench.desk->windowElement(bench.shown));
    for (auto _ : state) {
        bench.engine->oursUntil = bench.desk->nowNanos() + 1'000'000'000;
        bench.engine->handle(event);
    }
}
BENCHMARK(BM_EchoMoveNotification)->Unit(benchmark::kNanosecond);

} // namespace
