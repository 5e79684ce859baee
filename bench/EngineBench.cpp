// The engine's CPU per tab switch with 50 groups of 10 tabs (zero application latency, virtual time), and
// the cost of a parallel batch of 10 frame writes beyond its slowest window's own time (real threads).
#include "BenchGroups.h"

#include "Corvane/engine/Engine.h"
#include "platform/Backend.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using corvane::Rect;

constexpr int groupCount = 50;
constexpr int tabsPerGroup = 10;

// Whose windows the groups hold. No application has windows in two groups: activating one brings no other
// group's window forward, so that every iteration is one switch of one group (and not every group following
// along).
enum class Apps {
    // Every tab another application's window (500 applications).
    mixed,
    // Each group the windows of one application (50 applications): a switch also watches the group's other
    // windows for the application putting one of them over the raised one.
    onePerGroup,
};

struct SwitchDesk : EngineDesk {
    explicit SwitchDesk(Apps apps = Apps::mixed) {
        engine = corvane::app::Engine::make({});
        const auto owner = [apps](int g, int t) {
            return platform::Pid(apps == Apps::mixed ? 500 + g * tabsPerGroup + t : 500 + g);
        };
        for (int g = 0; g < groupCount; ++g) {
            for (int t = 0; t < (apps == Apps::mixed ? tabsPerGroup : 1); ++t) {
                const auto pid = owner(g, t);
                desk->addApp(
                    {.pid = pid, .bundleID = "com.example.app" + std::to_string(pid), .name = "App"});
            }
        }
        ids = formGroups(*desk, *engine, groupCount, tabsPerGroup, owner);
    }
    std::vector<corvane::core::Uuid> ids;
};

// The calling thread's processor time in microseconds.
double threadMicros() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// One switch, and then everything it arms (the switch check 0.4 s later) run on virtual time. The counters
// split the processor time: the switch call itself ("switchUs") and what follows it on virtual time
// ("afterUs": the front check, the echo watch, the switch check and the simulated desktop's own work).
void BM_EngineTabSwitch(benchmark::State& state, Apps apps) {
    SwitchDesk bench(apps);
    int saves = 0;
    bench.engine->onSave = [&saves] { ++saves; };
    double switchMicros = 0;
    double afterMicros = 0;
    int k = 0;
    for (auto _ : state) {
        const auto g = k % groupCount;
        const auto tab = (k / groupCount + 1) % tabsPerGroup;
        if (bench.engine->groups[g].active == tab) {
            state.SkipWithError("the tab to switch to is shown already");
            break;
        }
        const double start = threadMicros();
        benchmark::DoNotOptimize(bench.engine->switchTab(bench.ids[g], tab, std::nullopt));
        const double switched = threadMicros();
        bench.desk->advance(450ms);
        afterMicros += threadMicros() - switched;
        switchMicros += switched - start;
        ++k;
    }
    state.counters["saves"] = benchmark::Counter(saves, benchmark::Counter::kAvgIterations);
    state.counters["switchUs"] = benchmark::Counter(switchMicros, benchmark::Counter::kAvgIterations);
    state.counters["afterUs"] = benchmark::Counter(afterMicros, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_EngineTabSwitch, mixed, Apps::mixed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineTabSwitch, onePerGroup, Apps::onePerGroup)->Unit(benchmark::kMicrosecond);

// The two shares of a switch that grow with the number of windows: the state file with 500 tabs after one
// group changed (as after a switch) and with nothing changed, and one read of the simulated window server's
// list.
void BM_EngineSave(benchmark::State& state) {
    SwitchDesk bench;
    int k = 0;
    for (auto _ : state) {
        auto& group = bench.engine->groups[k % groupCount];
        group.active = (group.active + 1) % tabsPerGroup;
        bench.engine->save();
        ++k;
    }
}
BENCHMARK(BM_EngineSave)->Unit(benchmark::kMicrosecond);

void BM_EngineSaveUnchanged(benchmark::State& state) {
    SwitchDesk bench;
    for (auto _ : state) {
        bench.engine->save();
    }
}
BENCHMARK(BM_EngineSaveUnchanged)->Unit(benchmark::kMicrosecond);

void BM_WindowListRead(benchmark::State& state) {
    SwitchDesk bench;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::core::currentWindows());
    }
}
BENCHMARK(BM_WindowListRead)->Unit(benchmark::kMicrosecond);

// The batch's time beyond what its slowest window takes alone.
void BM_ParallelFrameBatch(benchmark::State& state) {
    BenchHome home;
    auto real = std::make_shared<platform::RealScheduler>();
    platform::installScheduler(real);
    auto desk = platform::sim::Desktop::realTime({});
    desk->addDisplay({.frame = {0, 0, 1440, 900}});
    corvane::ax::AXWindow::limitMessaging();
    std::vector<std::pair<corvane::ax::AXWindow, Rect>> jobs;
    for (int i = 0; i < 10; ++i) {
        const platform::Pid pid = 600 + i;
        desk->addApp({.pid = pid, .bundleID = "com.example.app" + std::to_string(i), .name = "App"});
        // Every accessibility call of the slowest application takes 1 ms.
        desk->answerSlowly(pid, std::chrono::microseconds(100 + 100 * i));
        const auto w = desk->addWindow(pid, {.frame = {100.0 + i, 100, 500, 400}});
        jobs.emplace_back(*corvane::ax::AXWindow::find(pid, w), Rect(20.0 * i, 40, 600, 450));
    }
    auto engine = corvane::app::Engine::make({});
    const std::vector<std::pair<corvane::ax::AXWindow, Rect>> slowest{jobs.back()};
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        engine->applyFrames(slowest);
        const auto b = std::chrono::steady_clock::now();
        engine->applyFrames(jobs);
        const auto c = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>((c - b) - (b - a)).count());
    }
    engine.reset();
    corvane::ax::AXWindow::unquiet();
    platform::install({});
}
BENCHMARK(BM_ParallelFrameBatch)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
