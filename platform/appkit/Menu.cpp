/*
 * Implements menus as a model of items, a view that lays out and paints rows, and a panel window
 * built on each opening. Menu::open creates a MenuPanel, which sizes the view, keeps it on screen,
 * describes its items and registers an event preview for keys and outside clicks. Submenus form a
 * chain: a parent holds its openChild_ strongly and the child holds parent_ weakly. choose either
 * opens a submenu or closes the whole chain from its root before running the action. closeSelf
 * closes children first and frees the panel on a later main-queue turn, and the last top-level
 * menu opened is kept weakly for openMenu.
 */
#include "platform/appkit/Menu.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/MenuPanel.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/ViewHooks.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Screen.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace platform::appkit {

using corvane::Point;

namespace {

constexpr int itemHeight = 22;
constexpr int separatorHeight = 11;
constexpr int verticalPadding = 5;
constexpr int imageSize = 16;
constexpr int leftInset = 28;  // room for the check mark
constexpr int rightInset = 20; // room for the submenu arrow
// Space between the title and the key equivalent text in the width calculation.
constexpr int keyGap = 24;
constexpr int minimumMenuWidth = 120;
constexpr double textSize = 13;
constexpr double headerTextSize = 11;
constexpr double cornerRadius = 6;
// A submenu overlaps its parent's edge a little.
constexpr double submenuOverlap = 4;

// Weak, so a menu the program has let go of is not kept alive by being the last one opened.
std::weak_ptr<Menu>& lastOpened() {
    static std::weak_ptr<Menu> menu;
    return menu;
}

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

MenuItem MenuItem::separatorItem() {
    MenuItem item;
    item.separator = true;
    item.enabled = false;
    return item;
}

MenuItem MenuItem::sectionHeaderItem(std::string title) {
    MenuItem item;
    item.title = std::move(title);
    item.sectionHeader = true;
    item.enabled = false;
    return item;
}

// Symbols come in a fixed order (control, option, shift, command) before the upper-cased key, so
// "z" with command+shift gives "⇧⌘Z"; an empty equivalent gives empty text whatever the modifiers.
std::string keyEquivalentText(const MenuItem& item) {
    if (item.keyEquivalent.empty()) {
        return {};
    }
    std::string text;
    if (item.keyEquivalentModifiers & cg::flagControl) {
        text += "\u2303";
    }
    if (item.keyEquivalentModifiers & cg::flagOption) {
        text += "\u2325";
    }
    if (item.keyEquivalentModifiers & cg::flagShift) {
        text += "\u21e7";
    }
    if (item.keyEquivalentModifiers & cg::flagCommand) {
        text += "\u2318";
    }
    return text + QString::fromStdString(item.keyEquivalent).toUpper().toStdString();
}

// View.

MenuView::MenuView(Menu& menu) : menu_(menu) {
    // Mouse tracking delivers move events with no button held, which the hover highlight needs.
    setMouseTracking(true);
}

int MenuView::rowHeight(const MenuItem& item) const {
    return item.separator ? separatorHeight : itemHeight;
}

// The row's top is the padding plus the heights of all earlier rows: after a separator, row 1
// starts at 5 + 11 = 16. An index past the end gives a zero-height rectangle, and each call walks
// the earlier rows again.
QRect MenuView::rowRect(std::size_t index) const {
    int y = verticalPadding;
    for (std::size_t i = 0; i < menu_.items.size() && i < index; ++i) {
        y += rowHeight(menu_.items[i]);
    }
    const int height = index < menu_.items.size() ? rowHeight(menu_.items[index]) : 0;
    return {0, y, width(), height};
}

// Points in the top or bottom padding hit no row and give nullopt.
std::optional<std::size_t> MenuView::rowAt(QPoint point) const {
    for (std::size_t i = 0; i < menu_.items.size(); ++i) {
        if (rowRect(i).contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

// Width is the widest row (insets, title, 22 more for an image, gap and key text), at least 120;
// height is the rows plus both paddings, so two items and a separator give 22 + 22 + 11 + 10 = 65.
QSize MenuView::preferredSize() const {
    const QFontMetrics metrics(systemFont(textSize));
    int width = minimumMenuWidth;
    int height = 2 * verticalPadding;
    for (const auto& item : menu_.items) {
        height += rowHeight(item);
        int w = leftInset + metrics.horizontalAdvance(qt(item.title)) + rightInset;
        if (item.image) {
            w += imageSize + 6;
        }
        if (const auto key = keyEquivalentText(item); !key.empty()) {
            w += keyGap + metrics.horizontalAdvance(qt(key));
        }
        width = std::max(width, w);
    }
    return {width, height};
}

void MenuView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = effectiveAppearance(this);
    painter.fillPath(roundedRect(QRectF(rect()), cornerRadius),
                     systemColor(SystemColor::windowBackground).resolved(appearance));
    const QColor label = systemColor(SystemColor::label).resolved(appearance);
    const QColor disabled = systemColor(SystemColor::tertiaryLabel).resolved(appearance);
    const QColor secondary = systemColor(SystemColor::secondaryLabel).resolved(appearance);
    for (std::size_t i = 0; i < menu_.items.size(); ++i) {
        const MenuItem& item = menu_.items[i];
        const QRect row = rowRect(i);
        if (item.separator) {
            painter.setPen(QPen(systemColor(SystemColor::separator).resolved(appearance), 1));
            painter.drawLine(QPointF(10, row.center().y() + 0.5),
                             QPointF(width() - 10, row.center().y() + 0.5));
            continue;
        }
        const bool selectable = menu_.isSelectable(i);
        // A highlighted row that is not selectable is drawn without the accent background.
        const bool lit = highlighted == i && selectable;
        if (lit) {
            painter.fillPath(roundedRect(QRectF(row.adjusted(5, 0, -5, 0)), 4),
                             systemColor(SystemColor::accent).resolved(appearance));
        }
        // Colour priority: highlighted rows white, then section headers secondary, then selectable
        // rows as labels, and all others tertiary.
        const QColor ink = lit                  ? QColor(Qt::white)
                           : item.sectionHeader ? secondary
                           : selectable         ? label
                                                : disabled;
        painter.setPen(ink);
        // On draws a check mark and mixed a dash, both inside the left inset.
        if (item.state != ControlState::off) {
            painter.setFont(systemFont(textSize, SymbolWeight::bold));
            painter.drawText(QRect(8, row.y(), leftInset - 8, row.height()), Qt::AlignVCenter,
                             item.state == ControlState::on ? QString::fromUtf8("\u2713") : QString("-"));
        }
        int x = leftInset;
        if (item.image) {
            drawImage(painter, *item.image,
                      QRectF(x, row.y() + (row.height() - imageSize) / 2.0, imageSize, imageSize), ink);
            x += imageSize + 6;
        }
        painter.setFont(item.sectionHeader ? systemFont(headerTextSize, SymbolWeight::semibold)
                                           : systemFont(textSize));
        painter.drawText(QRect(x, row.y(), width() - x - rightInset, row.height()), Qt::AlignVCenter,
                         qt(item.title));
        // Key text is right-aligned to end rightInset from the edge, and the submenu arrow 8
        // points from the edge.
        if (const auto key = keyEquivalentText(item); !key.empty()) {
            painter.setPen(lit ? ink : secondary);
            painter.drawText(QRect(0, row.y(), width() - rightInset, row.height()),
                             Qt::AlignVCenter | Qt::AlignRight, qt(key));
        }
        if (item.submenu) {
            painter.drawText(QRect(0, row.y(), width() - 8, row.height()), Qt::AlignVCenter | Qt::AlignRight,
                             QString::fromUtf8("\u203a"));
        }
    }
}

void MenuView::mouseMoveEvent(QMouseEvent* event) {
    auto row = rowAt(pointSquare(event->position()));
    // Moves inside the same row do nothing; entering a selectable row with a submenu opens that
    // submenu without a click.
    if (row != highlighted) {
        menu_.highlight(row);
        if (row && menu_.isSelectable(*row) && menu_.items[*row].submenu) {
            menu_.choose(*row);
        }
    }
}

void MenuView::mouseReleaseEvent(QMouseEvent* event) {
    // Releases on padding are ignored, and choose itself rejects rows that cannot be chosen.
    if (auto row = rowAt(pointSquare(event->position()))) {
        menu_.choose(*row);
    }
}

void MenuView::leaveEvent(QEvent*) {
    // The highlight stays while a submenu is open, so the row leading to it remains lit as the
    // pointer moves into the submenu.
    if (!menu_.openSubmenu()) {
        menu_.highlight(std::nullopt);
    }
}

// Panel.

MenuPanel::MenuPanel(Menu& menu, Point topLeft, std::optional<double> flipRightEdge)
    : view_(menu), panel_(Rect{0, 0, 10, 10}, StyleMask::nonactivatingPanel, cg::popUpMenuWindowLevel) {
    panel_.setHasShadow(true);
    panel_.setContentView(&view_);
    const QSize size = view_.preferredSize();
    // Starts at `topLeft` with the view's preferred size before being fitted to a screen.
    Rect frame{topLeft.x, topLeft.y, double(size.width()), double(size.height())};
    // Kept on the screen that holds the point.
    for (const auto& screen : workspace::screens()) {
        const Rect visible = toServer(screen.visibleFrame);
        if (visible.contains(topLeft)) {
            // A submenu running off the screen's right side is moved so its right edge sits at
            // `flipRightEdge`, the parent's left edge plus the overlap.
            if (flipRightEdge && frame.maxX() > visible.maxX()) {
                frame.origin.x = *flipRightEdge - frame.width();
            }
            // std::max keeps the clamp bounds ordered when the menu is larger than the screen,
            // pinning it to the left or top; for example x 1300 with width 200 on a frame 0 to
            // 1440 becomes 1240. A point on no screen leaves the frame as given.
            frame.origin.x = std::clamp(frame.x(), visible.minX(),
                                        std::max(visible.minX(), visible.maxX() - frame.width()));
            frame.origin.y = std::clamp(frame.y(), visible.minY(),
                                        std::max(visible.minY(), visible.maxY() - frame.height()));
        }
    }
    panel_.setServerFrame(frame);
    // The items as a user sees them, with where to click.
    panel_.describe = [this, &menu] {
        cf::Array items;
        const Rect frame = panel_.serverFrame();
        for (std::size_t i = 0; i < menu.items.size(); ++i) {
            const MenuItem& item = menu.items[i];
            const QRect row = view_.rowRect(i);
            items.push_back(cf::Dictionary{
                {"title", item.title},
                {"enabled", menu.isSelectable(i)},
                {"separator", item.separator},
                {"submenu", item.submenu != nullptr},
                {"checked", item.state == ControlState::on},
                {"frame",
                 Rect{frame.x() + row.x(), frame.y() + row.y(), double(row.width()), double(row.height())}},
            });
        }
        return cf::Value(
            cf::Dictionary{{"role", "AXMenu"}, {"title", menu.title}, {"items", std::move(items)}});
    };
    panel_.orderFrontRegardless();
    // The preview holds the menu weakly, so it never keeps a menu alive and ignores events once
    // the menu is gone.
    std::weak_ptr<Menu> weak = menu.weak_from_this();
    preview_ = addEventPreview([weak](cg::WindowNumber window, const cg::Event& event) {
        auto menu = weak.lock();
        // Only the innermost open menu answers.
        if (!menu || menu->openChild_) {
            return false;
        }
        // True when the event's window is this menu's panel or that of any menu above it in the
        // chain.
        auto inChain = [&](cg::WindowNumber number) {
            for (auto m = menu; m; m = m->parent_.lock()) {
                if (m->window() && m->window()->windowNumber() == number) {
                    return true;
                }
            }
            return false;
        };
        if (event.type == cg::keyDown) {
            const auto key = qtKey(event.keyCode(), false).key;
            const auto count = menu->items.size();
            auto current = menu->highlighted();
            if (key == Qt::Key_Escape) {
                menu->closeSelf();
            } else if (key == Qt::Key_Down || key == Qt::Key_Up) {
                // Tries at most `count` steps, wrapping, until a selectable row is found. With
                // nothing highlighted Down starts from the last row, so step 1 lands on row 0, and
                // Up starts from row 0, landing on the last. With 4 rows and row 3 lit, Down goes
                // to 0; an empty menu runs no steps.
                for (std::size_t step = 1; step <= count; ++step) {
                    const std::size_t start = current.value_or(key == Qt::Key_Down ? count - 1 : 0);
                    const std::size_t next =
                        key == Qt::Key_Down ? (start + step) % count : (start + count - step) % count;
                    if (menu->isSelectable(next)) {
                        menu->highlight(next);
                        break;
                    }
                }
            } else if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right) && current) {
                menu->choose(*current);
            } else if (key == Qt::Key_Left && menu->parent_.lock()) {
                menu->closeSelf();
            }
            // Every key press and release is consumed while the menu is open, including keys it
            // does not handle.
            return true;
        }
        if (event.type == cg::keyUp) {
            return true;
        }
        // A click in any window outside the chain closes every menu in it; clicks in the chain's
        // own panels pass on to their views.
        if (isMouseDown(event.type) && !inChain(window)) {
            menu->closeAll({});
            return true;
        }
        return false;
    });
}

MenuPanel::~MenuPanel() {
    close();
}

void MenuPanel::close() {
    removeEventPreview(preview_);
    preview_ = 0;
    panel_.orderOut();
}

// Menu.

std::shared_ptr<Menu> Menu::make(std::string title) {
    return std::make_shared<Menu>(std::move(title));
}

Menu::Menu(std::string title) : title(std::move(title)) {}

Menu::~Menu() = default;

MenuItem& Menu::addItem(MenuItem item) {
    items.push_back(std::move(item));
    return items.back();
}

void Menu::addSeparator() {
    items.push_back(MenuItem::separatorItem());
}

void Menu::removeAllItems() {
    items.clear();
    if (panel_) {
        // The highlight is cleared because its index may no longer name an item.
        panel_->view().highlighted.reset();
        panel_->panel().setNeedsDisplay();
    }
}

bool Menu::isSelectable(std::size_t index) const {
    if (index >= items.size()) {
        return false;
    }
    const MenuItem& item = items[index];
    if (item.separator || item.sectionHeader || !item.enabled) {
        return false;
    }
    // With autoenablesItems on, an enabled item needs an action or a submenu, so an item with only
    // a responderAction is not selectable.
    return !autoenablesItems || item.action || item.submenu;
}

void Menu::popUp(Point topLeft) {
    open(topLeft, std::nullopt);
}

void Menu::open(Point topLeft, std::optional<double> flipRightEdge) {
    dispatch::assertMain();
    // Opening an open menu first closes it and its submenus.
    if (panel_) {
        closeSelf();
    }
    // Runs before the panel is built, so the view sizes itself to the rebuilt items.
    if (onWillOpen) {
        onWillOpen(*this);
    }
    panel_ = std::make_unique<MenuPanel>(*this, topLeft, flipRightEdge);
    // Only menus without a parent become the last opened; choose sets a submenu's parent before
    // opening it.
    if (!parent_.lock()) {
        lastOpened() = weak_from_this();
    }
}

void Menu::cancelTracking() {
    closeAll({});
}

bool Menu::isOpen() const {
    return panel_ != nullptr;
}

const Window* Menu::window() const {
    return panel_ ? &panel_->panel() : nullptr;
}

std::shared_ptr<Menu> Menu::openSubmenu() const {
    return openChild_;
}

std::optional<std::size_t> Menu::highlighted() const {
    return panel_ ? panel_->view().highlighted : std::nullopt;
}

void Menu::highlight(std::optional<std::size_t> index) {
    // Does nothing while closed or when the highlight is unchanged.
    if (!panel_ || panel_->view().highlighted == index) {
        return;
    }
    // Moving to a row other than the one whose submenu is open closes that submenu; clearing the
    // highlight keeps it open. items.at throws for an index past the end.
    if (openChild_ && index && items.at(*index).submenu != openChild_) {
        openChild_->closeSelf();
    }
    panel_->view().highlighted = index;
    panel_->view().update();
}

bool Menu::choose(std::size_t index) {
    dispatch::assertMain();
    if (!panel_ || !isSelectable(index)) {
        return false;
    }
    highlight(index);
    const MenuItem& item = items[index];
    if (item.submenu) {
        // Choosing the row of the submenu already open succeeds without reopening it.
        if (openChild_ == item.submenu) {
            return true;
        }
        if (openChild_) {
            openChild_->closeSelf();
        }
        const Rect frame = panel_->panel().serverFrame();
        const QRect row = panel_->view().rowRect(index);
        item.submenu->parent_ = weak_from_this();
        openChild_ = item.submenu;
        // The submenu's top sits at the chosen row's top minus the padding, so its first row lines
        // up with the chosen row; with a parent at x 100, width 200, y 50 and the row at y 27, it
        // opens at (296, 72).
        openChild_->open({frame.maxX() - submenuOverlap, frame.y() + row.y() - verticalPadding},
                         frame.minX() + submenuOverlap);
        return true;
    }
    // Copied because closing frees nothing of the item's state for the action; the action then
    // runs only after every menu in the chain has closed.
    MenuItem chosen = item;
    closeAll([chosen] {
        if (chosen.action) {
            chosen.action(chosen);
        }
    });
    return true;
}

void Menu::closeSelf() {
    if (openChild_) {
        openChild_->closeSelf();
    }
    // Holds a reference because resetting the parent's openChild_ can drop the last one;
    // shared_from_this requires the menu to be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (auto parent = parent_.lock(); parent && parent->openChild_.get() == this) {
        parent->openChild_.reset();
    }
    parent_.reset();
    // A menu that was not open stops here, after being detached, without calling onDidClose.
    if (!panel_) {
        return;
    }
    // The panel goes on the next turn: the choice may come from its own view's event handler.
    panel_->close();
    // The panel moves into a block queued on the main queue, so it is destroyed only when that
    // block runs and is released.
    std::shared_ptr<MenuPanel> closing(std::move(panel_));
    dispatch::async(dispatch::mainQueue(), [closing] {});
    // A copy: the callback may replace itself.
    if (auto didClose = onDidClose) {
        didClose(*this);
    }
}

void Menu::closeAll(const std::function<void()>& then) {
    auto root = shared_from_this();
    // Climbs to the top-level menu so the whole chain closes, then `then` runs.
    while (auto parent = root->parent_.lock()) {
        root = parent;
    }
    root->closeSelf();
    if (then) {
        then();
    }
}

std::shared_ptr<Menu> openMenu() {
    auto menu = lastOpened().lock();
    // Null once the last top-level menu has closed or been released.
    return menu && menu->isOpen() ? menu : nullptr;
}

} // namespace platform::appkit
