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

// A simulated desktop with Mail installed and a settings store in a home of its own.
struct SettingsDesk {
    SettingsDesk() {
        qputenv("HOME", home.path().toLocal8Bit());
        desk = sim::Desktop::virtualTime();
        desk->addDisplay({.frame = {0, 0, 1440, 900}});
        desk->addInstalledApp({.pid = 601,
                               .bundleID = "com.example.mail",
                               .name = "Mail",
                               .bundlePath = "/Applications/Mail.app"});
        desk->runUntilIdle();
        appkit::ensureApplication();
        store = std::make_unique<core::SettingsStore>(core::SettingsStore::defaultURL(),
                                                      std::chrono::system_clock::now());
    }
    ~SettingsDesk() {
        store.reset();
        desk->runUntilIdle();
        platform::install({});
    }
    // Draws the window now, with any drawing left pending.
    static void draw(ui::SettingsWindowController& controller) {
        controller.window().displayIfNeeded();
        benchmark::DoNotOptimize(controller.window().image().constBits());
    }
    // Closing and releasing the window is no part of what is measured.
    void release(benchmark::State& state, std::unique_ptr<ui::SettingsWindowController>& controller) {
        state.PauseTiming();
        controller->window().orderOut();
        desk->runUntilIdle();
        controller.reset();
        desk->runUntilIdle();
        state.ResumeTiming();
    }

    QTemporaryDir home;
    std::shared_ptr<sim::Desktop> desk;
    std::unique_ptr<core::SettingsStore> store;
};

void openSettingsWindow(benchmark::State& state) {
    SettingsDesk settings;
    settings.store->update([](core::Settings& s) {
        s.autoGroupApps = {"com.example.mail"};
        s.rules = {{"com.example.mail", "Inbox", "Mail"}};
    });
    for (auto _ : state) {
        auto controller = std::make_unique<ui::SettingsWindowController>(*settings.store);
        controller->select(ui::SettingsPane::grouping);
        controller->select(ui::SettingsPane::shortcuts);
        controller->show(ui::SettingsPane::general);
        // Showing draws the window; a drawing it left pending counts too.
        SettingsDesk::draw(*controller);
        settings.release(state, controller);
    }
}
BENCHMARK(openSettingsWindow)->Unit(benchmark::kMillisecond);

// The grouping pane with every list as long as an import allows, made of identifiers of applications that
// are not installed (each looked up in vain). It opens in under 50 ms.
void openGroupingPaneWithTheLongestLists(benchmark::State& state) {
    SettingsDesk settings;
    settings.store->update([](core::Settings& s) {
        s.autoGroupApps.clear();
        s.excludedApps.clear();
        s.rules.clear();
        for (std::size_t i = 0; i < core::Settings::maxImportEntries; ++i) {
            const std::string id = "org.example.tool" + std::to_string(i);
            s.autoGroupApps.insert(id + ".auto");
            s.excludedApps.insert(id + ".excluded");
            s.rules.push_back({id, "Title " + std::to_string(i), "Group"});
        }
    });
    for (auto _ : state) {
        state.PauseTiming();
        auto controller = std::make_unique<ui::SettingsWindowController>(*settings.store);
        controller->show(ui::SettingsPane::general);
        SettingsDesk::draw(*controller);
        state.ResumeTiming();
        controller->select(ui::SettingsPane::grouping);
        SettingsDesk::draw(*controller);
        settings.release(state, controller);
    }
}
BENCHMARK(openGroupingPaneWithTheLongestLists)->Unit(benchmark::kMillisecond);

} // namespace
