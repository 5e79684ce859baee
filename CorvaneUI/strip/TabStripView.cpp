/*
 * Shows a group's windows as a row of tab cells: pinned tabs sit at fixed slots on the strip
 * itself, and unpinned ones sit inside a scrolling clip view, with scroll arrows and add, find and
 * update buttons placed from a TabStripLayout. update() matches the new item list against existing
 * cells by window number, reusing, creating or deleting cells, then relayout() computes the shape
 * and layoutCells() places, animates and decorates each cell. An active drag changes which slot
 * each cell takes, and it is cancelled when the set or pinning of tabs changes under it. Deferred
 * actions check alive_ and retired_ so they do nothing after the strip is destroyed or retired.
 */
#include "CorvaneUI/strip/TabStripView.h"

#include "CorvaneUI/form/ViewWindow.h"
#include "CorvaneUI/strip/NamePrompt.h"
#include "CorvaneUI/strip/WindowPicker.h"
#include "core/text/L10n.h"
#include "platform/appkit/Animation.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/ViewHooks.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Preferences.h"
#include "platform/workspace/Screen.h"
#include "platform/workspace/Workspace.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace corvane::ui {

using namespace platform;
using appkit::SystemColor;

namespace {

// Length of the slide when tabs move to new slots.
constexpr std::chrono::milliseconds layoutAnimation{160};
constexpr double newDesignCornerRadius = 16;
constexpr double classicCornerRadius = 10;
// From this OS major version on, the larger corner radius is used.
constexpr int newDesignMajorVersion = 26;

// A coordinate on the pixel grid of the scale; halves round away from zero.
double onPixels(double value, double scale) {
    // With scale 2, 10.3 becomes round(20.6)/2 = 10.5.
    return std::round(value * scale) / scale;
}

// Both edges are snapped separately so neighbouring frames share an edge with no gap. For example
// x 10.3, width 20 and scale 2 give left 10.5 and right 30.5, which round to 11 and 31, a width of
// 20. The frame always starts at y 0.
QRect pixelFrame(double x, double width, double height, double scale) {
    const double left = onPixels(x, scale);
    const double right = onPixels(x + width, scale);
    // Qt views sit on whole points.
    const int l = int(std::lround(left));
    return QRect(l, 0, int(std::lround(right)) - l, int(std::lround(height)));
}

// Counts only the pinned run at the front: pinned, pinned, unpinned, pinned gives 2.
int leadingPinned(const std::vector<TabItem>& items) {
    const auto unpinned =
        std::find_if(items.begin(), items.end(), [](const TabItem& item) { return !item.pinned; });
    return int(unpinned - items.begin());
}

// Default display source, listing each screen with its number, name and frame.
std::vector<DisplayEntry> screenList() {
    std::vector<DisplayEntry> list;
    for (const auto& screen : workspace::screens()) {
        list.push_back({screen.number, screen.localizedName, screen.frame});
    }
    return list;
}

} // namespace

double TabStripView::cornerRadius() {
    // Computed once per process.
    static const double radius =
        workspace::osVersion().major >= newDesignMajorVersion ? newDesignCornerRadius : classicCornerRadius;
    return radius;
}

appkit::DynamicColor TabStripView::barColor() {
    // Light and dark variants, resolved against the view's appearance at paint time.
    static const auto color =
        appkit::dynamicColor(QColor::fromRgbF(0.85f, 0.85f, 0.85f), QColor::fromRgbF(0.145f, 0.145f, 0.145f));
    return color;
}

TabStripView::TabStripView(const Rect& frame, QWidget* parent) : QWidget(parent) {
    dispatch::assertMain();
    // displays and askName are replaceable members, set here to their defaults.
    displays = screenList;
    setGeometry(int(frame.x()), int(frame.y()), int(frame.width()), int(frame.height()));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    appkit::setAcceptsFirstMouse(this, true);
    // Presses on tabs reach the strip; only buttons take their own.
    appkit::setHitTest(this, [this](QPointF, QWidget* deepest) -> QWidget* {
        if (!deepest) {
            return nullptr;
        }
        return qobject_cast<QAbstractButton*>(deepest) ? deepest : this;
    });
    // The clip view holds the unpinned cells. Pinned cells are stacked beneath it on the strip.
    clip_ = new FlippedView(this);
    clip_->show();
    left_ = makeButton("chevron.left", 11, "tabBar.scrollLeft", &TabStripView::scrollLeft);
    right_ = makeButton("chevron.right", 11, "tabBar.scrollRight", &TabStripView::scrollRight);
    plus_ = makeButton("plus", 13, "tabBar.addWindows", &TabStripView::plusTapped);
    find_ = makeButton("magnifyingglass", 12, "app.menu.findTabs", &TabStripView::findTapped);
    upd_ = makeButton("arrow.down.circle.fill", 14, "app.update.available", &TabStripView::updateTapped);
    upd_->setContentTintColor(appkit::systemColor(SystemColor::accent));
    // Hidden until setUpdateAvailable(true).
    upd_->hide();
    askName = [](std::string title, std::optional<std::string> message, std::string value) {
        return NamePrompt::ask(title, message, value);
    };
    relayout(false);
}

