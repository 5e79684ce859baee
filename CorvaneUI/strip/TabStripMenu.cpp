// The strip's context menu: built afresh for every opening, its items find their tab by window number.
#include "CorvaneUI/strip/TabStripView.h"

#include "CorvaneUI/form/ViewWindow.h"
#include "CorvaneUI/strip/TabColorStyle.h"
#include "core/text/L10n.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/Dispatch.h"

#include <any>

namespace corvane::ui {

using namespace platform;
using appkit::MenuItem;

namespace {

constexpr int splitOffTag = -1;

// The tag holds the window number of the tab the item acts on, a display id, or 0 for group-wide
// items, so the handler can find its target when the item is chosen rather than when the menu is
// built. Passing nullptr leaves the item with no action, as submenu parents do.
MenuItem item(const char* key, int tag, std::function<void(const MenuItem&)> action) {
    MenuItem m;
    m.title = core::L10n::t(key);
    m.tag = tag;
    m.action = std::move(action);
    return m;
}

// An empty intersection counts as zero, so otherDisplays never picks a display the window does not
// touch.
double area(const Rect& r) {
    return r.isEmpty() ? 0 : r.width() * r.height();
}

} // namespace

// Returns null, and so opens no menu, while a drag is in progress or when the point lies on no
// tab. The tab is copied, so later changes to items_ do not affect the menu while it is built.
std::shared_ptr<appkit::Menu> TabStripView::menuFor(Point local) {
    dispatch::assertMain();
    if (drag_) {
        return nullptr;
    }
    const auto i = tabIndexAt(local);
    if (!i) {
        return nullptr;
    }
    const TabItem tab = items_[std::size_t(*i)];
    const int id = int(tab.id);
    // act binds a member handler that reads the chosen item, and plain binds one that ignores it.
    // Both go through menuAction, so a choice made after the strip is gone does nothing.
    auto act = [this](void (TabStripView::*action)(const MenuItem&)) {
        return menuAction([this, action](const MenuItem& chosen) { (this->*action)(chosen); });
    };
    auto plain = [this](void (TabStripView::*action)()) {
        return menuAction([this, action](const MenuItem&) { (this->*action)(); });
    };
    auto menu = appkit::Menu::make();
    menu->addItem(item("tabBar.removeFromGroup", id, act(&TabStripView::menuDetach)));
    menu->addItem(item("tabBar.close", id, act(&TabStripView::menuClose)));
    menu->addSeparator();
    menu->addItem(item("tabBar.rename", id, act(&TabStripView::menuRename)));
    menu->addItem(colorItem(tab.id, tab));
    menu->addItem(item(tab.pinned ? "tabBar.unpin" : "tabBar.pin", id, act(&TabStripView::menuPin)));
    // A paired tab gets the split submenu. Otherwise Split Right has no action when the tab is the
    // active one or is dimmed.
    if (tab.paired) {
        menu->addItem(splitItem(tab));
    } else {
        const bool shown = *i == active_;
        menu->addItem(
            item("tabBar.splitRight", id, shown || tab.dimmed ? nullptr : act(&TabStripView::menuSplit)));
    }
    menu->addSeparator();
    // With one other display the move item targets it directly, its tag being that display's id.
    // With several, a submenu lists them. With none, no move item is added.
    const auto others = otherDisplays();
    if (others.size() == 1) {
        menu->addItem(
            item("tabBar.moveToDisplay", int(others.front().id), act(&TabStripView::menuMoveToDisplay)));
    } else if (others.size() > 1) {
        auto sub = appkit::Menu::make();
        for (const auto& display : others) {
            MenuItem m;
            m.title = display.name;
            m.tag = int(display.id);
            m.action = act(&TabStripView::menuMoveToDisplay);
            sub->addItem(m);
        }
        MenuItem move = item("tabBar.moveToDisplay", 0, nullptr);
        move.submenu = sub;
        menu->addItem(move);
    }
    // Group-wide items keep tag 0 because their handlers never read it.
    menu->addItem(item("tabBar.savePreset", 0, plain(&TabStripView::menuSavePreset)));
    menu->addItem(item("tabBar.minimizeGroup", 0, plain(&TabStripView::menuMinimizeGroup)));
    menu->addItem(item("tabBar.ungroup", 0, plain(&TabStripView::menuUngroup)));
    return menu;
}

// Each colour in allTabColors becomes one item, checked when it equals the tab's colour. The
// colour travels as its string name in representedObject. The trailing "none" item carries no
// object, so menuColor reads its choice as no colour. The const_cast is needed because menuAction
// is not const.
MenuItem TabStripView::colorItem(std::uint32_t id, const TabItem& tab) const {
    auto sub = appkit::Menu::make();
    const auto appearance = appkit::effectiveAppearance(this);
    auto* self = const_cast<TabStripView*>(this);
    auto choose = self->menuAction([self](const MenuItem& chosen) { self->menuColor(chosen); });
    for (const auto color : core::allTabColors) {
        MenuItem m;
        m.title = colorText(color);
        m.tag = int(id);
        m.representedObject = core::toString(color);
        m.image = swatch(color, appearance);
        m.state = tab.color == color ? appkit::ControlState::on : appkit::ControlState::off;
        m.action = choose;
        sub->addItem(m);
    }
    MenuItem none;
    none.title = core::L10n::t("tabBar.color.none");
    none.tag = int(id);
    none.state = tab.color ? appkit::ControlState::off : appkit::ControlState::on;
    none.action = choose;
    sub->addItem(none);
    MenuItem colour = item("tabBar.color", 0, nullptr);
    colour.submenu = sub;
    return colour;
}

// The tab argument is unused; the submenu looks at the active tab instead. The layout options
// above the separator appear only when the active tab is paired. The orientation item is titled
// for the layout it would switch to: with splitRows true it reads Split Columns. Split-off is
// always present.
MenuItem TabStripView::splitItem(const TabItem&) {
    auto sub = appkit::Menu::make();
    if (!items_.empty() && items_[std::size_t(active_)].paired) {
        sub->addItem(item(splitRows ? "tabBar.splitColumns" : "tabBar.splitRows", 0,
                          menuAction([this](const MenuItem&) { menuSplitRows(); })));
        sub->addItem(item("tabBar.splitSwap", 0, menuAction([this](const MenuItem&) { menuSplitSwap(); })));
        sub->addItem(
            item("tabBar.splitCenter", 0, menuAction([this](const MenuItem&) { menuSplitCenter(); })));
        sub->addSeparator();
    }
    sub->addItem(item("tabBar.splitOff", splitOffTag,
                      menuAction([this](const MenuItem& chosen) { menuSplit(chosen); })));
    MenuItem split = item("tabBar.split", 0, nullptr);
    split.submenu = sub;
    return split;
}

// The weak_ptr expires once the destructor resets alive_, so a menu still open after the strip is
// destroyed runs none of its actions.
std::function<void(const MenuItem&)> TabStripView::menuAction(std::function<void(const MenuItem&)> action) {
    // A menu can outlive its strip.
    return [alive = std::weak_ptr<bool>(alive_), action = std::move(action)](const MenuItem& chosen) {
        if (!alive.expired()) {
            action(chosen);
        }
    };
}

// Returns nothing when no display source is set, when there are fewer than two displays, or when
// the strip has no window. The current display is the one with the largest overlap with the window
// frame. Because the test is strict, a tie keeps the earlier display: a window split 100/100
// between A and B counts as on A. If it overlaps none, every display is returned.
std::vector<DisplayEntry> TabStripView::otherDisplays() const {
    const auto list = displays ? displays() : std::vector<DisplayEntry>{};
    const auto* window = windowOf(this);
    if (list.size() < 2 || !window) {
        return {};
    }
    const Rect frame = window->frame();
    std::optional<DisplayEntry> current;
    double best = 0;
    for (const auto& display : list) {
        const double overlap = area(display.frame.intersection(frame));
        if (overlap > best) {
            best = overlap;
            current = display;
        }
    }
    std::vector<DisplayEntry> others;
    for (const auto& display : list) {
        if (!current || display.id != current->id) {
            others.push_back(display);
        }
    }
    return others;
}

// Each tab handler looks the tab up again by its tag, because the items may have changed since the
// menu opened. A tab that has gone makes the choice do nothing.
void TabStripView::menuDetach(const MenuItem& chosen) {
    dispatch::assertMain();
    if (auto i = indexOf(std::uint32_t(chosen.tag))) {
        detachAtCell(*i);
    }
}

void TabStripView::menuClose(const MenuItem& chosen) {
    dispatch::assertMain();
    if (auto i = indexOf(std::uint32_t(chosen.tag))) {
        callOut(onClose, *i);
    }
}

// The prompt starts with the current title. Cancelling does nothing. An empty answer is sent as
// nullopt, and the index is looked up again after the prompt closes.
void TabStripView::menuRename(const MenuItem& chosen) {
    dispatch::assertMain();
    const auto i = indexOf(std::uint32_t(chosen.tag));
    if (!i || retired_) {
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    const auto answer =
        askName(core::L10n::t("tabBar.renameTitle"), std::nullopt, items_[std::size_t(*i)].title);
    // The prompt is modal: the group may have changed or ended meanwhile.
    if (!answer || alive.expired() || retired_) {
        return;
    }
    if (auto again = indexOf(std::uint32_t(chosen.tag))) {
        callOut(onRename, *again, answer->empty() ? std::nullopt : answer);
    }
}

// A missing or non-string object yields nullopt, which the callback receives as no colour.
void TabStripView::menuColor(const MenuItem& chosen) {
    dispatch::assertMain();
    const auto i = indexOf(std::uint32_t(chosen.tag));
    if (!i) {
        return;
    }
    std::optional<core::TabColor> color;
    if (const auto* raw = std::any_cast<std::string>(&chosen.representedObject)) {
        color = core::tabColorFromString(*raw);
    }
    callOut(onColor, *i, color);
}

// The new pin state is read when the item is chosen, not when the menu was built, so a stale menu
// still toggles correctly.
void TabStripView::menuPin(const MenuItem& chosen) {
    dispatch::assertMain();
    if (auto i = indexOf(std::uint32_t(chosen.tag))) {
        callOut(onPin, *i, !items_[std::size_t(*i)].pinned);
    }
}

// Requests the opposite of the current orientation, matching the item's title.
void TabStripView::menuSplitRows() {
    dispatch::assertMain();
    callOut(onSplitOption, core::SplitOption::rows(!splitRows));
}

void TabStripView::menuSplitSwap() {
    dispatch::assertMain();
    callOut(onSplitOption, core::SplitOption::swap());
}

void TabStripView::menuSplitCenter() {
    dispatch::assertMain();
    callOut(onSplitOption, core::SplitOption::center());
}

// Split-off sends an empty index. A tab item sends that tab's current index, and only if the tab
// still exists.
void TabStripView::menuSplit(const MenuItem& chosen) {
    dispatch::assertMain();
    if (chosen.tag < 0) {
        callOut(onSplit, std::optional<int>{});
        return;
    }
    if (auto i = indexOf(std::uint32_t(chosen.tag))) {
        callOut(onSplit, std::optional<int>(*i));
    }
}

// The tag is passed through unchecked as the display id.
void TabStripView::menuMoveToDisplay(const MenuItem& chosen) {
    dispatch::assertMain();
    callOut(onMoveToDisplay, std::uint32_t(chosen.tag));
}

// Cancelling or entering an empty name saves nothing. The alive and retired checks are repeated
// because the prompt is modal.
void TabStripView::menuSavePreset() {
    dispatch::assertMain();
    if (retired_) {
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    const auto name = askName(core::L10n::t("tabBar.savePresetTitle"), core::L10n::t("tabBar.savePresetInfo"),
                              std::string{});
    if (!name || name->empty() || alive.expired() || retired_) {
        return;
    }
    callOut(onSavePreset, *name);
}

// Group-wide actions go straight to their callbacks without checking retired_.
void TabStripView::menuMinimizeGroup() {
    dispatch::assertMain();
    callOut(onMinimizeGroup);
}

void TabStripView::menuUngroup() {
    dispatch::assertMain();
    callOut(onUngroup);
}

} // namespace corvane::ui
