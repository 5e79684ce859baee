#pragma once

#include "core/store/SettingsStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::appkit {
class Window;
}

namespace corvane::ui {

enum class SettingsPane { general = 0, grouping = 1, shortcuts = 2 };

// The settings window: a sidebar of panes and the pane on show, each change one update of the settings
// store. Main thread only.
class SettingsWindowController {
public:
    using Pane = SettingsPane;

    explicit SettingsWindowController(core::SettingsStore& store);
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;
    ~SettingsWindowController();

    // That pane, or the current one again when none is given, and brings the window forward.
    void show(std::optional<Pane> pane = std::nullopt);
    void select(Pane pane);
    std::string versionLine() const;

    core::SettingsStore& store;
    // Asked before launch at login is stored; answers whether the system took the change.
    std::function<bool(bool)> onLaunchAtLoginChange;
    Pane pane = Pane::general;
    std::unique_ptr<platform::appkit::Window> window;
};

} // namespace corvane::ui
