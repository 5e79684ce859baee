// From a click on a tab of a strip to the window server's list showing that tab's window in front, on the
// simulated desktop with applications that answer at once: the engine, the real strip and the command hub.
#include "BenchHome.h"
#include "Corvane/engine/Engine.h"
#include "Corvane/engine/StripTabBar.h"
#include "Corvane/hub/BarSurface.h"
#include "Corvane/hub/Interaction.h"
#include "platform/Backend.h"
#include "platform/appkit/Application.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

using namespace corvane;
using namespace corvane::app;

namespace {

// Two windows of Notes and Mail are grouped into one strip; each pass clicks a tab, drains the
// desktop and checks the window server's order.
void clickOnATabToFront(benchmark::State& state) {
    BenchHome home;
    auto desk = platform::sim::Desktop::virtualTime();
    desk->addDisplay({.frame = {0, 0, 1440, 900}});
    platform::appkit::ensureApplication();
    desk->addApp({.pid = 501, .bundleID = "com.example.notes", .name = "Notes"});
    desk->addApp({.pid = 502, .bundleID = "com.example.mail", .name = "Mail"});
    // Both windows share the same frame, so only their front-to-back order tells which one is
    // visible.
    const auto a = desk->addWindow(501, {.frame = {100, 100, 800, 600}});
    const auto b = desk->addWindow(502, {.frame = {100, 100, 800, 600}});
    desk->runUntilIdle();
    auto engine = Engine::make(stripTabBarFactory());
    core::SettingsStore store(std::filesystem::path(home.folder) / "settings.json",
                              std::chrono::system_clock::now());
    auto preview = ui::DropPreview::make();
    auto hub = Interaction::make(engine, store, barSurface(preview));
    hub->start();
    const auto id = engine->createGroup({a, b}, 0, std::nullopt, std::nullopt, {});
    desk->runUntilIdle();
    // dynamic_cast to a reference throws std::bad_cast if the group's bar is not a StripTabBar.
    auto& bar = dynamic_cast<StripTabBar&>(*engine->bar(id));
    // Desktop point of a tab's centre: the cell's centre mapped into the strip's window, then
    // offset by the panel's frame as the window server holds it.
    const auto centre = [&](int index) {
        auto& strip = bar.strip();
        const auto inStrip = strip.mapTo(strip.window(), strip.cells().at(index)->geometry().center());
        const auto panel = bar.panel().serverFrame();
        return Point{panel.x() + inStrip.x(), panel.y() + inStrip.y()};
    };
    // Starts on tab 1 (window b) and alternates, so every click brings the other window forward.
    int index = 1;
    for (auto _ : state) {
        const auto wanted = index == 0 ? a : b;
        const auto at = centre(index);
        desk->mouseDown(at);
        desk->mouseUp(at);
        desk->runUntilIdle();
        const auto order = desk->windowOrder();
        // The clicked window must not come after the other in windowOrder; this check is timed as
        // part of the pass.
        if (std::find(order.begin(), order.end(), wanted) >
            std::find(order.begin(), order.end(), wanted == a ? b : a)) {
            state.SkipWithError("the clicked tab's window is not in front");
            break;
        }
        index = 1 - index;
        state.PauseTiming();
        // Virtual time moves one second between clicks, outside the measurement, so consecutive
        // clicks are a second apart.
        desk->advance(std::chrono::seconds(1));
        state.ResumeTiming();
    }
    // Teardown releases hub, engine, then preview, and drains the desktop before install({})
    // clears the backend.
    hub->stop();
    hub.reset();
    engine.reset();
    preview.reset();
    desk->runUntilIdle();
    platform::install({});
}
BENCHMARK(clickOnATabToFront);

} // namespace
