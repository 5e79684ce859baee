// The status menu's commands, the update dot, About and detaching newly excluded applications.
#include "Corvane/engine/Engine.h"
#include "Corvane/session/Session.h"
#include "Corvane/shell/AppShell.h"
#include "Corvane/updates/Updates.h"
#include "CorvaneUI/links/AppLinks.h"
#include "CorvaneUI/menu/AppMenu.h"
#include "CorvaneUI/menu/StatusIcon.h"
#include "core/common/CorvaneError.h"
#include "core/text/L10n.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Bundle.h"
#include "platform/appkit/StatusItem.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Updater.h"
#include "platform/workspace/Opening.h"

#include <algorithm>

namespace corvane::app {

namespace appkit = platform::appkit;
namespace dispatch = platform::dispatch;

namespace {

// A menu callback that reaches the shell while it lives.
template <class... Args>
std::function<void(Args...)> onShell(std::weak_ptr<AppShell> weak, void (AppShell::*method)(Args...)) {
    // The weak capture keeps the menu from holding the shell alive. A command that arrives after
    // the shell is gone does nothing.
    return [weak, method](Args... args) {
        if (auto self = weak.lock()) {
            ((*self).*method)(args...);
        }
    };
}

// Falls back to "dev" when the key is missing or its value is not a string.
std::string infoText(const platform::cf::Dictionary& info, std::string_view key) {
    const auto found = info.find(key);
    if (found == info.end()) {
        return "dev";
    }
    return found->second.asString().value_or("dev");
}

} // namespace

void AppShell::installMenu() {
    dispatch::assertMain();
    std::weak_ptr<AppShell> weak = weak_from_this();
    // The menu asks this provider for its state each time it needs it. Once the shell is gone, the
    // provider gives an empty state.
    menu = std::make_unique<ui::AppMenu>([weak] {
        auto self = weak.lock();
        return self ? self->menuState() : ui::AppMenuState{};
    });
    menu->onSelectGroup = onShell(weak, &AppShell::selectGroup);
    menu->onSelectTab = onShell(weak, &AppShell::selectTab);
    menu->onUngroupAll = onShell(weak, &AppShell::ungroupAll);
    menu->onRestore = onShell(weak, &AppShell::restoreGroups);
    menu->onGroupApp = onShell(weak, &AppShell::groupFrontApp);
    // A raw menu pointer is captured, so the picker runs only while that menu is still the shell's
    // current one. A callback from a replaced menu is ignored.
    menu->onPickWindows = [weak, menu = menu.get()] {
        if (auto self = weak.lock(); self && self->menu.get() == menu) {
            self->pickWindows(*menu);
        }
    };
    menu->onHelp = [] { openHelp(); };
    menu->onReport = onShell(weak, &AppShell::showReportForm);
    menu->onCheckUpdate = onShell(weak, &AppShell::checkForUpdates);
    menu->onInstallUpdate = onShell(weak, &AppShell::installUpdate);
    wireOrganizeMenu(*menu);
    menu->onAbout = onShell(weak, &AppShell::showAbout);
    menu->onOpenSettings = onShell(weak, &AppShell::openSettings);
    menu->onQuit = onShell(weak, &AppShell::quitNow);
    statusItem = menu->makeStatusItem();
    auto* button = statusItem->button();
    if (button) {
        if (auto image = appkit::bundleImage("MenuBarTemplate")) {
            image->isTemplate = true;
            image->accessibilityDescription = "Corvane";
            button->setImage(*image);
        }
        // The plain icon is kept so refreshUpdateBadge can restore it or badge a fresh copy.
        // Without a bundle image, this is whatever image the button already had.
        statusIcon = button->image();
    }
}

// The vectors run in parallel: index i of groups, icons, windows, active and groupIDs all describe
// the same engine group, in the engine's order.
ui::AppMenuState AppShell::menuState() {
    dispatch::assertMain();
    ui::AppMenuState state;
    for (const auto& group : engine->groups) {
        std::vector<std::string> titles;
        std::vector<std::optional<appkit::Image>> icons;
        std::vector<std::uint32_t> windows;
        for (const auto& tab : group.tabs) {
            titles.push_back(tab.title);
            icons.push_back(engine->apps->icon(tab.pid));
            windows.push_back(tab.windowID);
        }
        state.groups.push_back(std::move(titles));
        state.icons.push_back(std::move(icons));
        state.windows.push_back(std::move(windows));
        state.active.push_back(group.active);
        state.groupIDs.push_back(group.id);
    }
    state.canRestore = !session->pending.empty();
    state.groupApp = groupableFrontApp();
    state.update = updates->ready;
    return state;
}

void AppShell::refreshUpdateBadge() {
    dispatch::assertMain();
    auto* button = statusItem ? statusItem->button() : nullptr;
    // Does nothing until installMenu has stored a button and icon. The badge is drawn from the
    // plain icon each time, so badges never stack.
    if (!button || !statusIcon) {
        return;
    }
    if (updates->ready) {
        log("새 판 " + *updates->ready + " 있음: 메뉴 맨 위 · 아이콘 점");
        button->setImage(ui::StatusIcon::badged(*statusIcon));
        button->setAccessibilityLabel("Corvane, " + core::L10n::t("app.update.available"));
    } else {
        button->setImage(*statusIcon);
        button->setAccessibilityLabel("Corvane");
    }
    // Listeners are told in both cases, with true only when an update is ready.
    onUpdateChanged(updates->ready.has_value());
}

namespace {

// The commands that act on windows show onboarding while the permission is missing.
bool mayActOnWindows(AppShell& shell) {
    // When the shell is not active, onboarding is shown and the command is dropped.
    if (!shell.active) {
        shell.showOnboarding();
        return false;
    }
    return true;
}

// A group that went away while the menu was open is chosen as nothing.
bool stillGrouped(const Engine& engine, const core::Uuid& group) {
    // A group that ended while the menu was open is matched by id here and is skipped quietly.
    return std::any_of(engine.groups.begin(), engine.groups.end(),
                       [&](const core::TabGroup& g) { return g.id == group; });
}

} // namespace

void AppShell::selectGroup(const core::Uuid& group) {
    dispatch::assertMain();
    if (mayActOnWindows(*this) && stillGrouped(*engine, group)) {
        engine->raise(group, false);
    }
}

void AppShell::selectTab(const core::Uuid& group, std::uint32_t window) {
    dispatch::assertMain();
    if (!mayActOnWindows(*this)) {
        return;
    }
    // Both the group and the window are looked up by id, so a stale menu entry finds nothing and
    // the tab is not switched.
    const auto index = engine->groupIndex(group);
    const auto tab = index ? engine->groups[std::size_t(*index)].indexOf(window) : std::nullopt;
    if (tab) {
        log(engine->switchTab(group, *tab, std::nullopt));
    }
}

void AppShell::ungroupAll() {
    dispatch::assertMain();
    if (mayActOnWindows(*this)) {
        session->ungroupAll(false, false);
    }
}

void AppShell::restoreGroups() {
    dispatch::assertMain();
    if (mayActOnWindows(*this)) {
        log(session->restore(true));
    }
}

void AppShell::groupFrontApp() {
    dispatch::assertMain();
    if (!mayActOnWindows(*this)) {
        return;
    }
    // The candidates are computed again from the engine at click time rather than taken from the
    // menu's earlier offer, and the current exclusions apply.
    if (const auto front = engine->frontAppCandidates(store.settings().excludedApps)) {
        groupWindows(front->second);
    }
}

void AppShell::pickWindows(ui::AppMenu& from) {
    dispatch::assertMain();
    if (!mayActOnWindows(*this)) {
        return;
    }
    std::weak_ptr<AppShell> weak = weak_from_this();
    // The picker's choice goes through groupWindows, which drops any window closed in the
    // meantime.
    from.presentPicker(engine->pickerCandidates(store.settings().excludedApps),
                       [weak](std::vector<std::uint32_t> windows) {
                           if (auto self = weak.lock()) {
                               self->groupWindows(windows);
                           }
                       });
}

void AppShell::openHelp() {
    platform::workspace::openURL(ui::AppLinks::help());
}

void AppShell::checkForUpdates() {
    dispatch::assertMain();
    // Without an updater controller, the download page opens with this version and build.
    if (updates->controller) {
        updates->controller->checkForUpdates();
    } else {
        platform::workspace::openURL(ui::AppLinks::download(Updates::appVersion(), Updates::appBuild()));
    }
}

void AppShell::installUpdate() {
    dispatch::assertMain();
    updates->installOrCheck();
}

void AppShell::showAbout() {
    dispatch::assertMain();
    const auto info = appkit::mainBundleInfo();
    // The app is activated first so the About panel comes to the front.
    appkit::activate();
    appkit::orderFrontStandardAboutPanel({.applicationName = "Corvane",
                                          .applicationVersion = infoText(info, "CFBundleShortVersionString"),
                                          .version = infoText(info, "CFBundleVersion"),
                                          .applicationIcon = ui::StatusIcon::appIcon()});
}

void AppShell::openSettings() {
    showSettings(std::nullopt);
}

// Detaches one matching tab per pass and then scans again from the first group, because each
// detach changes the groups. Passes stop when no tab matches, on the first error, or after
// detachPassesMax passes.
void AppShell::detachExcluded(const std::set<std::string>& apps) {
    dispatch::assertMain();
    for (int pass = 0; pass < detachPassesMax && !engine->groups.empty(); ++pass) {
        std::optional<std::pair<core::Uuid, int>> found;
        std::string bundle;
        for (const auto& group : engine->groups) {
            const auto tab = std::find_if(group.tabs.begin(), group.tabs.end(),
                                          [&](const core::Tab& t) { return apps.contains(t.bundleID); });
            if (tab != group.tabs.end()) {
                // The pair holds the group's id and the tab's position within that group, for
                // example 2 for its third tab.
                found = {group.id, int(tab - group.tabs.begin())};
                bundle = tab->bundleID;
                break;
            }
        }
        if (!found) {
            return;
        }
        log("제외 앱이 됨: " + bundle + " 탭을 뗌");
        try {
            engine->detach(found->first, found->second, std::nullopt);
        } catch (const core::CorvaneError& error) {
            log("떼기 실패 " + error.description());
            return;
        }
    }
}

} // namespace corvane::app