TabStripView::~TabStripView() {
    *alive_ = false;
    alive_.reset();
    endDrag();
    tip_->hide();
    if (contextMenu_) {
        contextMenu_->cancelTracking();
        // A closed menu's panel goes on the next turn and still draws the menu until then.
        dispatch::async(dispatch::mainQueue(), [menu = std::move(contextMenu_)] {});
    }
}

// Unlike destruction, retiring keeps the view but makes rename, save-preset and cell actions do
// nothing through retired_.
void TabStripView::retire() {
    dispatch::assertMain();
    retired_ = true;
    endDrag();
    tip_->hide();
    if (popover_) {
        popover_->close();
    }
}

// The symbol image and the accessible label both use the localized text, and a tap calls the given
// member.
StripButton* TabStripView::makeButton(const char* symbol, double pointSize, const char* key,
                                      void (TabStripView::*action)()) {
    const std::string text = core::L10n::t(key);
    auto* button = new StripButton(
        stripSymbol(symbol, pointSize, text), [this, action](StripButton&) { (this->*action)(); }, this);
    button->setLabel(text);
    button->show();
    return button;
}

void TabStripView::relabel() {
    dispatch::assertMain();
    // These keys must match those used in the constructor, so a language change relabels each
    // button.
    const std::pair<StripButton*, const char*> buttons[] = {{left_, "tabBar.scrollLeft"},
                                                            {right_, "tabBar.scrollRight"},
                                                            {plus_, "tabBar.addWindows"},
                                                            {find_, "app.menu.findTabs"},
                                                            {upd_, "app.update.available"}};
    for (const auto& [button, key] : buttons) {
        button->setLabel(core::L10n::t(key));
    }
    for (auto* cell : cells_) {
        labelCloseButton(*cell);
        cell->refreshAccessibility();
    }
}

void TabStripView::labelCloseButton(TabCell& cell) const {
    // The close button's label follows closeDetaches_, so it names whichever action the button
    // performs.
    cell.close().setLabel(core::L10n::t(closeDetaches_ ? "tabBar.removeFromGroup" : "tabBar.close"));
}

void TabStripView::setCloseDetaches(bool detaches) {
    dispatch::assertMain();
    if (detaches == closeDetaches_) {
        return;
    }
    closeDetaches_ = detaches;
    for (auto* cell : cells_) {
        labelCloseButton(*cell);
    }
}

void TabStripView::setUpdateAvailable(bool available) {
    dispatch::assertMain();
    if (available == updateAvailable_) {
        return;
    }
    updateAvailable_ = available;
    // While shown, the update button takes plusWidth out of the width the layout may use.
    upd_->setVisible(available);
    relayout(false);
}

int TabStripView::pinnedCount() const {
    return leadingPinned(items_);
}

std::optional<int> TabStripView::indexOf(std::uint32_t id) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].id == id) {
            return int(i);
        }
    }
    return std::nullopt;
}

double TabStripView::backingScale() const {
    const auto* window = windowOf(this);
    // Falls back to a scale of 2 when the strip is in no window.
    return window ? window->backingScaleFactor() : 2.0;
}

bool TabStripView::animates() const {
    const auto* window = windowOf(this);
    // Animating is pointless in a hidden window, so frames are set directly there.
    return window && window->isVisible();
}

void TabStripView::relayout(bool animated) {
    dispatch::assertMain();
    const int p = pinnedCount();
    const double width = this->width();
    const double layoutWidth = updateAvailable_ ? width - metrics.plusWidth : width;
    shape_ = core::TabStripLayout(int(items_.size()) - p, layoutWidth, p, metrics);
    // Clamped again because a smaller width or fewer tabs can shrink the maximum scroll.
    scroll_ = shape_.clamp(scroll_);
    const int h = this->height();
    const double scale = backingScale();
    clip_->setGeometry(pixelFrame(shape_.tabsX, shape_.tabsWidth, h, scale));
    left_->setVisible(shape_.overflow);
    right_->setVisible(shape_.overflow);
    left_->setGeometry(pixelFrame(shape_.tabsX - shape_.arrowWidth, shape_.arrowWidth, h, scale));
    right_->setGeometry(pixelFrame(shape_.tabsX + shape_.tabsWidth, shape_.arrowWidth, h, scale));
    // The 0.5 margin keeps a sub-point leftover scroll from leaving an arrow enabled.
    left_->setEnabled(scroll_ > 0.5);
    right_->setEnabled(scroll_ < shape_.maxScroll() - 0.5);
    const double b = shape_.buttonsX();
    plus_->setGeometry(pixelFrame(b, shape_.plusWidth, h, scale));
    find_->setGeometry(pixelFrame(b + shape_.plusWidth, shape_.plusWidth, h, scale));
    // Find is hidden unless plus, find and the edge margin all fit within the layout width.
    find_->setVisible(b + 2 * shape_.plusWidth + metrics.edge <= layoutWidth);
    upd_->setGeometry(pixelFrame(layoutWidth - metrics.edge, metrics.plusWidth, h, scale));
    layoutCells(p, animated && animates());
    refreshAccessibility();
}

