/*
 * HoverTip waits delay after each new text on a cancellable main-queue work item, then shows a
 * view built by TabStripView in a non-activating, click-through panel created on first use. The
 * panel goes just right of the pointer and below it, clamped to the visible frame of the screen
 * under the pointer, and flips above when there is no room below. A text change, or no text at
 * all, hides the tip and cancels any wait. dismiss keeps it hidden until the text changes. The
 * panel is reused and is only ordered out, never released, on hide.
 */
#include "CorvaneUI/strip/HoverTip.h"

#include "CorvaneUI/strip/TabStripView.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/cg/Event.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Screen.h"

#include <algorithm>

namespace corvane::ui {

using namespace platform;

namespace {
constexpr double gapRight = 2;
constexpr double gapBelow = 22;
constexpr double gapAbove = 16;
constexpr std::uint32_t tipCollectionBehavior = appkit::CollectionBehavior::canJoinAllSpaces |
                                                appkit::CollectionBehavior::transient |
                                                appkit::CollectionBehavior::ignoresCycle;

// Half-open, as the screens tile the desktop.
bool holds(const Rect& r, Point p) {
    // A pointer exactly on a shared edge belongs to just one screen.
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}
} // namespace

HoverTip::~HoverTip() {
    forget();
}

// Cancels a pending wait so the work item cannot fire, and detaches the content view from the
// panel.
void HoverTip::forget() {
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    if (panel_) {
        panel_->setContentView(nullptr);
    }
}

void HoverTip::update(std::optional<std::string> text) {
    dispatch::assertMain();
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    // A new text clears an earlier dismiss.
    dismissed_ = false;
    hide();
    if (!text_) {
        return;
    }
    std::weak_ptr<HoverTip> weak = weak_from_this();
    // The item holds a weak pointer, so a tip destroyed before the delay ends is simply skipped.
    timer_ = dispatch::WorkItem::make([weak] {
        dispatch::assertMain();
        if (auto tip = weak.lock()) {
            tip->timer_.reset();
            tip->show();
        }
    });
    dispatch::asyncAfter(dispatch::mainQueue(), delay, timer_);
}

void HoverTip::dismiss() {
    dispatch::assertMain();
    dismissed_ = true;
    hide();
}

void HoverTip::show() {
    dispatch::assertMain();
    if (!text_ || dismissed_) {
        return;
    }
    auto view = TabStripView::tipView(*text_);
    const double w = view->width();
    const double h = view->height();
    if (!panel_) {
        panel_ = std::make_unique<appkit::Panel>(Rect{0, 0, 0, 0}, appkit::StyleMask::nonactivatingPanel,
                                                 cg::popUpMenuWindowLevel);
        panel_->setOpaque(false);
        panel_->setHasShadow(true);
        panel_->setIgnoresMouseEvents(true);
        panel_->setCollectionBehavior(tipCollectionBehavior);
    }
    panel_->setContentView(view.get());
    view_ = std::move(view);
    // Cocoa coordinates (y up), as the screens' frames are.
    const Point p = appkit::toCocoa(cg::pointerLocation());
    // When no screen holds the pointer, the clamping below works against a zero-sized rectangle at
    // the origin.
    Rect visible{0, 0, 0, 0};
    for (const auto& screen : workspace::screens()) {
        if (holds(screen.frame, p)) {
            visible = screen.visibleFrame;
            break;
        }
    }
    // Example: a visible frame from 0 to 1440, a tip 200 wide and the pointer at 1300 give
    // max(1302, 0) = 1302, then min(1240, 1302) = 1240.
    const double x = std::min(visible.maxX() - w, std::max(p.x + gapRight, visible.minX()));
    double y = p.y - gapBelow - h;
    // When the tip would drop below the visible frame, it goes 16 points above the pointer
    // instead.
    if (y < visible.minY()) {
        y = p.y + gapAbove;
    }
    panel_->setFrame({x, y, w, h}, true);
    panel_->orderFrontRegardless();
}

void HoverTip::hide() {
    dispatch::assertMain();
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    if (panel_ && panel_->isVisible()) {
        panel_->orderOut();
    }
}

} // namespace corvane::ui
