/*
 * Implements TabBar with two borderless panels per group: a strip panel holding a TabStripView,
 * and below it a skirt panel that ignores the mouse and holds a CornerFill. StripTables is shared
 * by every bar of one factory. It maps each strip's window number to its skirt's under a mutex, so
 * moveBarWindow can move both by window number with direct window-server calls. After such moves
 * the framework's frames are stale, and movedBehind_ makes the next place set them again. The
 * destructor unregisters the skirt at once and frees panels and views on a later main-queue turn.
 */
#include "Corvane/engine/StripTabBar.h"

#include "platform/appkit/ScreenGeometry.h"
#include "platform/cg/OwnWindows.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

#include <cmath>

namespace corvane::app {

using namespace platform;

namespace {

constexpr double stripHeight = ui::TabStripView::stripHeight;
constexpr double liveMoveWidthTolerance = 0.5;
// The strip takes part in window cycling; the skirt is left out of it.
constexpr std::uint32_t stripCollectionBehavior =
    appkit::CollectionBehavior::transient | appkit::CollectionBehavior::participatesInCycle;
constexpr std::uint32_t skirtCollectionBehavior =
    appkit::CollectionBehavior::transient | appkit::CollectionBehavior::ignoresCycle;

// Settings both panels share: normal window level, still shown while the app is inactive,
// transparent and shadowless. The width of 200 is only a start value until place sets the frame.
std::unique_ptr<appkit::Panel> barPanel(double height, std::uint32_t behavior) {
    auto panel = std::make_unique<appkit::Panel>(Rect{0, 0, 200, height});
    panel->setLevel(cg::normalWindowLevel);
    panel->setHidesOnDeactivate(false);
    panel->setCollectionBehavior(behavior);
    panel->setOpaque(false);
    panel->setBackgroundColor(appkit::DynamicColor{Qt::transparent, Qt::transparent});
    panel->setHasShadow(false);
    return panel;
}

} // namespace

void StripTables::addSkirt(std::uint32_t bar, std::uint32_t skirt) {
    std::lock_guard held(skirtsLock_);
    barSkirts_[bar] = skirt;
}

void StripTables::removeSkirt(std::uint32_t bar) {
    std::lock_guard held(skirtsLock_);
    barSkirts_.erase(bar);
}

// The skirt number is copied out while the lock is held.
std::optional<std::uint32_t> StripTables::skirtOf(std::uint32_t bar) const {
    std::lock_guard held(skirtsLock_);
    auto it = barSkirts_.find(bar);
    return it == barSkirts_.end() ? std::nullopt : std::optional(it->second);
}

StripTabBar::StripTabBar(std::shared_ptr<StripTables> tables) : tables_(std::move(tables)) {
    dispatch::assertMain();
    strip_ = std::make_unique<ui::TabStripView>();
    panel_ = barPanel(stripHeight, stripCollectionBehavior);
    panel_->setContentView(strip_.get());
    skirt_ = barPanel(skirtHeight, skirtCollectionBehavior);
    skirt_->setIgnoresMouseEvents(true);
    fill_ = std::make_unique<ui::CornerFill>();
    skirt_->setContentView(fill_.get());
    // The destructor unregisters by barID_, which is the strip's number read here.
    tables_->addSkirt(panel_->windowNumber(), skirt_->windowNumber());
    barID_ = panel_->windowNumber();
}

StripTabBar::~StripTabBar() {
    dispatch::assertMain();
    tables_->removeSkirt(barID_);
    // The strip may be inside one of its own callbacks (an ungroup from its menu): it stops touching
    // itself now and goes on a later turn of the main queue.
    strip_->retire();
    // Ownership moves into shared pairs so the queued lambda can free them later. Panels are reset
    // before the views they show.
    auto panels = std::make_shared<std::pair<std::unique_ptr<appkit::Panel>, std::unique_ptr<appkit::Panel>>>(
        std::move(panel_), std::move(skirt_));
    auto views =
        std::make_shared<std::pair<std::unique_ptr<ui::TabStripView>, std::unique_ptr<ui::CornerFill>>>(
            std::move(strip_), std::move(fill_));
    dispatch::async(dispatch::mainQueue(), [panels, views] {
        panels->first.reset();
        panels->second.reset();
        views->first.reset();
        views->second.reset();
    });
}

void StripTabBar::update(const std::vector<core::Tab>& tabs, int active,
                         const std::vector<std::uint32_t>& paired, bool rows, bool displayNow) {
    dispatch::assertMain();
    strip_->splitRows = rows;
    std::vector<ui::TabItem> items;
    items.reserve(tabs.size());
    for (const auto& tab : tabs) {
        ui::TabItem item;
        item.id = tab.windowID;
        item.title = tab.shownTitle();
        item.icon = tables_->apps->icon(tab.pid);
        // Any rest dims a tab; only a full-screen rest marks it as full screen.
        item.dimmed = tab.rest.has_value();
        item.fullScreen = tab.rest == core::Rest::fullScreen;
        item.appName = tables_->apps->name(tab.pid);
        item.color = tab.mark ? tab.mark->color : std::nullopt;
        item.pinned = tab.isPinned();
        // paired is searched linearly for each tab.
        item.paired = std::find(paired.begin(), paired.end(), tab.windowID) != paired.end();
        items.push_back(std::move(item));
    }
    strip_->update(std::move(items), active);
    if (displayNow) {
        panel_->displayIfNeeded();
    }
}

void StripTabBar::place(double x, double y, double width) {
    dispatch::assertMain();
    const double h = appkit::mainScreenHeight();
    // y counts down from the top, so it is flipped with the main screen height. Example: h = 1080
    // and y = 100 put the strip from 980 to 1010, its bottom edge at y, and the skirt from 952 to
    // 980, just under it.
    const Rect stripFrame{x, h - y, width, stripHeight};
    const Rect skirtFrame{x, h - y - skirtHeight, width, skirtHeight};
    // Returns early only when both frames match and no window-server move has happened since;
    // after such a move the framework's frames can match yet be stale.
    if (panel_->frame() == stripFrame && skirt_->frame() == skirtFrame && !movedBehind_) {
        return;
    }
    const bool wasMovedBehind = movedBehind_;
    movedBehind_ = false;
    panel_->setFrame(stripFrame, true);
    skirt_->setFrame(skirtFrame, true);
    // A panel moved behind the framework's back is also moved by window number after setFrame.
    if (wasMovedBehind) {
        moveBarWindow(*tables_, panel_->windowNumber(), x, y);
    }
}

void StripTabBar::move(double x, double y, double width) {
    dispatch::assertMain();
    // A width within 0.5 of the current one moves the panels through the window server only and
    // sets movedBehind_. Any other width takes a full place, which also resizes.
    if (std::abs(width - panel_->frame().width()) < liveMoveWidthTolerance) {
        moveBarWindow(*tables_, panel_->windowNumber(), x, y);
        movedBehind_ = true;
        return;
    }
    place(x, y, width);
}

std::uint32_t StripTabBar::panelNumber() const {
    return panel_->windowNumber();
}

Rect StripTabBar::panelFrame() const {
    // The window server knows where a panel moved behind the framework's back.
    return cg::windowFrame(panel_->windowNumber()).value_or(panel_->serverFrame());
}

bool StripTabBar::panelVisible() const {
    return panel_->isVisible();
}

void StripTabBar::orderFront() {
    dispatch::assertMain();
    panel_->orderFrontRegardless();
    // The skirt is ordered directly behind the strip.
    skirt_->orderWindow(cg::WindowOrder::below, panel_->windowNumber());
}

void StripTabBar::orderBehind(std::uint32_t window) {
    dispatch::assertMain();
    panel_->orderWindow(cg::WindowOrder::below, window);
    skirt_->orderWindow(cg::WindowOrder::below, panel_->windowNumber());
}

void StripTabBar::orderOut() {
    dispatch::assertMain();
    if (panel_->isVisible()) {
        panel_->orderOut();
    }
    if (skirt_->isVisible()) {
        skirt_->orderOut();
    }
}

void moveBarWindow(const StripTables& tables, std::uint32_t window, double x, double y) {
    // The strip's window-server origin is its top edge, stripHeight above the group's top y; the
    // skirt's top is at y.
    cg::moveWindow(window, {x, y - stripHeight});
    // The lock is held for the look-up alone, never across a window-server call.
    if (const auto skirt = tables.skirtOf(window)) {
        cg::moveWindow(*skirt, {x, y});
    }
}

// One StripTables per factory: every bar it makes, and its moveWindow, share the same skirt map
// and application cache.
TabBarFactory stripTabBarFactory() {
    auto tables = std::make_shared<StripTables>();
    TabBarFactory factory;
    factory.make = [tables]() -> std::shared_ptr<TabBar> { return std::make_shared<StripTabBar>(tables); };
    factory.apps = tables->apps;
    factory.moveWindow = [tables](std::uint32_t panel, double x, double y) {
        moveBarWindow(*tables, panel, x, y);
    };
    return factory;
}

} // namespace corvane::app
