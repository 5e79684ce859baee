/*
 * Draws the form switch and keeps its accessibility declaration in step with its checked state.
 * The constructor declares it once, every toggle declares it again, and a press from accessibility
 * clicks the button as the mouse would.
 */
#include "CorvaneUI/form/Switch.h"

#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/SystemColor.h"

#include <QPainter>

namespace corvane::ui {

namespace appkit = platform::appkit;

Switch::Switch(const std::string& label, bool on) {
    setCheckable(true);
    setChecked(on);
    setObjectName(QString::fromStdString(label));
    // The paint geometry below assumes exactly this size.
    setFixedSize(trackWidth, trackHeight);
    setFocusPolicy(Qt::StrongFocus);
    declare();
    // The declared value, 1 on and 0 off, follows the state however it changed.
    connect(this, &QAbstractButton::toggled, this, [this] { declare(); });
}

void Switch::declare() {
    appkit::setAccessibility(this, appkit::AccessibilityElement{.role = "AXCheckBox",
                                                                .subrole = "AXSwitch",
                                                                .label = objectName().toStdString(),
                                                                .value = isChecked() ? 1 : 0,
                                                                .press = [this] {
                                                                    // On a checkable button, click() toggles it and
                                                                    // emits toggled, which re-declares the value; true
                                                                    // reports the press as handled.
                                                                    click();
                                                                    return true;
                                                                }});
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const auto trackColour = isChecked() ? appkit::systemColor(appkit::SystemColor::accent).resolved(this)
                                         : appkit::systemColor(appkit::SystemColor::separator).resolved(this);
    painter.fillPath(appkit::capsule(track), trackColour);
    // The 18-point track inset to 17 gives a 14-point knob with 1.5 points free on each side; when
    // on, it sits at the right end.
    const double knob = track.height() - 3;
    const double x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    const QRectF knobRect(x, track.top() + 1.5, knob, knob);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
}

} // namespace corvane::ui