// order maps each visible unpinned slot to its cell, so separators are decided by visual
// neighbours rather than by item order. target caches the last frame given to each cell so
// unchanged cells are skipped.
void TabStripView::layoutCells(int p, bool animated) {
    const bool dragging = drag_ && drag_->movesTab();
    const bool detaching = dragging && drag_->mode == Drag::Mode::detach;
    const int h = height();
    const double scale = backingScale();
    std::vector<TabCell*> order(std::size_t(std::max(0, int(cells_.size()) - p)), nullptr);
    std::vector<std::pair<TabCell*, QRect>> animatedFrames;
    auto applyHover = [&](TabCell& cell) {
        const bool hovered = !dragging && hoveredID_ && *hoveredID_ == cell.item().id;
        if (hovered != cell.hovered) {
            cell.hovered = hovered;
            cell.update();
            cell.refreshCloseButton();
        }
    };
    auto setFlag = [](TabCell& cell, bool TabCell::*flag, bool value) {
        if (cell.*flag != value) {
            cell.*flag = value;
            cell.update();
        }
    };
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        TabCell& cell = *cells_[i];
        const bool pinned = int(i) < p;
        QWidget* container = pinned ? static_cast<QWidget*>(this) : clip_;
        // Moving a cell between the strip and the clip resets its cached frame, so it is placed
        // again in the new parent's coordinates.
        if (cell.parentWidget() != container) {
            cell.setParent(container);
            if (pinned) {
                cell.stackUnder(clip_);
            }
            cell.show();
            cell.target.reset();
        }
        QRect frame;
        bool direct = !animated;
        if (pinned) {
            cell.show();
            setFlag(cell, &TabCell::lifted, false);
            setFlag(cell, &TabCell::separator, false);
            applyHover(cell);
            frame = pixelFrame(shape_.pinnedX + double(i) * shape_.pinnedTabWidth, shape_.pinnedTabWidth, h,
                               scale);
            direct = true;
        } else {
            const int u = int(i) - p;
            const bool lifted = dragging && u == drag_->index;
            // During a drag the lifted cell takes the drop target slot and the others shift around
            // it via tabSlot. When detaching, no target is reserved, so the rest close the gap.
            int slot = u;
            if (dragging) {
                slot = lifted ? drag_->target
                              : core::tabSlot(u, drag_->index,
                                              detaching ? std::nullopt : std::optional(drag_->target));
            }
            const bool hidden = lifted && detaching;
            cell.setVisible(!hidden);
            if (!hidden && slot >= 0 && slot < int(order.size())) {
                order[std::size_t(slot)] = &cell;
            }
            setFlag(cell, &TabCell::lifted, lifted);
            applyHover(cell);
            // The lifted cell follows the pointer's x and is moved directly so it does not lag
            // behind.
            const double x = (lifted ? drag_->x : slot * shape_.tabWidth) - scroll_;
            frame = pixelFrame(x, shape_.tabWidth, h, scale);
            direct = direct || lifted;
        }
        if (cell.target == frame) {
            continue;
        }
        cell.target = frame;
        if (direct) {
            cell.setGeometry(frame);
        } else {
            animatedFrames.emplace_back(&cell, frame);
        }
    }
    if (!animatedFrames.empty()) {
        appkit::runAnimationGroup([&](appkit::AnimationContext& context) {
            context.duration = layoutAnimation;
            context.timingCurve = appkit::TimingCurve::easeOut;
            for (const auto& [cell, frame] : animatedFrames) {
                context.animateGeometry(cell, frame);
            }
        });
    }
    // A separator follows a cell only when it and the next visible cell are both plain. The last
    // visible cell, or one followed by an empty slot, gets none.
    for (std::size_t k = 0; k < order.size(); ++k) {
        TabCell* a = order[k];
        if (!a) {
            continue;
        }
        TabCell* b = k + 1 < order.size() ? order[k + 1] : nullptr;
        auto plain = [](const TabCell* c) {
            return !(c->active() || c->hovered || c->lifted || c->item().paired);
        };
        setFlag(*a, &TabCell::separator, b && plain(a) && plain(b));
    }
}

