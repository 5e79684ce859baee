/*
 * Puts status items in the menu bar as small panels, each showing a StatusBarButton. A
 * process-wide list of weak pointers keeps the items in creation order. layoutItems walks that
 * list and places each panel right to left along the first screen's top strip. A press on a button
 * calls performClick, which either toggles the item's menu, lighting the button while the menu is
 * open, or runs onClick. StatusBar creates and removes items, and both paths re-run the layout.
 */
#include "platform/appkit/StatusItem.h"

#include "platform/appkit/Menu.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/WindowHost.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Screen.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace platform::appkit {

namespace {

// Space between the screen's right edge and the first item, and around each item's image.
constexpr double rightMargin = 8.0;
constexpr double highlightInset = 1.0;

// Items are kept in creation order, so the first one sits rightmost. The list holds weak pointers,
// so it never keeps an item alive.
std::vector<std::weak_ptr<StatusItem>>& items() {
    static std::vector<std::weak_ptr<StatusItem>> list;
    return list;
}

// Lays the live items out from the right end of the main screen's menu bar leftwards.
void layoutItems() {
    auto screens = workspace::screens();
    if (screens.empty()) {
        return;
    }
    const Rect bar = toServer(screens.front().frame);
    double right = bar.maxX() - rightMargin;
    // Items whose owners let them go are pruned before the walk.
    std::erase_if(items(), [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : items()) {
        auto item = weak.lock();
        // Items without a panel, such as removed ones or those made without a menu bar, take no
        // space.
        if (!item || !item->window()) {
            continue;
        }
        const double length = item->window()->serverFrame().width();
        // For example, on a 1440-wide screen `right` starts at 1432. A 22-wide item goes to x
        // 1410, and the next 30-wide item goes to x 1380.
        right -= length;
        const_cast<Window*>(item->window())->setServerFrame({right, bar.y(), length, StatusBar::thickness()});
    }
}

} // namespace

StatusBarButton::StatusBarButton(StatusItem& item) : item_(item) {}

void StatusBarButton::setImage(std::optional<Image> image) {
    image_ = std::move(image);
    update();
}

void StatusBarButton::setToolTipText(std::string text) {
    toolTip_ = std::move(text);
    setToolTip(QString::fromStdString(toolTip_));
}

void StatusBarButton::setAccessibilityLabel(std::string label) {
    accessibilityLabel_ = std::move(label);
    setAccessibleName(QString::fromStdString(accessibilityLabel_));
}

void StatusBarButton::setHighlighted(bool highlighted) {
    if (highlighted_ != highlighted) {
        highlighted_ = highlighted;
        update();
    }
}

// Returns an empty rectangle until the button's top-level widget is a WindowHost, such as before
// the button is placed in a panel.
Rect StatusBarButton::screenFrame() const {
    const auto* host = dynamic_cast<const WindowHost*>(window());
    if (!host) {
        return {};
    }
    const Rect frame = host->owner().serverFrame();
    const QPoint origin = mapTo(host, QPoint(0, 0));
    // The host's window-server frame is offset by the button's position inside the host.
    return {frame.x() + origin.x(), frame.y() + origin.y(), double(width()), double(height())};
}

void StatusBarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = effectiveAppearance(this);
    if (highlighted_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(systemColor(SystemColor::tertiaryLabel).resolved(appearance));
        // The highlight is inset 1 point at the sides and 2 points at the top and bottom, with
        // 4-point corners.
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(highlightInset, highlightInset + 1, -highlightInset, -highlightInset - 1),
            4, 4);
    }
    if (image_ && !image_->isEmpty()) {
        const auto size = image_->size();
        // The image is centred at its own size and never scaled to the button.
        const QRectF target((width() - size.width) / 2, (height() - size.height) / 2, size.width,
                            size.height);
        drawImage(painter, *image_, target, systemColor(SystemColor::label).resolved(appearance));
    }
}

void StatusBarButton::mousePressEvent(QMouseEvent* event) {
    // The click acts on press, not release, and with any mouse button.
    event->accept();
    item_.performClick();
}

// Menu tracking is cancelled first, then the panel is destroyed before the button it shows as
// content.
StatusItem::~StatusItem() {
    if (menu) {
        menu->cancelTracking();
    }
    panel_.reset();
    button_.reset();
}

bool StatusItem::performClick() {
    dispatch::assertMain();
    if (!button_) {
        return false;
    }
    if (menu) {
        // A click while the menu is open closes it, so the button toggles the menu.
        if (menu->isOpen()) {
            menu->cancelTracking();
            return true;
        }
        const Rect frame = button_->screenFrame();
        button_->setHighlighted(true);
        // The owner's close callback is saved and wrapped for this opening only. The QPointer
        // guards against the button being destroyed while the menu is up.
        auto previous = menu->onDidClose;
        QPointer<StatusBarButton> button(button_.get());
        // The highlight lasts while the menu is open; the owner's own callback is put back on closing.
        menu->onDidClose = [button, previous](Menu& m) {
            // Assigning `m.onDidClose` destroys this closure and its captures, so they are copied
            // into locals first.
            const auto restore = previous;
            const QPointer<StatusBarButton> lit = button;
            m.onDidClose = restore;
            if (lit) {
                lit->setHighlighted(false);
            }
            if (restore) {
                restore(m);
            }
        };
        // The menu opens at the button's bottom-left, since maxY is the lower edge with y down.
        menu->popUp({frame.x(), frame.maxY()});
    } else if (onClick) {
        onClick();
    }
    return true;
}

double StatusBar::thickness() {
    auto screens = workspace::screens();
    if (screens.empty()) {
        return 0;
    }
    // In framework coordinates (y up) this is the gap above the visible area. For example, a frame
    // top of 900 and a visible top of 875 give 25.
    return std::max(0.0, screens.front().frame.maxY() - screens.front().visibleFrame.maxY());
}

std::shared_ptr<StatusItem> StatusBar::statusItem(double length) {
    dispatch::assertMain();
    // The constructor is private to StatusBar, so the item is built with `new` here rather than
    // make_shared.
    std::shared_ptr<StatusItem> item(new StatusItem());
    const double bar = thickness();
    // With no menu bar, the item is returned with no panel and no button.
    if (bar > 0) {
        // A square or non-positive length takes the bar's height; a 24-point bar gives a 24 × 24
        // item.
        const double width = length == squareLength || length <= 0 ? bar : length;
        item->panel_ = std::make_unique<Panel>(Rect{0, 0, width, bar}, StyleMask::nonactivatingPanel,
                                               cg::statusWindowLevel);
        item->button_ = std::make_unique<StatusBarButton>(*item);
        item->panel_->setContentView(item->button_.get());
        // The new item goes at the end of the list, so layout places it leftmost.
        items().push_back(item);
        layoutItems();
        item->panel_->orderFrontRegardless();
    }
    return item;
}

void StatusBar::removeStatusItem(const std::shared_ptr<StatusItem>& item) {
    if (!item) {
        return;
    }
    if (item->menu) {
        item->menu->cancelTracking();
    }
    item->panel_.reset();
    item->button_.reset();
    // Expired entries are dropped in the same pass.
    std::erase_if(items(), [&](const auto& weak) { return weak.lock() == item || weak.expired(); });
    layoutItems();
}

} // namespace platform::appkit
