// Opening the settings window the first time: the window, its sidebar and all three panes built from the
// store, on the simulated desktop.
#include "CorvaneUI/settings/SettingsWindowController.h"
#include "core/store/SettingsStore.h"
#include "platform/Backend.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace corvane;
using namespace platform;

namespace {

void openSettingsWindow(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    auto desk = sim::Desktop::virtualTime();
    desk->addDisplay({.frame = {0, 0, 1440, 900}});
    desk->addInstalledApp(
        {.pid = 601, .bundleID = "com.example.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"});
    desk->runUntilIdle();
    appkit::ensureApplication();
    core::SettingsStore store(core::SettingsStore::defaultURL(), std::chrono::system_clock::now());
    store.update([](core::Settings& s) {
        s.autoGroupApps = {"com.example.mail"};
        s.rules = {{"com.example.mail", "Inbox", "Mail"}};
    });
    for (auto _ : state) {
        auto controller = std::make_unique<ui::SettingsWindowController>(store);
        controller->select(ui::SettingsPane::grouping);
        controller->select(ui::SettingsPane::shortcuts);
        controller->show(ui::SettingsPane::general);
        // Showing draws the window; a drawing it left pending counts too.
        controller->window().displayIfNeeded();
        benchmark::DoNotOptimize(controller->window().image().constBits());
        // Closing and releasing the window is no part of opening it.
        state.PauseTiming();
        controller->window().orderOut();
        desk->runUntilIdle();
        controller.reset();
        desk->runUntilIdle();
        state.ResumeTiming();
    }
    desk->runUntilIdle();
    platform::install({});
}
BENCHMARK(openSettingsWindow)->Unit(benchmark::kMillisecond);

} // namespace
