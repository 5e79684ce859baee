#pragma once

#include "core/store/SettingsStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::app {

class Engine;

// The application's shell: lives as long as the process and carries the commands of the status menu that
// act on windows. Main thread only; the class is split over files by family (AppShellExtras.cpp).
class AppShell : public std::enable_shared_from_this<AppShell> {
public:
    static std::shared_ptr<AppShell> make(core::SettingsStore& store, std::shared_ptr<Engine> engine);
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // ---- Grouping from the status menu (AppShellExtras.cpp)
    // The front application's name when the menu may offer to group its windows: not this application, not
    // excluded, answering, and with two or more ungrouped windows on screen.
    std::optional<std::string> groupableFrontApp() const;
    // One new group of those windows still on screen, in the given order, the first shown; a refusal goes
    // to the system log only.
    void groupWindows(const std::vector<std::uint32_t>& ids);

    // ---- Fields
    core::SettingsStore& store;
    const std::shared_ptr<Engine> engine;
    // Trusted and the core started: the commands that act on windows do nothing while false.
    bool active = false;

private:
    AppShell(core::SettingsStore& store, std::shared_ptr<Engine> engine);
};

} // namespace corvane::app
