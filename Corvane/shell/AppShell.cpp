#include "Corvane/shell/AppShell.h"

#include "Corvane/engine/Engine.h"

#include <utility>

namespace corvane::app {

std::shared_ptr<AppShell> AppShell::make(core::SettingsStore& store, std::shared_ptr<Engine> engine) {
    return std::shared_ptr<AppShell>(new AppShell(store, std::move(engine)));
}

AppShell::AppShell(core::SettingsStore& store, std::shared_ptr<Engine> engine)
    : store(store), engine(std::move(engine)) {}

} // namespace corvane::app
