#include "Corvane/autogroup/AutoGrouping.h"

#include <utility>

namespace corvane::app {

std::shared_ptr<AutoGrouping> AutoGrouping::make(std::shared_ptr<Engine> engine) {
    return std::shared_ptr<AutoGrouping>(new AutoGrouping(std::move(engine)));
}

AutoGrouping::AutoGrouping(std::shared_ptr<Engine> engine) : engine(std::move(engine)) {}

AutoGrouping::~AutoGrouping() = default;

void AutoGrouping::start(const core::Settings&) {
    running = true;
}

void AutoGrouping::stop() {
    running = false;
}

void AutoGrouping::settingsChanged(const core::Settings&) {}

void AutoGrouping::groupOpenWindows() {
    if (!running) {
        launchPending = true;
    }
}

} // namespace corvane::app
