/*
 * Maps tab colours to system colours, localised names and small swatch images. A swatch resolves
 * its colour against the given appearance once, when it is made, so unlike nsColor it does not
 * follow later appearance changes.
 */
#include "CorvaneUI/strip/TabColorStyle.h"

#include "core/text/L10n.h"
#include "platform/appkit/SystemColor.h"
#include "platform/dispatch/Dispatch.h"

#include <QPainter>

namespace corvane::ui {

using namespace platform;
using appkit::SystemColor;

namespace {
constexpr double swatchSide = 12;
constexpr double swatchInset = 1;
} // namespace

appkit::DynamicColor nsColor(core::TabColor color) {
    // Gray, and any value that falls out of the switch, gives system gray.
    switch (color) {
    case core::TabColor::red:
        return appkit::systemColor(SystemColor::systemRed);
    case core::TabColor::orange:
        return appkit::systemColor(SystemColor::systemOrange);
    case core::TabColor::yellow:
        return appkit::systemColor(SystemColor::systemYellow);
    case core::TabColor::green:
        return appkit::systemColor(SystemColor::systemGreen);
    case core::TabColor::blue:
        return appkit::systemColor(SystemColor::systemBlue);
    case core::TabColor::purple:
        return appkit::systemColor(SystemColor::systemPurple);
    case core::TabColor::gray:
        break;
    }
    return appkit::systemColor(SystemColor::systemGray);
}

std::string colorText(core::TabColor color) {
    // The lookup key is built from the colour's name, such as "tabBar.color." followed by the
    // result of toString.
    return core::L10n::t("tabBar.color." + core::toString(color));
}

appkit::Image swatch(core::TabColor color, appkit::Appearance appearance) {
    const QColor fill = nsColor(color).resolved(appearance);
    // The canvas is 12 by 12 points at scale 2; the 1-point inset leaves a circle 10 points
    // across.
    auto image = appkit::drawnImage({swatchSide, swatchSide}, 2, [&](QPainter& painter) {
        dispatch::assertMain();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(
            QRectF(swatchInset, swatchInset, swatchSide - 2 * swatchInset, swatchSide - 2 * swatchInset));
    });
    image.accessibilityDescription = colorText(color);
    return image;
}

} // namespace corvane::ui
