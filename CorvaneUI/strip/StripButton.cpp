/*
 * A borderless image button whose clicks run a stored action. The constructor connects the clicked
 * signal to that action and declares an accessibility element. setLabel declares the element again
 * with the new text, and painting centres the image in the current tint, faded while disabled. The
 * element's press goes through click(), so a pointer click and an accessibility press reach the
 * same action. stripSymbol makes the images these buttons carry.
 */
#include "CorvaneUI/strip/StripButton.h"

#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Symbol.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/ViewHooks.h"
#include "platform/dispatch/Dispatch.h"

#include <QEvent>
#include <QPainter>

namespace corvane::ui {

using namespace platform;

StripButton::StripButton(appkit::Image image, std::function<void(StripButton&)> action, QWidget* parent)
    : QAbstractButton(parent), image_(std::move(image)),
      tint_(appkit::systemColor(appkit::SystemColor::secondaryLabel)), action_(std::move(action)) {
    dispatch::assertMain();
    setFocusPolicy(Qt::NoFocus);
    appkit::setAcceptsFirstMouse(this, true);
    connect(this, &QAbstractButton::clicked, this, [this] {
        dispatch::assertMain();
        // An empty action leaves the click doing nothing.
        if (action_) {
            action_(*this);
        }
    });
    declare();
}

void StripButton::setLabel(const std::string& text) {
    label_ = text;
    setToolTip(QString::fromStdString(text));
    image_.accessibilityDescription = text;
    declare();
}

void StripButton::setContentTintColor(appkit::DynamicColor tint) {
    tint_ = tint;
    update();
}

void StripButton::declare() {
    appkit::AccessibilityElement element;
    element.role = "AXButton";
    element.label = label_;
    // A disabled button reports the press as failed and runs no action; otherwise click() emits
    // clicked, which runs the action.
    element.press = [this] {
        if (!isEnabled()) {
            return false;
        }
        click();
        return true;
    };
    appkit::setAccessibility(this, element);
}

void StripButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
    QAbstractButton::changeEvent(event);
}

void StripButton::paintEvent(QPaintEvent*) {
    // An empty image, which is what stripSymbol returns on failure, paints nothing at all.
    if (image_.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto size = image_.size();
    // The image is centred, so a 9 by 9 image in a 16 by 16 button starts at 3.5, 3.5.
    const QRectF target((width() - size.width) / 2, (height() - size.height) / 2, size.width, size.height);
    if (!isEnabled()) {
        painter.setOpacity(0.35);
    }
    appkit::drawImage(painter, image_, target, tint_.resolved(this));
}

appkit::Image stripSymbol(std::string_view name, double pointSize, const std::string& text) {
    auto image = appkit::symbolImage(name, pointSize, appkit::SymbolWeight::semibold, 2, text);
    // A symbol that cannot be made gives an empty image rather than failing, and the button then
    // draws nothing.
    return image.value_or(appkit::Image{});
}

} // namespace corvane::ui
