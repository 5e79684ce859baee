#pragma once

#include "Corvane/hub/GroupKeys.h"
#include "Corvane/hub/StripSurface.h"
#include "Corvane/input/DragInput.h"
#include "Corvane/input/HotkeyInput.h"
#include "Corvane/input/Shared.h"
#include "core/store/SettingsStore.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Notifications.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::app {

class Engine;
class FindTabs;
class TabBar;

// The command hub: joins the input threads and every group's strip to the engine. It owns the drag and
// shortcut inputs and the state they read, turns the drag grouper's actions into groups and shortcut presses
// into tab switches, and republishes the engine's groups and the front group for the input threads. Main
// thread only; the class is split over files by family (InteractionStart.cpp, InteractionRefresh.cpp,
// InteractionCommands.cpp).
class Interaction : public std::enable_shared_from_this<Interaction> {
public:
    // While a tap cannot be made (no accessibility permission), both are tried again this often.
    static constexpr std::chrono::milliseconds tapRetryPeriod{3000};
    // An application activation is published at once and again this much later.
    static constexpr std::chrono::milliseconds activationRepublish{200};
    // A dragged-out tab's window lands with its top-left corner this far left of and above the drop point.
    static constexpr double detachOffsetX = 60;
    static constexpr double detachOffsetY = 10;

    // `findTabs`, when given, is handed the engine and the shortcut setting and opened by the strips.
    static std::shared_ptr<Interaction> make(std::shared_ptr<Engine> engine, core::SettingsStore& store,
                                             StripSurface surface,
                                             std::shared_ptr<FindTabs> findTabs = nullptr);
    Interaction(const Interaction&) = delete;
    Interaction& operator=(const Interaction&) = delete;
    ~Interaction();

    // ---- Starting and stopping, settings (InteractionStart.cpp)
    void start();
    void stop();
    void applySettings(const core::Settings& s);
    void applyUpdateAvailable();
    void startTaps();

    // ---- Publishing to the input threads (InteractionRefresh.cpp)
    void scheduleRefresh();
    void refresh();

    // ---- Commands (InteractionCommands.cpp)
    void wireBar(const core::Uuid& id, const std::shared_ptr<TabBar>& bar);
    void applyBarSettings(TabBar& bar);
    void hotkey(int key, int index, bool toggle, std::uint64_t at);
    void dragAction(const core::DragAction& action, const std::optional<corvane::Rect>& rect);
    // The strip's commands, each for the group with the id.
    static void closeTab(Engine& engine, const core::Uuid& id, int index);
    static void moveTab(Engine& engine, const core::Uuid& id, int from, int to);
    static void detachTab(Engine& engine, const core::Uuid& id, int index, corvane::Point point);
    void requestUpdate();
    static void split(Engine& engine, const core::Uuid& id, std::optional<int> index);
    static void addWindows(Engine& engine, const core::Uuid& id, const std::vector<std::uint32_t>& ids);
    // The windows the plus button offers: every application's but those the settings exclude.
    std::vector<ui::WindowCandidate> candidates();
    static void moveGroup(Engine& engine, const core::Uuid& id, core::DragPhase phase, corvane::Point offset);

    // ---- Fields
    const std::shared_ptr<Engine> engine;
    core::SettingsStore& store;
    core::Settings settings;
    const std::shared_ptr<Shared> shared;
    std::unique_ptr<HotkeyInput> hotkeys;
    std::shared_ptr<DragInput> drag;
    const StripSurface surface;
    const std::shared_ptr<FindTabs> findTabs;
    GroupKeys keys;
    std::shared_ptr<platform::dispatch::TimerSource> retry;
    bool refreshPending = false;
    std::vector<platform::workspace::ObserverToken> tokens;
    std::string lastSwitch;
    int switches = 0;
    bool updateAvailable = false;
    std::function<void()> onUpdate;

private:
    Interaction(std::shared_ptr<Engine> engine, core::SettingsStore& store, StripSurface surface,
                std::shared_ptr<FindTabs> findTabs);
    // Runs fn on the hub later on the main queue, while it lives.
    void later(std::chrono::nanoseconds delay, std::function<void(Interaction&)> fn);
};

} // namespace corvane::app
