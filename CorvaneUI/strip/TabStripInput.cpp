// The strip's pointer, drag, wheel and key input and its buttons.
#include "CorvaneUI/strip/TabStripView.h"

#include "CorvaneUI/form/ViewWindow.h"
#include "CorvaneUI/strip/WindowPicker.h"
#include "core/text/L10n.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/ViewHooks.h"
#include "platform/appkit/Window.h"
#include "platform/cg/Event.h"
#include "platform/dispatch/Dispatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace corvane::ui {

using namespace platform;
using Mode = TabStripView::Drag::Mode;

namespace {

constexpr std::int64_t escapeKeyCode = 53;
// Passed to otherMouseDown and otherMouseUp to mark the middle button; every other button is
// passed as 0.
constexpr int middleButtonNumber = 2;
constexpr double lineScrollFactor = 10;
// Keeps the grab point at least 12 points inside the ghost's edges.
constexpr double ghostMargin = 12;
constexpr double ghostAlpha = 0.92;
constexpr double cellDetachOffset = 24;

Point pointOf(const QPointF& p) {
    return {p.x(), p.y()};
}

bool isEscape(const QKeyEvent& event) {
    return event.nativeVirtualKey() == quint32(escapeKeyCode) || event.key() == Qt::Key_Escape;
}

} // namespace

// Returns an index into items_, with pinned tabs counted first. The pinned area does not scroll,
// but the unpinned area adds scroll_: with tabsX 80, scroll 30 and tab width 100, x = 160 gives
// unpinned slot floor(110 / 100) = 1.
std::optional<int> TabStripView::tabIndexAt(Point local) const {
    if (local.y < 0 || local.y >= height()) {
        return std::nullopt;
    }
    const int p = pinnedCount();
    const double px = local.x;
    if (p > 0 && shape_.pinnedTabWidth > 0 && px >= shape_.pinnedX &&
        px < shape_.pinnedX + p * shape_.pinnedTabWidth) {
        // min keeps a point at the very right edge from rounding past the last pinned tab.
        return std::min(p - 1, int(std::floor((px - shape_.pinnedX) / shape_.pinnedTabWidth)));
    }
    if (shape_.tabWidth > 0 && px >= shape_.tabsX && px < shape_.tabsX + shape_.tabsWidth) {
        const int u = int(std::floor((px - shape_.tabsX + scroll_) / shape_.tabWidth));
        // Space past the last unpinned tab is no tab.
        if (u < int(items_.size()) - p) {
            return p + u;
        }
    }
    return std::nullopt;
}

Point TabStripView::globalPointFromWindow(Point windowPoint) const {
    const auto* window = windowOf(this);
    if (!window) {
        // Without a window the result is the origin.
        return {0, 0};
    }
    return globalPoint(window->contentView(), windowPoint);
}

void TabStripView::mousePressEvent(QMouseEvent* event) {
    dispatch::assertMain();
    const Point local = pointOf(event->position());
    switch (event->button()) {
    case Qt::LeftButton:
        mouseDown(local, pointOf(event->globalPosition()));
        break;
    case Qt::RightButton:
        // Held while open, as the menu does not keep itself.
        if ((contextMenu_ = menuFor(local))) {
            contextMenu_->popUp(pointOf(event->globalPosition()));
        }
        break;
    case Qt::MiddleButton:
        otherMouseDown(local, middleButtonNumber);
        break;
    default:
        otherMouseDown(local, 0);
        break;
    }
    // Every press is accepted, so none reaches the parent.
    event->accept();
}

void TabStripView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click already came as a press.
    event->accept();
}

void TabStripView::mouseMoveEvent(QMouseEvent* event) {
    dispatch::assertMain();
    // Motion with the left button held drags, motion with no button hovers, and motion with other
    // buttons is ignored.
    if (event->buttons() & Qt::LeftButton) {
        mouseDragged(pointOf(event->position()), pointOf(event->globalPosition()));
    } else if (event->buttons() == Qt::NoButton) {
        hoverAt(pointOf(event->position()));
    }
    event->accept();
}

void TabStripView::mouseReleaseEvent(QMouseEvent* event) {
    dispatch::assertMain();
    if (event->button() == Qt::LeftButton) {
        mouseUp(pointOf(event->globalPosition()));
    } else if (event->button() == Qt::MiddleButton) {
        otherMouseUp(pointOf(event->position()), middleButtonNumber);
    } else if (event->button() != Qt::RightButton) {
        otherMouseUp(pointOf(event->position()), 0);
    }
    event->accept();
}

