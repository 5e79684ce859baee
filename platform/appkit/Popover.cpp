/*
 * Shows a content widget in a panel beside an anchor rectangle, inside a PopoverFrame that paints
 * the rounded background with an arrow. show sizes the panel from the content, puts it below or
 * above the anchor, clamps it horizontally to the anchor's screen, aims the arrow at the anchor's
 * centre, builds the panel on first use and registers an event preview. A transient popover closes
 * on a mouse down in any other window. Content widgets are reparented into the frame and detached
 * again, not deleted, when replaced or when the popover is destroyed.
 */
#include "platform/appkit/Popover.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/WindowHost.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Screen.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace platform::appkit {

namespace {
constexpr double cornerRadius = 10.0;
constexpr double arrowHalfWidth = 9.0;
constexpr double screenMargin = 4.0;
} // namespace

// The popover's background (rounded, with the arrow towards the anchor) around the content view.
class PopoverFrame : public QWidget {
public:
    // A QPointer becomes null if the widget is destroyed elsewhere, which the checks in place and
    // the destructor rely on.
    QPointer<QWidget> content;
    bool arrowUp = true; // the arrow on the top edge (the popover below its anchor)
    double arrowX = 0;

    void place() {
        if (!content) {
            return;
        }
        const int arrow = int(popoverArrowHeight);
        // The content fills the frame minus the arrow strip, shifted down when the arrow is on
        // top.
        content->setGeometry(0, arrowUp ? arrow : 0, width(), height() - arrow);
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF body = arrowUp ? QRectF(0, popoverArrowHeight, width(), height() - popoverArrowHeight)
                                    : QRectF(0, 0, width(), height() - popoverArrowHeight);
        QPainterPath path = roundedRect(body, cornerRadius);
        QPainterPath arrow;
        const double tipY = arrowUp ? 0 : height();
        // The arrow's base reaches one point into the body, so the union leaves no seam between
        // them.
        const double baseY = arrowUp ? popoverArrowHeight + 1 : height() - popoverArrowHeight - 1;
        arrow.moveTo(arrowX - arrowHalfWidth, baseY);
        arrow.lineTo(arrowX, tipY);
        arrow.lineTo(arrowX + arrowHalfWidth, baseY);
        arrow.closeSubpath();
        path = path.united(arrow);
        const Appearance appearance = effectiveAppearance(this);
        painter.fillPath(path, systemColor(SystemColor::windowBackground).resolved(appearance));
        painter.setPen(QPen(systemColor(SystemColor::separator).resolved(appearance), 0.5));
        painter.drawPath(path);
    }
};

Popover::Popover() : frame_(std::make_unique<PopoverFrame>()) {}

Popover::~Popover() {
    // The preview is removed first, since its callback uses `this`.
    removeEventPreview(preview_);
    panel_.reset();
    // Detached so the content is not destroyed along with the frame.
    if (frame_->content) {
        frame_->content->hide();
        frame_->content->setParent(nullptr);
    }
}

void Popover::setContentView(QWidget* view) {
    if (frame_->content == view) {
        return;
    }
    // The old content is hidden and detached but not deleted.
    if (frame_->content) {
        frame_->content->hide();
        frame_->content->setParent(nullptr);
    }
    frame_->content = view;
    if (view) {
        view->setParent(frame_.get());
        frame_->place();
        view->show();
    }
}

QWidget* Popover::contentView() const {
    return frame_->content.data();
}

void Popover::show(const QRect& rect, QWidget* view, RectEdge preferredEdge) {
    // Views outside a WindowHost show nothing; the rectangle is mapped into the host window and
    // offset by its server frame.
    auto* host = view ? dynamic_cast<WindowHost*>(view->window()) : nullptr;
    if (!host) {
        return;
    }
    const QPoint topLeft = view->mapTo(host, rect.topLeft());
    const Rect frame = host->owner().serverFrame();
    show(Rect{frame.x() + topLeft.x(), frame.y() + topLeft.y(), double(rect.width()), double(rect.height())},
         preferredEdge);
}

void Popover::show(const Rect& anchor, RectEdge preferredEdge) {
    dispatch::assertMain();
    // Without content the popover is 200 by 100; its height adds the arrow strip.
    const QSize content = frame_->content
                              ? frame_->content->sizeHint().expandedTo(frame_->content->minimumSize())
                              : QSize(200, 100);
    const double width = content.width();
    const double height = content.height() + popoverArrowHeight;
    // At the preferred edge (sideways edges show below), or at the other one when the screen's top is in the
    // way.
    const bool below = preferredEdge != RectEdge::minY || anchor.minY() - height < 0;
    double x = anchor.midX() - width / 2;
    for (const auto& screen : workspace::screens()) {
        const Rect visible = toServer(screen.visibleFrame);
        // The screen is the one holding the anchor's centre or the middle of its bottom edge; x
        // keeps a 4-point margin from both sides.
        if (visible.contains({anchor.midX(), anchor.midY()}) ||
            visible.contains({anchor.midX(), anchor.maxY()})) {
            x = std::clamp(x, visible.minX() + screenMargin,
                           std::max(visible.minX() + screenMargin, visible.maxX() - screenMargin - width));
        }
    }
    const double y = below ? anchor.maxY() : anchor.minY() - height;
    frame_->arrowUp = below;
    // Relative to the popover's left edge and kept clear of the rounded corners, between 19 and
    // width minus 19; an anchor centred at 30 with x clamped to 4 gives 26.
    frame_->arrowX =
        std::clamp(anchor.midX() - x, cornerRadius + arrowHalfWidth, width - cornerRadius - arrowHalfWidth);
    // The panel is built once and reused by later shows.
    if (!panel_) {
        panel_ = std::make_unique<Panel>(Rect{0, 0, width, height}, StyleMask::nonactivatingPanel,
                                         cg::popUpMenuWindowLevel);
        panel_->setHasShadow(true);
        panel_->setBecomesKey(true);
    }
    panel_->setContentView(frame_.get());
    panel_->setServerFrame({x, y, width, height});
    frame_->place();
    panel_->makeKeyAndOrderFront();
    if (frame_->content) {
        panel_->makeFirstResponder(frame_->content);
    }
    // Replacing the preview keeps only one registered across repeated shows.
    removeEventPreview(preview_);
    preview_ = addEventPreview([this](cg::WindowNumber window, const cg::Event& event) {
        if (behavior == PopoverBehavior::transient && isMouseDown(event.type) && panel_ &&
            window != panel_->windowNumber()) {
            close();
        }
        // Always false, so the click still reaches the window it was aimed at.
        return false;
    });
}

void Popover::close() {
    // The panel and content stay for the next show; onDidClose runs only when the popover was
    // shown.
    if (!isShown()) {
        return;
    }
    removeEventPreview(preview_);
    preview_ = 0;
    panel_->orderOut();
    if (onDidClose) {
        onDidClose();
    }
}

bool Popover::isShown() const {
    return panel_ && panel_->isVisible();
}

} // namespace platform::appkit
