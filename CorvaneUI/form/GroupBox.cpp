#include "CorvaneUI/form/GroupBox.h"

#include "platform/appkit/Drawing.h"
#include "platform/appkit/SystemColor.h"
#include "platform/dispatch/Dispatch.h"

#include <QPainter>

namespace corvane::ui {

namespace appkit = platform::appkit;

GroupBox::GroupBox(QWidget* parent) : QWidget(parent) {
    platform::dispatch::assertMain();
}

void GroupBox::paintEvent(QPaintEvent*) {
    platform::dispatch::assertMain();
    // The colours are taken at every paint, so the box follows the appearance it is drawn in.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape =
        QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    const auto path = appkit::roundedRect(shape, cornerRadius);
    painter.fillPath(path, appkit::systemColor(appkit::SystemColor::controlBackground).resolved(this));
    painter.setPen(QPen(appkit::systemColor(appkit::SystemColor::separator).resolved(this), borderWidth));
    painter.drawPath(path);
}

} // namespace corvane::ui
