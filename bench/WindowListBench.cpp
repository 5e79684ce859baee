// The cost of one read of the window list with 500 windows (again while nothing changed, as a poller reads
// it, and right after a change), and of one accessibility attribute read, on the simulated desktop.
#include "platform/Backend.h"
#include "platform/ax/Accessibility.h"
#include "platform/cg/WindowList.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

constexpr int windowCount = 500;
constexpr int appCount = 20;

// A desktop with 500 windows of 20 applications, installed for the benchmark's life.
struct BusyDesktop {
    BusyDesktop() {
        desk = sim::Desktop::virtualTime();
        desk->addDisplay({.frame = {0, 0, 2560, 1440}});
        for (int a = 0; a < appCount; ++a) {
            desk->addApp({.pid = 1000 + a, .bundleID = "com.example.app" + std::to_string(a), .name = "App"});
        }
        for (int i = 0; i < windowCount; ++i) {
            first =
                first ? first : desk->addWindow(1000 + i % appCount, {.frame = {double(i), 30, 800, 600}});
            if (i > 0) {
                desk->addWindow(1000 + i % appCount, {.frame = {double(i), 30, 800, 600}, .title = "Window"});
            }
        }
    }
    ~BusyDesktop() { platform::install({}); }
    std::shared_ptr<sim::Desktop> desk;
    cg::WindowNumber first = 0;
};

void windowListOf500(benchmark::State& state) {
    BusyDesktop busy;
    for (auto _ : state) {
        auto list = cg::windowList(cg::listOnScreenOnly | cg::listExcludeDesktopElements, cg::nullWindow);
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * windowCount);
}
BENCHMARK(windowListOf500);

// The same read right after a window moved, so that the list is built afresh.
void windowListOf500AfterAMove(benchmark::State& state) {
    BusyDesktop busy;
    double x = 0;
    for (auto _ : state) {
        busy.desk->setFrameByApp(busy.first, {x++, 30, 800, 600});
        auto list = cg::windowList(cg::listOnScreenOnly | cg::listExcludeDesktopElements, cg::nullWindow);
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * windowCount);
}
BENCHMARK(windowListOf500AfterAMove);

void accessibilityAttributeRead(benchmark::State& state) {
    BusyDesktop busy;
    const auto element = busy.desk->windowElement(busy.first);
    for (auto _ : state) {
        auto position = ax::copyAttribute(element, "AXPosition");
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(accessibilityAttributeRead);

} // namespace
