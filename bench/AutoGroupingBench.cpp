// Deciding for one new window with 50 groups of 4 tabs on screen (zero application latency, virtual
// time): automatic grouping's queue, the window's readiness through accessibility, and the decision, for
// a window of an application that no group holds (it is left alone, after every group was looked at);
// and the decision alone for a window whose application's group it joins.
#include "BenchGroups.h"

#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/engine/Engine.h"
#include "core/decide/AutoGroupDecision.h"
#include "platform/Backend.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

using namespace std::chrono_literals;

constexpr int groupCount = 50;
constexpr int tabsPerGroup = 4;
constexpr int appCount = 10;
constexpr platform::Pid newApp = 900;
const std::string newBundle = "com.example.new";

std::chrono::nanoseconds threadCPU() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

struct GroupedDesk : EngineDesk {
    GroupedDesk() {
        for (int a = 0; a < appCount; ++a) {
            desk->addApp({.pid = 500 + a, .bundleID = "com.example.app" + std::to_string(a), .name = "App"});
        }
        desk->addApp({.pid = newApp, .bundleID = newBundle, .name = "New"});
        engine = corvane::app::Engine::make({});
        formGroups(*desk, *engine, groupCount, tabsPerGroup,
                   [](int g, int t) { return 500 + (g + t) % appCount; });
        autoGrouping = corvane::app::AutoGrouping::make(engine);
        autoGrouping->apps = {newBundle};
        autoGrouping->sameApp = {newBundle};
        desk->runUntilIdle();
    }
    ~GroupedDesk() { autoGrouping.reset(); }

    std::shared_ptr<corvane::app::AutoGrouping> autoGrouping;
};

// From the window's report to the decision: queued, judged ready on the next tick, placed.
void BM_NewWindowRoad(benchmark::State& state) {
    GroupedDesk bench;
    std::chrono::nanoseconds cpu{0};
    for (auto _ : state) {
        const auto window = bench.desk->addWindow(newApp, {.frame = {300, 200, 800, 600}, .title = "Draft"});
        bench.desk->runUntilIdle();
        const auto reported = corvane::ax::AXWindow::find(newApp, window);
        if (!reported) {
            state.SkipWithError("the new window has no accessibility element");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const auto startCPU = threadCPU();
        bench.autoGrouping->windowCreated(*reported);
        bench.autoGrouping->tick();
        cpu += threadCPU() - startCPU;
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!bench.autoGrouping->queue.items().empty() || bench.engine->groups.size() != groupCount) {
            state.SkipWithError("the window was not decided on, or was grouped");
            break;
        }
        bench.desk->destroyWindow(window);
        bench.desk->runUntilIdle();
    }
    // The processor time of the timed part alone, which a busy machine does not stretch as it does the time.
    state.counters["cpu_us"] =
        benchmark::Counter(static_cast<double>(cpu.count()) / 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NewWindowRoad)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The decision's own share: the groups by recency and where the window goes.
void BM_NewWindowDecisionAlone(benchmark::State& state) {
    GroupedDesk bench;
    const auto windows = corvane::app::normalWindows();
    std::vector<std::uint32_t> numbers;
    for (const auto& win : windows) {
        numbers.push_back(win.id);
    }
    const std::set<std::string> enabled{"com.example.app7"};
    for (auto _ : state) {
        const auto order = corvane::core::groupsByRecency(bench.engine->groups, numbers);
        std::vector<corvane::core::GroupApps> groupApps;
        for (const int index : order) {
            corvane::core::GroupApps entry{index, {}};
            for (const auto& tab : bench.engine->groups[static_cast<std::size_t>(index)].tabs) {
                entry.bundleIDs.push_back(tab.bundleID);
            }
            groupApps.push_back(std::move(entry));
        }
        benchmark::DoNotOptimize(
            corvane::core::autoGroupDecision("com.example.app7", 99999, groupApps, {}, enabled));
    }
}
BENCHMARK(BM_NewWindowDecisionAlone)->Unit(benchmark::kMicrosecond);

} // namespace
