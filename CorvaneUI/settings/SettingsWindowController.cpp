#include "CorvaneUI/settings/SettingsWindowController.h"

#include "platform/appkit/Window.h"

namespace corvane::ui {

SettingsWindowController::SettingsWindowController(core::SettingsStore& store) : store(store) {}

SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show(std::optional<Pane> next) {
    if (next) {
        pane = *next;
    }
}

} // namespace corvane::ui