// A press on empty space starts a pending group move, reported at offset zero. A pinned tab is
// selected but cannot be dragged. An unpinned tab records where within the tab it was grabbed.
void TabStripView::mouseDown(Point local, Point global) {
    tip_->dismiss();
    const auto i = tabIndexAt(local);
    if (!i) {
        drag_ = Drag{-1, local, global, 0, Mode::groupPending, -1, 0};
        callOut(onMoveGroup, DragPhase::began, Point{0, 0});
        return;
    }
    const int p = pinnedCount();
    if (*i < p) {
        drag_.reset();
    } else {
        const int u = *i - p;
        // The fields are index, start, global start, grab, mode, target and x. With local x 230,
        // tabsX 80, scroll 30, slot 1 and tab width 100, the grab is 230 − 80 + 30 − 100 = 80.
        drag_ = Drag{u,
                     local,
                     global,
                     local.x - shape_.tabsX + scroll_ - u * shape_.tabWidth,
                     Mode::pending,
                     u,
                     u * shape_.tabWidth};
    }
    // Selection happens on the press, before any drag starts.
    callOut(onSelect, *i);
}

void TabStripView::mouseDragged(Point local, Point global) {
    if (!drag_) {
        return;
    }
    const Point offset{global.x - drag_->startGlobal.x, global.y - drag_->startGlobal.y};
    switch (drag_->mode) {
    case Mode::pending: {
        // The drag stays pending until the movement passes core::startsTabDrag's threshold.
        if (!core::startsTabDrag(local.x - drag_->start.x, local.y - drag_->start.y, metrics)) {
            return;
        }
        const std::size_t cell = std::size_t(pinnedCount() + drag_->index);
        if (cell < cells_.size()) {
            // Raising the cell makes the dragged tab draw above its neighbours.
            cells_[cell]->raise();
        }
        // The key monitors are installed once, when the drag leaves the pending state.
        installKeyMonitors();
        tabDragStep(local, global, core::TabDragMode::reorder);
        return;
    }
    case Mode::reorder:
        tabDragStep(local, global, core::TabDragMode::reorder);
        return;
    case Mode::detach:
        tabDragStep(local, global, core::TabDragMode::detach);
        return;
    case Mode::groupPending:
        // A group move has no threshold: the first motion turns it live.
        drag_->mode = Mode::group;
        [[fallthrough]];
    case Mode::group:
        callOut(onMoveGroup, DragPhase::changed, offset);
        return;
    }
}

void TabStripView::tabDragStep(Point local, Point global, core::TabDragMode mode) {
    // The next mode depends on how far the pointer is below the strip. While reordering with
    // overflow, a pointer past an edge scrolls by half its distance plus 2, so 20 points left of
    // tabsX scrolls 12 points left.
    const auto next = core::nextTabDragMode(mode, local.y - height(), metrics);
    if (next == core::TabDragMode::reorder && shape_.overflow) {
        const double x = local.x;
        if (x < shape_.tabsX) {
            scroll_ = shape_.clamp(scroll_ - (shape_.tabsX - x) / 2 - 2);
        }
        if (x > shape_.tabsX + shape_.tabsWidth) {
            scroll_ = shape_.clamp(scroll_ + (x - shape_.tabsX - shape_.tabsWidth) / 2 + 2);
        }
    }
    const int unpinned = int(items_.size()) - pinnedCount();
    // Places the dragged cell's left edge in unpinned content coordinates, clamped to the visible
    // area and to the last slot. max(lo, hi) keeps the range from inverting when hi falls below
    // lo.
    const double want = local.x - shape_.tabsX + scroll_ - drag_->grab;
    const double lo = std::max(0.0, scroll_);
    const double hi =
        std::min(shape_.tabsWidth + scroll_ - shape_.tabWidth, (unpinned - 1) * shape_.tabWidth);
    drag_->x = std::clamp(want, lo, std::max(lo, hi));
    // The target slot is chosen by the dragged cell's centre.
    drag_->target = shape_.slot(drag_->x + shape_.tabWidth / 2);
    drag_->mode = next == core::TabDragMode::detach ? Mode::detach : Mode::reorder;
    if (drag_->mode == Mode::detach) {
        showGhost(*drag_, global);
    } else if (ghostPanel_) {
        ghostPanel_->orderOut();
        ghostPanel_.reset();
        ghostCell_.reset();
    }
    relayout(true);
}

