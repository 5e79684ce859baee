// The tab strip: drawing a strip of 20 tabs 1200 points wide, and laying it out again after a tab joined.
#include "CorvaneUI/strip/TabStripView.h"
#include "platform/Backend.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/Window.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

using namespace corvane;
using namespace platform;

namespace {

// Sizes of the benchmarked strip: a panel 1200 points wide holding 20 tabs.
constexpr double stripWidth = 1200;
constexpr int tabCount = 20;

// Builds count tabs with ids from 3000 upward, all of app Notes; every fourth one (i = 0, 4, 8,
// ...) is green, so 20 tabs give 5 green ones.
std::vector<ui::TabItem> tabs(int count) {
    std::vector<ui::TabItem> list;
    for (int i = 0; i < count; ++i) {
        ui::TabItem item;
        item.id = std::uint32_t(3000 + i);
        item.title = "Document " + std::to_string(i);
        item.appName = "Notes";
        item.color = i % 4 == 0 ? std::optional(core::TabColor::green) : std::nullopt;
        list.push_back(item);
    }
    return list;
}

// A virtual-time desktop with one display and a panel showing the strip with 20 tabs; the
// constructor drains pending work so each benchmark starts from a laid-out strip.
struct StripOnDesk {
    StripOnDesk() : desk(sim::Desktop::virtualTime()) {
        desk->addDisplay({.frame = {0, 0, 1440, 900}});
        appkit::ensureApplication();
        strip = std::make_unique<ui::TabStripView>();
        panel = std::make_unique<appkit::Panel>(Rect{0, 0, stripWidth, ui::TabStripView::stripHeight});
        panel->setContentView(strip.get());
        panel->setFrame(appkit::toCocoa(Rect{100, 70, stripWidth, ui::TabStripView::stripHeight}));
        panel->orderFrontRegardless();
        strip->update(tabs(tabCount), 3);
        desk->runUntilIdle();
    }
    ~StripOnDesk() {
        // Runs while desk, strip and panel still exist, since members are destroyed only after
        // this body; the strip is detached and pending work drained before install({}) clears the
        // backend.
        panel->setContentView(nullptr);
        desk->runUntilIdle();
        platform::install({});
    }
    std::shared_ptr<sim::Desktop> desk;
    std::unique_ptr<ui::TabStripView> strip;
    std::unique_ptr<appkit::Panel> panel;
};

void drawTwentyTabs(benchmark::State& state) {
    StripOnDesk s;
    for (auto _ : state) {
        // Drawing is forced on every pass even though nothing changed in between.
        s.panel->display();
        benchmark::DoNotOptimize(s.panel->image().constBits());
    }
}
BENCHMARK(drawTwentyTabs)->Unit(benchmark::kMillisecond);

void relayoutAfterAddingATab(benchmark::State& state) {
    StripOnDesk s;
    // Both lists are built once, outside the timed part.
    const auto twenty = tabs(tabCount);
    const auto twentyOne = tabs(tabCount + 1);
    for (auto _ : state) {
        // Going back to 20 tabs is untimed, so each timed update is exactly the change from 20 to
        // 21 tabs.
        state.PauseTiming();
        s.strip->update(twenty, 3);
        state.ResumeTiming();
        s.strip->update(twentyOne, 3);
    }
}
BENCHMARK(relayoutAfterAddingATab)->Unit(benchmark::kMicrosecond);

} // namespace
