/*
 * Provides the hidden top-level Qt widget behind one Window. Qt's update and layout requests on it
 * become the window's needs-display, and its paint event fills only the window's background
 * colour. The title bar is drawn by a caller that passes its own painter to drawTitleBar, over the
 * content. The close button's rectangle is shared by that drawing and by the input code that tests
 * presses against it.
 */
#include "platform/appkit/WindowHost.h"

#include "platform/appkit/SystemColor.h"
#include "platform/appkit/Window.h"

#include <QEvent>
#include <QPainter>

namespace platform::appkit {

namespace {
constexpr int closeButtonSize = 12;
constexpr int closeButtonInset = 9;
} // namespace

WindowHost::WindowHost(Window& window) : window_(window) {
    // The widget still renders but never appears on a screen; the translucent attribute lets an
    // alpha-0 background leave its pixels clear.
    setAttribute(Qt::WA_DontShowOnScreen);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlag(Qt::FramelessWindowHint);
}

QRect WindowHost::closeButtonRect() const {
    // The button is centred vertically in the bar: with a 28-point bar, (28 − 12) / 2 gives a top
    // of 8, and the button spans 9..21 horizontally.
    const int top = (int(titleBarHeight) - closeButtonSize) / 2;
    return {closeButtonInset, top, closeButtonSize, closeButtonSize};
}

bool WindowHost::event(QEvent* event) {
    // The content changed: the window renders on its own schedule. Qt still syncs its own (unseen) backing
    // store, which is what lets it ask again at the next change.
    if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::LayoutRequest) {
        window_.setNeedsDisplay();
    }
    return QWidget::event(event);
}

void WindowHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor background = window_.backgroundColor().resolved(window_.effectiveAppearance());
    // A fully transparent background is not painted at all, so the content and the translucent
    // backdrop show through.
    if (background.alpha() > 0) {
        painter.fillRect(rect(), background);
    }
}

void WindowHost::drawTitleBar(QPainter& painter) const {
    if (!window_.isTitled()) {
        return;
    }
    // Saving and restoring keeps the pen, brush, font and antialiasing set here from leaking into
    // the caller's later drawing.
    painter.save();
    const Appearance appearance = window_.effectiveAppearance();
    const QRect bar(0, 0, width(), int(titleBarHeight));
    // A transparent title bar gets no fill and no separator line, but its close button and title
    // are still drawn.
    if (!window_.titlebarAppearsTransparent()) {
        painter.fillRect(bar, systemColor(SystemColor::windowBackground).resolved(appearance));
        painter.setPen(systemColor(SystemColor::separator).resolved(appearance));
        painter.drawLine(bar.bottomLeft(), bar.bottomRight());
    }
    if (window_.styleMask() & StyleMask::closable) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(systemColor(SystemColor::systemRed).resolved(appearance));
        painter.drawEllipse(closeButtonRect());
    }
    // The title is centred across the full bar width, with no offset for the close button.
    if (!window_.isTitleHidden()) {
        painter.setPen(systemColor(SystemColor::label).resolved(appearance));
        QFont font = painter.font();
        font.setPixelSize(13);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(bar, Qt::AlignCenter, QString::fromStdString(window_.title()));
    }
    painter.restore();
}

} // namespace platform::appkit