void TabStripView::showGhost(const Drag& drag, Point global) {
    auto* window = windowOf(this);
    if (!window || !window->isVisible()) {
        return;
    }
    // The ghost panel and cell are made once per drag and only moved afterwards.
    if (!ghostPanel_) {
        ghostCell_ = ghostView(pinnedCount() + drag.index);
        const QRect frame = ghostCell_->geometry();
        ghostPanel_ =
            std::make_unique<appkit::Panel>(Rect{0, 0, double(frame.width()), double(frame.height())});
        ghostPanel_->setLevel(cg::floatingWindowLevel);
        ghostPanel_->setOpaque(false);
        ghostPanel_->setHasShadow(true);
        ghostPanel_->setIgnoresMouseEvents(true);
        ghostPanel_->setAlphaValue(ghostAlpha);
        ghostPanel_->setAppearance(window->effectiveAppearance());
        ghostPanel_->setContentView(ghostCell_.get());
    }
    const auto frame = ghostPanel_->serverFrame();
    const double w = frame.width();
    const double h = frame.height();
    // Scales the grab point to the ghost's width so the same spot stays under the pointer. A grab
    // of 80 on a 100-point tab with a 150-point ghost gives s = 120, so the ghost starts 120
    // points left of the pointer. A tab width of 1 or less uses the raw grab.
    const double s = shape_.tabWidth <= 1 ? drag.grab : drag.grab * w / shape_.tabWidth;
    const double x = global.x - std::min(w - ghostMargin, std::max(ghostMargin, s));
    // The ghost is centred vertically on the pointer.
    ghostPanel_->setServerFrame({x, global.y - h / 2, w, h});
    ghostPanel_->orderFrontRegardless();
}

void TabStripView::mouseUp(Point global) {
    if (!drag_) {
        return;
    }
    // The drag is copied first, because endDrag resets it.
    const Drag ended = *drag_;
    endDrag();
    const int p = pinnedCount();
    switch (ended.mode) {
    case Mode::pending:
        relayout(true);
        return;
    case Mode::reorder: {
        // When the tab is dropped on its own slot, only the layout is redone, putting the cell
        // back in place.
        if (ended.target == ended.index) {
            relayout(true);
            return;
        }
        const int from = p + ended.index;
        const int to = p + ended.target;
        // The shown tab's id is remembered so active_ follows it after the move. items_ and cells_
        // are reordered together so their indexes stay parallel.
        const std::uint32_t shown = items_[std::size_t(active_)].id;
        items_ = core::reordered(items_, from, to);
        cells_ = core::reordered(cells_, from, to);
        if (auto moved = indexOf(shown)) {
            active_ = *moved;
        }
        relayout(true);
        // onReorder gets indexes that count pinned tabs, and is called only after the local state
        // is updated.
        callOut(onReorder, from, to);
        return;
    }
    case Mode::detach:
        detach(p + ended.index, global);
        return;
    case Mode::groupPending:
    case Mode::group:
        callOut(onMoveGroup, DragPhase::ended,
                Point{global.x - ended.startGlobal.x, global.y - ended.startGlobal.y});
        return;
    }
}

void TabStripView::detach(int index, Point global) {
    dispatch::assertMain();
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= int(items_.size())) {
        return;
    }
    const std::uint32_t shown = items_[std::size_t(active_)].id;
    items_.erase(items_.begin() + index);
    TabCell* cell = cells_[std::size_t(index)];
    cells_.erase(cells_.begin() + index);
    // The cell is hidden and unparented before it is deleted.
    cell->hide();
    cell->setParent(nullptr);
    delete cell;
    if (auto moved = indexOf(shown)) {
        active_ = *moved;
    } else {
        // When the detached tab was the shown one, the tab now at its index is shown, or the last
        // tab: detaching index 2 of 3 leaves min(2, 1) = 1.
        active_ = items_.empty() ? 0 : std::min(index, int(items_.size()) - 1);
    }
    refreshActive();
    relayout(true);
    callOut(onDetach, index, global);
}

