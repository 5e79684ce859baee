#pragma once

#include "CorvaneUI/menu/AppMenuState.h"
#include "CorvaneUI/strip/WindowCandidate.h"
#include "core/common/Uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::appkit {
struct MenuItem;
class Menu;
class Popover;
class StatusItem;
} // namespace platform::appkit

namespace corvane::ui {

class WindowPicker;

// The menu under the status item: rebuilt from a fresh snapshot each time it opens, every choice handed to
// a callback. It knows nothing of groups or settings. Main thread only.
class AppMenu {
public:
    using State = AppMenuState;

    explicit AppMenu(std::function<State()> state);
    AppMenu(const AppMenu&) = delete;
    AppMenu& operator=(const AppMenu&) = delete;
    ~AppMenu();

    void rebuild();
    void menuNeedsUpdate();
    std::shared_ptr<platform::appkit::StatusItem> makeStatusItem();
    void presentPicker(std::vector<WindowCandidate> candidates,
                       std::function<void(std::vector<std::uint32_t>)> onGroup);
    std::unique_ptr<WindowPicker> groupPicker(std::vector<WindowCandidate> candidates,
                                              std::function<void(std::vector<std::uint32_t>)> onGroup);
    // At most `limit` characters as the user sees them: a longer title ends in "…", an empty one is "—".
    static std::string truncateTitle(const std::string& title, std::size_t limit);
    // The shown tab's title (the first when `active` is outside) and "+N more" for the others.
    static std::string groupTitle(const std::vector<std::string>& titles, int active);

    static constexpr std::size_t tabTitleLimit = 48;
    static constexpr std::size_t groupTitleLimit = 32;

    // ---- Fields
    std::function<void(State&)> decorate;
    std::function<void()> onFindTabs;
    std::function<void(int)> onOpenPreset;
    std::function<void(int)> onDeletePreset;
    const std::shared_ptr<platform::appkit::Menu> menu;
    const std::function<State()> state;
    std::function<void(const core::Uuid&)> onSelectGroup;
    // The group and the window of the chosen tab.
    std::function<void(const core::Uuid&, std::uint32_t)> onSelectTab;
    std::function<void()> onUngroupAll;
    std::function<void()> onRestore;
    std::function<void()> onGroupApp;
    std::function<void()> onPickWindows;
    std::function<void()> onHelp;
    std::function<void()> onReport;
    std::function<void()> onCheckUpdate;
    std::function<void()> onInstallUpdate;
    std::function<void()> onAbout;
    std::function<void()> onOpenSettings;
    std::function<void()> onQuit;
    std::weak_ptr<platform::appkit::StatusItem> statusItem;
    std::unique_ptr<platform::appkit::Popover> popover;

private:
    void addGroups(const State& snapshot);
    void addPresets(const State& snapshot);
    void addHelpAndQuit();
    // An item whose choice runs `callback` when it is set.
    platform::appkit::MenuItem commandItem(const std::string& title, std::function<void()> AppMenu::*callback,
                                           const char* symbol = nullptr);

    // The picker shown in the popover.
    std::unique_ptr<WindowPicker> picker_;
    // Gone with this menu: work queued for later checks it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace corvane::ui
