/*
 * Builds the status item's menu from an AppMenuState snapshot taken each time the menu is about to
 * open. `state` supplies the snapshot, `decorate` may amend it, and the menu is emptied and
 * refilled in a fixed order: update, commands, groups, presets, then help and quit. Item actions
 * reach member callbacks that are checked when chosen, so a callback that is not set does nothing.
 * makeStatusItem attaches the menu to a status item whose button later anchors the window-picker
 * popover, and a shared flag keeps queued picker work from touching a destroyed menu.
 */
#include "CorvaneUI/menu/AppMenu.h"

#include "CorvaneUI/menu/StatusIcon.h"
#include "CorvaneUI/strip/WindowPicker.h"
#include "core/text/L10n.h"
#include "core/text/Unicode.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Popover.h"
#include "platform/appkit/StatusItem.h"
#include "platform/appkit/Symbol.h"
#include "platform/dispatch/Dispatch.h"

#include <utility>

namespace corvane::ui {

namespace appkit = platform::appkit;
namespace dispatch = platform::dispatch;
using core::L10n;

namespace {

constexpr double symbolSize = 14;

// A null name gives an item without an image.
std::optional<appkit::Image> symbol(const char* name) {
    if (!name) {
        return std::nullopt;
    }
    return appkit::symbolImage(name, symbolSize);
}

// The snapshot's parallel lists may be shorter than `groups`; a missing entry yields null instead
// of a read past the end.
template <class T> const T* entry(const std::vector<T>& list, std::size_t index) {
    return index < list.size() ? &list[index] : nullptr;
}

} // namespace

AppMenu::AppMenu(std::function<State()> state) : menu(appkit::Menu::make()), state(std::move(state)) {
    // Items keep the enabled state set on them here; the menu does not work it out itself.
    menu->autoenablesItems = false;
    // Each opening rebuilds first, so the menu shows the current state.
    menu->onWillOpen = [this](appkit::Menu&) { menuNeedsUpdate(); };
    // Also built once now, so the menu has items before its first opening.
    rebuild();
}

AppMenu::~AppMenu() {
    // The status item may keep the menu: nothing in it may reach this object any more.
    menu->onWillOpen = nullptr;
    menu->removeAllItems();
    if (popover) {
        popover->close();
    }
}

void AppMenu::menuNeedsUpdate() {
    dispatch::assertMain();
    rebuild();
}

// The item captures a pointer to the member, not the callback's value, so a callback assigned
// after the menu was built is still the one called.
appkit::MenuItem AppMenu::commandItem(const std::string& title, std::function<void()> AppMenu::*callback,
                                      const char* symbolName) {
    appkit::MenuItem item;
    item.title = title;
    item.image = symbol(symbolName);
    item.action = [this, callback](const appkit::MenuItem&) {
        dispatch::assertMain();
        if (const auto& call = this->*callback) {
            call();
        }
    };
    return item;
}

void AppMenu::rebuild() {
    dispatch::assertMain();
    // `state` is called on every rebuild; calling an empty std::function throws
    // std::bad_function_call.
    State snapshot = state();
    // `decorate` sees the snapshot before any item is made, so its changes reach every item below.
    if (decorate) {
        decorate(snapshot);
    }
    // Every rebuild replaces all items.
    menu->removeAllItems();
    if (snapshot.update) {
        menu->addItem(commandItem(L10n::t("app.menu.installUpdate", *snapshot.update),
                                  &AppMenu::onInstallUpdate, "arrow.down.circle"));
        menu->addSeparator();
    }
    if (snapshot.groupApp) {
        menu->addItem(commandItem(L10n::t("app.menu.groupApp", *snapshot.groupApp), &AppMenu::onGroupApp,
                                  "rectangle.stack"));
    }
    menu->addItem(
        commandItem(L10n::t("app.menu.pickWindows"), &AppMenu::onPickWindows, "plus.rectangle.on.rectangle"));
    auto find = commandItem(L10n::t("app.menu.findTabs"), &AppMenu::onFindTabs, "magnifyingglass");
    // The key equivalent ⌃⌥F is shown only when the find shortcut is on; the modifiers stay set
    // either way.
    find.keyEquivalent = snapshot.findShortcut ? "f" : "";
    find.keyEquivalentModifiers = platform::cg::flagControl | platform::cg::flagOption;
    // Finding tabs, like ungrouping all, needs at least one group.
    find.enabled = !snapshot.groups.empty();
    menu->addItem(std::move(find));
    menu->addSeparator();
    menu->addItem(appkit::MenuItem::sectionHeaderItem(L10n::t("app.menu.groups")));
    addGroups(snapshot);
    if (snapshot.canRestore) {
        menu->addItem(commandItem(L10n::t("app.menu.restore"), &AppMenu::onRestore));
    }
    auto ungroup = commandItem(L10n::t("app.menu.ungroupAll"), &AppMenu::onUngroupAll);
    ungroup.enabled = !snapshot.groups.empty();
    menu->addItem(std::move(ungroup));
    addPresets(snapshot);
    addHelpAndQuit();
}

// Lists are matched by index: groups[i] goes with active[i], icons[i], groupIDs[i] and windows[i].
// A missing active entry means tab 0, missing icons or windows mean none, and a missing ID leaves
// the group's items without actions.
void AppMenu::addGroups(const State& snapshot) {
    if (snapshot.groups.empty()) {
        appkit::MenuItem none;
        none.title = L10n::t("app.menu.noGroups");
        none.enabled = false;
        menu->addItem(std::move(none));
        return;
    }
    for (std::size_t i = 0; i < snapshot.groups.size(); ++i) {
        const auto& titles = snapshot.groups[i];
        const int active = entry(snapshot.active, i) ? snapshot.active[i] : 0;
        // Static empty fallbacks let `icons` and `windows` be references in either case.
        static const std::vector<std::optional<appkit::Image>> noIcons;
        const auto& icons = entry(snapshot.icons, i) ? snapshot.icons[i] : noIcons;
        // An index outside the icon list gives no image.
        const auto iconAt = [&](int index) -> std::optional<appkit::Image> {
            if (index < 0 || std::size_t(index) >= icons.size()) {
                return std::nullopt;
            }
            return icons[std::size_t(index)];
        };
        const auto* id = entry(snapshot.groupIDs, i);
        static const std::vector<std::uint32_t> noWindows;
        const auto& windows = entry(snapshot.windows, i) ? snapshot.windows[i] : noWindows;
        appkit::MenuItem item;
        item.title = groupTitle(titles, active);
        // The tag is the group's index in the snapshot.
        item.tag = int(i);
        // One tab title per line, e.g. titles "A" and "B" give "A\nB".
        for (std::size_t t = 0; t < titles.size(); ++t) {
            item.toolTip += (t ? "\n" : "") + titles[t];
        }
        item.image = iconAt(active);
        // A group item switches to that group.
        if (id) {
            item.action = [this, group = *id](const appkit::MenuItem&) {
                dispatch::assertMain();
                if (onSelectGroup) {
                    onSelectGroup(group);
                }
            };
        }
        item.submenu = appkit::Menu::make();
        // One submenu item per tab, with the active tab checked.
        for (std::size_t j = 0; j < titles.size(); ++j) {
            appkit::MenuItem tab;
            tab.title = truncateTitle(titles[j], tabTitleLimit);
            tab.tag = int(i);
            if (j < windows.size()) {
                // Stored as std::uint32_t, the type the tab action's any_cast expects; a tab past
                // the end of `windows` carries none.
                tab.representedObject = windows[j];
            }
            tab.state = int(j) == active ? appkit::ControlState::on : appkit::ControlState::off;
            tab.image = iconAt(int(j));
            if (id) {
                tab.action = [this, group = *id](const appkit::MenuItem& chosen) {
                    dispatch::assertMain();
                    // The window comes from the chosen item, so one handler serves every tab; with
                    // no window or no onSelectTab, choosing the tab selects the group.
                    const auto* window = std::any_cast<std::uint32_t>(&chosen.representedObject);
                    if (window && onSelectTab) {
                        onSelectTab(group, *window);
                    } else if (onSelectGroup) {
                        onSelectGroup(group);
                    }
                };
            }
            item.submenu->addItem(std::move(tab));
        }
        menu->addItem(std::move(item));
    }
}

// Each preset appears twice with tag k: in the main menu to open it and in the delete submenu to
// delete it. The callback receives the tag as the preset's index.
void AppMenu::addPresets(const State& snapshot) {
    if (snapshot.presets.empty()) {
        return;
    }
    menu->addSeparator();
    menu->addItem(appkit::MenuItem::sectionHeaderItem(L10n::t("app.menu.presets")));
    auto deleting = appkit::Menu::make();
    for (std::size_t k = 0; k < snapshot.presets.size(); ++k) {
        const auto choose = [this](std::function<void(int)> AppMenu::*callback) {
            return [this, callback](const appkit::MenuItem& chosen) {
                dispatch::assertMain();
                if (const auto& call = this->*callback) {
                    call(chosen.tag);
                }
            };
        };
        appkit::MenuItem open;
        open.title = snapshot.presets[k];
        open.tag = int(k);
        open.action = choose(&AppMenu::onOpenPreset);
        // Copied, not moved: the same item is then reused with the delete action.
        menu->addItem(open);
        open.action = choose(&AppMenu::onDeletePreset);
        deleting->addItem(std::move(open));
    }
    appkit::MenuItem holder;
    holder.title = L10n::t("app.menu.deletePreset");
    holder.submenu = std::move(deleting);
    menu->addItem(std::move(holder));
}

void AppMenu::addHelpAndQuit() {
    menu->addSeparator();
    auto support = appkit::Menu::make();
    // As in the main menu, the items keep the enabled state they are given.
    support->autoenablesItems = false;
    support->addItem(commandItem(L10n::t("app.menu.help"), &AppMenu::onHelp));
    support->addItem(commandItem(L10n::t("app.menu.report"), &AppMenu::onReport));
    support->addItem(commandItem(L10n::t("app.menu.checkUpdate"), &AppMenu::onCheckUpdate));
    support->addSeparator();
    support->addItem(commandItem(L10n::t("app.menu.about"), &AppMenu::onAbout));
    appkit::MenuItem help;
    help.title = L10n::t("app.menu.helpSupport");
    help.image = symbol("questionmark.circle");
    help.submenu = std::move(support);
    menu->addItem(std::move(help));
    auto settingsItem = commandItem(L10n::t("app.menu.settings"), &AppMenu::onOpenSettings, "gearshape");
    settingsItem.keyEquivalent = ",";
    menu->addItem(std::move(settingsItem));
    menu->addSeparator();
    auto quitItem = commandItem(L10n::t("app.menu.quit"), &AppMenu::onQuit);
    quitItem.keyEquivalent = "q";
    menu->addItem(std::move(quitItem));
}

// Counts graphemes, not bytes, so a flag or accented letter counts once. With limit 32, a
// 40-grapheme title keeps 31 graphemes and adds "…", 32 in all.
std::string AppMenu::truncateTitle(const std::string& title, std::size_t limit) {
    if (title.empty()) {
        return "—";
    }
    if (core::unicode::graphemeCount(title) <= limit) {
        return title;
    }
    return core::unicode::graphemePrefix(title, limit - 1) + "…";
}

std::string AppMenu::groupTitle(const std::vector<std::string>& titles, int active) {
    if (titles.empty()) {
        return "—";
    }
    // An `active` of -1 or past the end falls back to the first title.
    const std::size_t shown = active >= 0 && std::size_t(active) < titles.size() ? std::size_t(active) : 0;
    auto title = truncateTitle(titles[shown], groupTitleLimit);
    if (titles.size() > 1) {
        // E.g. three titles with active 1 give the second title followed by the "more" text for 2.
        title += " " + L10n::t("app.menu.more", int(titles.size() - 1));
    }
    return title;
}

std::shared_ptr<appkit::StatusItem> AppMenu::makeStatusItem() {
    dispatch::assertMain();
    auto item = appkit::StatusBar::statusItem();
    if (auto* button = item->button()) {
        button->setImage(StatusIcon::glyph());
        button->setAccessibilityLabel("Corvane");
    }
    // The status item shares the menu, and only a weak reference to the item is kept here, so the
    // caller holds the returned item.
    item->menu = menu;
    statusItem = item;
    return item;
}

void AppMenu::presentPicker(std::vector<WindowCandidate> candidates,
                            std::function<void(std::vector<std::uint32_t>)> onGroup) {
    dispatch::assertMain();
    const auto item = statusItem.lock();
    if (!item || !item->button()) {
        return;
    }
    // Only a weak copy of the flag enters the queued block: when this menu is destroyed, alive_
    // goes with it and the block returns before touching `this`.
    std::weak_ptr<bool> alive = alive_;
    // The popover is shown on a later turn of the main queue, not within this call.
    dispatch::async(dispatch::mainQueue(), [this, alive, candidates = std::move(candidates),
                                            onGroup = std::move(onGroup)]() mutable {
        if (alive.expired()) {
            return;
        }
        // Checked again, since the status item may be gone by the time the block runs.
        const auto shownItem = statusItem.lock();
        if (!shownItem || !shownItem->button()) {
            return;
        }
        // The earlier popover goes before the picker whose view it shows.
        popover.reset();
        picker_ = groupPicker(std::move(candidates),
                              [this, onGroup = std::move(onGroup)](std::vector<std::uint32_t> windows) {
                                  // The popover closes before the chosen windows are handed on.
                                  if (popover) {
                                      popover->close();
                                  }
                                  onGroup(std::move(windows));
                              });
        auto next = std::make_unique<appkit::Popover>();
        next->behavior = appkit::PopoverBehavior::transient;
        next->setContentView(picker_->view());
        appkit::activate();
        // Below the status item: the window server's y grows downwards.
        next->show(shownItem->button()->screenFrame(), appkit::RectEdge::maxY);
        popover = std::move(next);
    });
}

std::unique_ptr<WindowPicker> AppMenu::groupPicker(std::vector<WindowCandidate> candidates,
                                                   std::function<void(std::vector<std::uint32_t>)> onGroup) {
    // The picker takes a minimum of two windows and is given the wording for too few.
    auto picker =
        std::make_unique<WindowPicker>(std::move(candidates),
                                       WindowPicker::Wording{.title = L10n::t("tabBar.pickGroupTitle"),
                                                             .button = L10n::t("tabBar.group"),
                                                             .empty = L10n::t("tabBar.needTwo"),
                                                             .minimum = 2},
                                       std::move(onGroup));
    // The view is loaded here, so callers can use picker->view() at once, as presentPicker does.
    picker->loadView();
    return picker;
}

} // namespace corvane::ui