void TabStripView::update(std::vector<TabItem> items, int active) {
    dispatch::assertMain();
    // The active index is clamped, so 5 with three items becomes 2. An identical list and index
    // return early.
    const int a = items.empty() ? 0 : std::clamp(active, 0, int(items.size()) - 1);
    if (items == items_ && a == active_) {
        return;
    }
    auto ids = [](const std::vector<TabItem>& list) {
        std::vector<std::uint32_t> out;
        for (const auto& item : list) {
            out.push_back(item.id);
        }
        return out;
    };
    const bool sameIDs = ids(items) == ids(items_);
    const bool samePinned = leadingPinned(items) == pinnedCount();
    // A tab drag holds indices, so it is ended when the ids or the pinned count change.
    if (drag_ && drag_->isTabDrag() && (!sameIDs || !samePinned)) {
        endDrag();
        relayout(true);
    }
    // The active tab is scrolled into view only when the tabs, their pinning or the active index
    // changed.
    const bool reveal = !(sameIDs && a == active_ && samePinned);
    std::unordered_map<std::uint32_t, TabCell*> byID;
    for (auto* cell : cells_) {
        byID.emplace(cell->item().id, cell);
    }
    std::vector<TabCell*> cells;
    for (std::size_t j = 0; j < items.size(); ++j) {
        const TabItem& item = items[j];
        TabCell* cell = nullptr;
        if (auto it = byID.find(item.id); it != byID.end()) {
            cell = it->second;
            byID.erase(it);
        } else {
            cell = makeCell(item);
        }
        // A reused cell is refreshed only if its item differs. The close button's tag holds the
        // window number.
        if (!(cell->item() == item)) {
            cell->setItem(item);
            cell->update();
            cell->close().tag = item.id;
            cell->refreshCloseButton();
        }
        cells.push_back(cell);
    }
    // Cells whose windows left the list are removed and deleted.
    for (auto& [id, cell] : byID) {
        cell->hide();
        cell->setParent(nullptr);
        delete cell;
    }
    cells_ = std::move(cells);
    items_ = std::move(items);
    active_ = a;
    refreshActive();
    relayout(false);
    // Skipped while a drag moves a tab and for pinned tabs. A second relayout applies the new
    // scroll.
    if (reveal && !(drag_ && drag_->movesTab()) && a >= pinnedCount()) {
        scroll_ = shape_.scroll(scroll_, a - pinnedCount());
        relayout(false);
    }
}

void TabStripView::refreshActive() {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // When the active tab is paired, every paired tab is shown active too.
        cells_[i]->setActive(int(i) == active_ || (items_[i].paired && items_[std::size_t(active_)].paired));
    }
}

TabCell* TabStripView::makeCell(const TabItem& item) {
    // New cells start in the clip view. layoutCells moves pinned ones onto the strip.
    auto* cell = new TabCell(
        item, [this](StripButton& sender) { closeTapped(sender); }, clip_);
    const std::weak_ptr<bool> alive = alive_;
    const std::uint32_t id = item.id;
    // Actions find their tab by window number when they run; a tab that went does nothing.
    auto act = [this, alive, id](void (TabStripView::*step)(int)) {
        return [this, alive, id, step] {
            dispatch::assertMain();
            if (alive.expired() || retired_) {
                return;
            }
            if (auto i = indexOf(id)) {
                (this->*step)(*i);
            }
        };
    };
    cell->onPress = act(&TabStripView::selectFromCell);
    cell->onCloseAction = act(&TabStripView::closeFromCell);
    cell->onDetachAction = act(&TabStripView::detachAtCell);
    labelCloseButton(*cell);
    cell->show();
    return cell;
}

void TabStripView::selectFromCell(int index) {
    callOut(onSelect, index);
}

void TabStripView::closeFromCell(int index) {
    // Any tab drag is ended before the close callback runs.
    endTabDragForAction();
    callOut(onClose, index);
}

void TabStripView::paintEvent(QPaintEvent*) {
    dispatch::assertMain();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = cornerRadius();
    // The shape extends r below the view, so only the top corners appear rounded.
    painter.fillPath(appkit::roundedRect(QRectF(0, 0, width(), height() + r), r), barColor().resolved(this));
}

void TabStripView::resizeEvent(QResizeEvent*) {
    relayout(false);
}

bool TabStripView::event(QEvent* event) {
    // An appearance change repaints everything, since the colours resolve per appearance.
    if (event->type() == appkit::appearanceChangeEventType()) {
        for (auto* cell : cells_) {
            cell->update();
        }
        QWidget::update();
    } else if (event->type() == QEvent::ScreenChangeInternal) {
        for (auto* cell : cells_) {
            // A screen change may change the backing scale, so cached frames are cleared and every
            // cell is snapped again.
            cell->target.reset();
        }
        relayout(false);
    }
    return QWidget::event(event);
}

} // namespace corvane::ui
