#pragma once

#include "BenchHome.h"

#include "Corvane/engine/Engine.h"
#include "ax/AXWindow.h"
#include "platform/Backend.h"
#include "platform/sim/Desktop.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// A 2560 × 1440 desk on virtual time, with accessibility messaging limited as in the program; the owner makes
// `engine` once its applications are in place. Ending it ends the engine first and puts the platform back.
struct EngineDesk {
    EngineDesk() : desk(platform::sim::Desktop::virtualTime()) {
        desk->addDisplay({.frame = {0, 0, 2560, 1440}});
        corvane::ax::AXWindow::limitMessaging();
    }
    ~EngineDesk() {
        engine.reset();
        desk->runUntilIdle();
        corvane::ax::AXWindow::unquiet();
        platform::install({});
    }
    EngineDesk(const EngineDesk&) = delete;
    EngineDesk& operator=(const EngineDesk&) = delete;

    BenchHome home;
    std::shared_ptr<platform::sim::Desktop> desk;
    std::shared_ptr<corvane::app::Engine> engine;
};

// Forms `groups` groups of `tabs` windows, tab t of group g a window of `owner(g, t)`, in a staircase that
// keeps every group on screen, one second of virtual time apart. The groups' ids, in order.
inline std::vector<corvane::core::Uuid> formGroups(platform::sim::Desktop& desk, corvane::app::Engine& engine,
                                                   int groups, int tabs,
                                                   const std::function<platform::Pid(int, int)>& owner) {
    using namespace std::chrono_literals;
    std::vector<corvane::core::Uuid> ids;
    for (int g = 0; g < groups; ++g) {
        std::vector<std::uint32_t> windows;
        for (int t = 0; t < tabs; ++t) {
            windows.push_back(
                desk.addWindow(owner(g, t), {.frame = {40.0 * (g % 20), 30.0 + 20 * (g % 25), 900, 700}}));
        }
        desk.runUntilIdle();
        ids.push_back(engine.createGroup(windows, 0, std::nullopt, std::nullopt, {}));
        desk.advance(1s);
    }
    return ids;
}
