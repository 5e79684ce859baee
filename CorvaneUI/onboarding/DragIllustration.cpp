/*
 * Paints the ready page's picture. A dimmed target window is ringed in the accent colour, and an
 * active window overlapping it has a stepped shadow, a pointing-hand symbol and a dashed curved
 * trail ending in an arrowhead. drawWindow paints both mock windows. colour and fill resolve
 * system colours against the widget's appearance on every paint, so a switch between light and
 * dark shows on the next repaint. The widget is fixed at its 360 by 190 hint, so paintEvent uses
 * absolute coordinates.
 */
#include "CorvaneUI/onboarding/DragIllustration.h"

#include "platform/appkit/Image.h"
#include "platform/appkit/Symbol.h"
#include "platform/appkit/SystemColor.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane::ui {

namespace appkit = platform::appkit;

namespace {

// The colour is resolved against `view`, so it follows that widget's appearance.
QColor colour(appkit::SystemColor which, const QWidget* view) {
    return appkit::systemColor(which).resolved(view);
}

// The label colour thinned out: the system's fills.
QColor fill(const QWidget* view, double lightAlpha, double darkAlpha) {
    // Only darkAqua counts as dark; every other appearance gets black at `lightAlpha`.
    const bool dark = appkit::effectiveAppearance(view) == appkit::Appearance::darkAqua;
    QColor c = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    c.setAlphaF(dark ? darkAlpha : lightAlpha);
    return c;
}

} // namespace

DragIllustration::DragIllustration() {
    // Fixed at 360 by 190, so the hard-coded coordinates in paintEvent always fit.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName({});
}

void DragIllustration::drawWindow(QPainter& painter, const QRectF& rect, bool active, const QWidget* view) {
    QPainterPath body;
    body.addRoundedRect(rect, 8, 8);
    painter.fillPath(body, colour(appkit::SystemColor::windowBackground, view));
    painter.save();
    painter.setClipPath(body);
    // The 22-point title band is clipped to the body so it keeps the top rounded corners; the
    // outline is stroked after it so the band cannot cover it.
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 22), fill(view, 0.16, 0.2));
    painter.restore();
    painter.setPen(QPen(colour(appkit::SystemColor::separator, view), 1));
    painter.drawPath(body);
    const appkit::SystemColor buttons[] = {appkit::SystemColor::systemRed, appkit::SystemColor::systemYellow,
                                           appkit::SystemColor::systemGreen};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QColor c = colour(buttons[i], view);
        // Inactive windows show their buttons at 0.55 alpha, active ones at 0.9.
        c.setAlphaF(active ? 0.9 : 0.55);
        painter.setBrush(c);
        // The 8-point circles sit 9, 22 and 35 in and 7 down, centred in the 22-point band at 11.
        painter.drawEllipse(QRectF(rect.left() + 9 + 13 * i, rect.top() + 7, 8, 8));
    }
    const double lineWidth = rect.width() - 36;
    const std::pair<double, double> lines[] = {{38, 0.9}, {54, 0.75}, {70, 0.55}};
    painter.setBrush(colour(appkit::SystemColor::tertiaryLabel, view));
    for (const auto& [top, share] : lines) {
        painter.drawRoundedRect(QRectF(rect.left() + 16, rect.top() + top, lineWidth * share, 6), 3, 3);
    }
}

void DragIllustration::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(back, fill(this, 0.05, 0.1));

    // The accent ring lies 3 points outside the target with a 3-point pen, so it clears the
    // window's edge.
    const QRectF target(40, 34, 210, 132);
    drawWindow(painter, target, false, this);
    painter.setPen(QPen(colour(appkit::SystemColor::accent, this), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(target.adjusted(-3, -3, 3, 3), 10, 10);

    // The dragged window spans x 150 to 320 over the target's right part; it is drawn after the
    // target so it lies on top.
    const QRectF dragged(150, 54, 170, 106);
    // A soft shadow under the dragged window, then the window itself on top.
    for (int i = 10; i > 0; i -= 2) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(0.25 * 0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(dragged.adjusted(-i / 2.0, -i / 2.0 + 3, i / 2.0, i / 2.0 + 3), 8 + i / 2.0,
                                8 + i / 2.0);
    }
    drawWindow(painter, dragged, true, this);

    // When the symbol is unavailable the picture has no pointer. Otherwise the pointer sits 70 in,
    // on the title band.
    if (auto pointer = appkit::symbolImage("hand.point.up.left.fill", 22)) {
        const auto size = pointer->size();
        appkit::drawImage(painter, *pointer,
                          QRectF(dragged.left() + 70, dragged.top() + 6, size.width, size.height),
                          colour(appkit::SystemColor::label, this));
    }

    QPen trail(colour(appkit::SystemColor::secondaryLabel, this), 2);
    trail.setCapStyle(Qt::RoundCap);
    trail.setDashPattern({2, 2});
    painter.setPen(trail);
    painter.setBrush(Qt::NoBrush);
    // The trail starts right of the dragged window at (334, 40) and curves up and left to (262,
    // 44) over the target's area.
    QPainterPath curve(QPointF(334, 40));
    curve.cubicTo(QPointF(320, 24), QPointF(290, 28), QPointF(262, 44));
    painter.drawPath(curve);
    QPen head = trail;
    // A copy of the trail pen with a solid style, so the arrowhead is not dashed.
    head.setStyle(Qt::SolidLine);
    head.setJoinStyle(Qt::RoundJoin);
    painter.setPen(head);
    const QPointF arrow[] = {{270, 37}, {261, 44.5}, {271, 50}};
    painter.drawPolyline(arrow, 3);
}

} // namespace corvane::ui