void TabStripView::detachAtCell(int index) {
    dispatch::assertMain();
    // A tab drag in progress is cancelled first, so the drag state cannot refer to a removed cell.
    endTabDragForAction();
    if (index < 0 || index >= int(cells_.size())) {
        return;
    }
    const TabCell& cell = *cells_[std::size_t(index)];
    const QRect frame(cell.mapTo(this, QPoint(0, 0)), cell.size());
    // The drop point is the cell's lower-left corner, held inside clip_'s left edge, and then
    // offset by 24 points on both axes.
    const double x = std::max<double>(frame.left(), clip_->geometry().left());
    const double y = frame.top() + frame.height();
    const Point global = globalPoint(this, {x, y});
    detach(index, {global.x + cellDetachOffset, global.y + cellDetachOffset});
}

void TabStripView::endTabDragForAction() {
    // Group moves are left running.
    if (drag_ && drag_->isTabDrag()) {
        cancelTabDrag();
    }
}

void TabStripView::endDrag() {
    drag_.reset();
    for (const auto& token : keyMonitors_) {
        workspace::removeMonitor(token);
    }
    keyMonitors_.clear();
    if (ghostPanel_) {
        // The panel is released before the ghost cell it shows.
        ghostPanel_->orderOut();
        ghostPanel_.reset();
    }
    ghostCell_.reset();
}

void TabStripView::cancelTabDrag() {
    dispatch::assertMain();
    // Only tab drags are cancelled, not group moves.
    if (!drag_ || !drag_->isTabDrag()) {
        return;
    }
    endDrag();
    relayout(true);
}

void TabStripView::installKeyMonitors() {
    // alive expires when the view is destroyed, so a monitor that fires afterwards does nothing.
    const std::weak_ptr<bool> alive = alive_;
    auto cancels = [this, alive](const cg::Event& event) {
        dispatch::assertMain();
        if (event.keyCode() != escapeKeyCode || alive.expired()) {
            return false;
        }
        cancelTabDrag();
        // Every Escape counts as handled while the monitors are installed; endDrag removes them.
        return true;
    };
    keyMonitors_.push_back(workspace::addLocalMonitor(
        cg::maskBit(cg::keyDown), [cancels](const cg::Event& event) -> std::optional<cg::Event> {
            if (cancels(event)) {
                // The local monitor drops the Escape it handled; the global monitor's result is
                // ignored.
                return std::nullopt;
            }
            return event;
        }));
    keyMonitors_.push_back(workspace::addGlobalMonitor(
        cg::maskBit(cg::keyDown), [cancels](const cg::Event& event) { cancels(event); }));
}

