// The input threads' work per event: one shortcut decision on the tap thread (the snapshot read under its
// lock included), and one drag sample on the drag queue with 200 on-screen windows (the window list, the
// facts of the windows under the pointer, the grouper). Both report their median and 99th percentile
// ("p50_ns", "p99_ns") and the mean processor time of the calling thread ("cpu_ns").
#include "Corvane/input/DragInput.h"
#include "Corvane/input/HotkeyInput.h"
#include "Corvane/input/Shared.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/Backend.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;
namespace cg = platform::cg;
namespace sim = platform::sim;

namespace {

constexpr platform::Pid ownPID = 100;
constexpr int windowCount = 200;
constexpr int appCount = 20;
// Queued main-queue blocks are run this often, outside the measured spans.
constexpr int drainEvery = 1000;

// The calling thread's processor time in nanoseconds: unlike the wall clock, it does not count the time the
// thread waited for a processor on a busy machine.
double threadNanos() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Per-iteration times measured by hand, so that draining queues and moving the clock stay outside them.
class Spans {
public:
    template <class F> void time(benchmark::State& state, F&& work) {
        const double cpuStart = threadNanos();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        cpu_ += threadNanos() - cpuStart;
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        spans_.push_back(seconds * 1e9);
    }
    void report(benchmark::State& state) {
        if (spans_.empty()) {
            return;
        }
        state.counters["cpu_ns"] = cpu_ / double(spans_.size());
        std::sort(spans_.begin(), spans_.end());
        state.counters["p50_ns"] = spans_[spans_.size() / 2];
        state.counters["p99_ns"] = spans_[spans_.size() * 99 / 100];
    }

private:
    std::vector<double> spans_;
    double cpu_ = 0;
};

void shortcutDecision(benchmark::State& state) {
    auto desk = sim::Desktop::virtualTime();
    desk->addDisplay({.frame = {0, 0, 1440, 900}});
    HotkeyInput input([](int, int, bool, std::uint64_t) {});
    input.withState([](HotkeyState& s) {
        core::Settings settings;
        settings.passthroughApps = {"com.example.terminal", "com.example.games"};
        s.snapshot.settings = core::hotkeySettings(settings);
        publishFront(s, "com.example.notes", FrontGroup{1, 8, 0});
    });
    cg::Event down;
    down.type = cg::keyDown;
    down.flags = cg::flagOption;
    down.setIntegerField(cg::fieldKeyboardKeycode, core::KeyCode::right);
    cg::Event up = down;
    up.type = cg::keyUp;
    Spans spans;
    int n = 0;
    for (auto _ : state) {
        spans.time(state, [&] { benchmark::DoNotOptimize(input.tap().handle(cg::keyDown, down)); });
        input.tap().handle(cg::keyUp, up);
        if (++n % drainEvery == 0) {
            desk->runUntilIdle();
        }
    }
    desk->runUntilIdle();
    spans.report(state);
    platform::install({});
}
BENCHMARK(shortcutDecision)->UseManualTime();

void dragSampleAmong200Windows(benchmark::State& state) {
    auto desk = sim::Desktop::virtualTime();
    desk->addDisplay({.frame = {0, 0, 2560, 1440}});
    for (int a = 0; a < appCount; ++a) {
        desk->addApp({.pid = 1000 + a, .bundleID = "com.example.app" + std::to_string(a), .name = "App"});
    }
    for (int i = 0; i < windowCount; ++i) {
        desk->addWindow(1000 + i % appCount,
                        {.frame = {double(10 * (i % 100)), double(30 + 4 * (i / 100)), 900, 700}});
    }
    const auto dragged = desk->addWindow(1000, {.frame = {1500, 600, 800, 600}});
    desk->runUntilIdle();

    Shared shared;
    DragInput::Sources sources;
    sources.windows = [&] { return shared.screenWindows(ownPID); };
    sources.windowAt = [&](Point p) { return shared.windowAt(p, ownPID); };
    sources.frame = [](std::uint32_t id) -> std::optional<Rect> {
        if (auto info = core::windowInfo(id)) {
            return info->rect;
        }
        return std::nullopt;
    };
    auto input = DragInput::make(sources, {}, ownPID);
    // The button stays down on the desktop (no tap runs): the poll timer must not take the press for over.
    desk->mouseDown({1600, 610});
    input->handle(DragInput::Kind::down, {1600, 610}, {});
    desk->setFrameByApp(dragged, {400, 300, 800, 600});
    Spans spans;
    int n = 0;
    double x = 500;
    for (auto _ : state) {
        desk->advance(30ms);
        x = x > 900 ? 500 : x + 1;
        spans.time(state, [&] { input->handle(DragInput::Kind::dragged, {x, 400}, {}); });
        if (++n % drainEvery == 0) {
            desk->runUntilIdle();
        }
    }
    input.reset();
    desk->runUntilIdle();
    spans.report(state);
    platform::install({});
}
BENCHMARK(dragSampleAmong200Windows)->UseManualTime();

} // namespace