void TabStripView::keyPressEvent(QKeyEvent* event) {
    dispatch::assertMain();
    if (isEscape(*event)) {
        cancelTabDrag();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TabStripView::otherMouseDown(Point local, int button) {
    // Only the middle button remembers the tab it was pressed on; other buttons clear it.
    middleDown_ = button == middleButtonNumber ? tabIndexAt(local) : std::nullopt;
}

void TabStripView::otherMouseUp(Point local, int button) {
    const auto pressed = middleDown_;
    middleDown_.reset();
    // A tab closes only when the middle button is released over the same tab it was pressed on,
    // and that tab is not pinned.
    if (button != middleButtonNumber || !pressed || tabIndexAt(local) != pressed ||
        items_[std::size_t(*pressed)].pinned) {
        return;
    }
    closeOrDetach(*pressed);
}

void TabStripView::wheelEvent(QWheelEvent* event) {
    dispatch::assertMain();
    // The event is ignored when nothing overflows or a drag is running, so it can go to the
    // parent.
    if (!shape_.overflow || drag_) {
        event->ignore();
        return;
    }
    const QPointF delta = appkit::scrollingDelta(event->pixelDelta(), event->angleDelta());
    // The dominant axis is used, and line-based deltas are multiplied by 10.
    const double d = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    const double factor = appkit::hasPreciseScrollingDeltas(event->pixelDelta()) ? 1 : lineScrollFactor;
    scroll_ = shape_.clamp(scroll_ - d * factor);
    relayout(false);
    event->accept();
}

void TabStripView::scrollLeft() {
    dispatch::assertMain();
    // Scrolls by a page less one tab, but never less than a tab: tabsWidth 500 and tab width 120
    // scroll by 380.
    scroll_ = shape_.clamp(scroll_ - std::max(shape_.tabWidth, shape_.tabsWidth - shape_.tabWidth));
    relayout(true);
}

void TabStripView::scrollRight() {
    dispatch::assertMain();
    scroll_ = shape_.clamp(scroll_ + std::max(shape_.tabWidth, shape_.tabsWidth - shape_.tabWidth));
    relayout(true);
}

void TabStripView::enterEvent(QEnterEvent* event) {
    hoverAt(pointOf(event->position()));
}

void TabStripView::leaveEvent(QEvent*) {
    clearHover();
}

void TabStripView::hoverAt(Point local) {
    dispatch::assertMain();
    const auto i = tabIndexAt(local);
    const std::optional<std::uint32_t> id = i ? std::optional(items_[std::size_t(*i)].id) : std::nullopt;
    // Relayout happens only when the hovered id changes, and no tip is shown during a drag.
    if (id != hoveredID_) {
        hoveredID_ = id;
        if (!drag_) {
            relayout(false);
        }
    }
    tip_->update(drag_ ? std::nullopt : tipText(local));
}

std::optional<std::string> TabStripView::tipText(Point local) const {
    const QPoint q(int(std::floor(local.x)), int(std::floor(local.y)));
    // Buttons come first; a button with an empty tool tip shows no tip at all.
    for (const StripButton* button : {left_, right_, plus_, find_, upd_}) {
        if (!button->isHidden() && button->geometry().contains(q)) {
            if (button->toolTip().isEmpty()) {
                return std::nullopt;
            }
            return button->toolTip().toStdString();
        }
    }
    const auto i = tabIndexAt(local);
    if (!i) {
        return std::nullopt;
    }
    const TabCell& cell = *cells_[std::size_t(*i)];
    const StripButton& close = const_cast<TabCell&>(cell).close();
    // The close button is tested in the cell's own coordinates.
    if (!close.isHidden() && close.geometry().contains(cell.mapFrom(this, q))) {
        return close.toolTip().toStdString();
    }
    const TabItem& item = items_[std::size_t(*i)];
    const std::string title = shownTitle(item.title);
    // The app name goes on a second line only when it is present and differs from the title.
    if (!item.appName.empty() && item.appName != title) {
        return title + "\n" + item.appName;
    }
    return title;
}

void TabStripView::closeTapped(const StripButton& sender) {
    dispatch::assertMain();
    // The tag holds the window number, so the index is looked up at tap time and reorders since
    // then do not matter.
    if (const auto i = indexOf(std::uint32_t(sender.tag))) {
        closeOrDetach(*i);
    }
}

void TabStripView::closeOrDetach(int index) {
    // closeDetaches_ chooses whether the close button detaches the tab or closes it.
    if (closeDetaches_) {
        detachAtCell(index);
    } else {
        closeFromCell(index);
    }
}

void TabStripView::findTapped() {
    dispatch::assertMain();
    callOut(onFindTabs);
}

void TabStripView::updateTapped() {
    dispatch::assertMain();
    callOut(onUpdate);
}

void TabStripView::plusTapped() {
    dispatch::assertMain();
    auto* window = windowOf(this);
    if (!window || !window->isVisible()) {
        return;
    }
    // The old popover lets go of the old picker's view before that goes.
    popover_.reset();
    // A new picker is made on every tap, from a fresh candidate list.
    picker_ = windowPicker();
    popover_ = std::make_unique<appkit::Popover>();
    popover_->behavior = appkit::PopoverBehavior::transient;
    popover_->setContentView(picker_->view());
    popover_->show(plus_->geometry(), this, appkit::RectEdge::maxY);
}

std::unique_ptr<WindowPicker> TabStripView::windowPicker() {
    std::vector<WindowCandidate> list = candidates ? candidates() : std::vector<WindowCandidate>{};
    const std::weak_ptr<bool> alive = alive_;
    return std::make_unique<WindowPicker>(std::move(list),
                                          WindowPicker::Wording{core::L10n::t("tabBar.pickTitle"),
                                                                core::L10n::t("tabBar.add"),
                                                                core::L10n::t("tabBar.noWindows"), 1},
                                          [this, alive](std::vector<std::uint32_t> windows) {
                                              // A choice that arrives after the view is gone is
                                              // dropped. Otherwise the popover closes before onAdd
                                              // runs.
                                              if (alive.expired()) {
                                                  return;
                                              }
                                              if (popover_) {
                                                  popover_->close();
                                              }
                                              callOut(onAdd, std::move(windows));
                                          });
}

} // namespace corvane::ui
