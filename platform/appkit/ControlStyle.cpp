/*
 * Customises Fusion through a QProxyStyle. An enabled default push button is drawn as a flat,
 * rounded, accent-coloured panel with a white title. Check boxes are drawn by hand as rounded
 * squares with a tick or a dash. In the dark appearance, frames, line edits, command buttons,
 * radio indicators, sliders and combo boxes are drawn from an option copy whose window colour is
 * lightened, so that Fusion's derived edges stay visible. Push buttons with a title are widened to
 * keep a fixed margin around it.
 */
#include "platform/appkit/ControlStyle.h"

#include "platform/appkit/Appearance.h"
#include "platform/appkit/SystemColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <memory>

namespace platform::appkit {

namespace {

// Corner radii in pixels for the hand-drawn check box and the default button's panel.
constexpr double checkBoxRadius = 3.5;
constexpr double defaultButtonRadius = 4;
// Room between a push button's edges and its title.
constexpr int buttonTitleInset = 12;

bool isDark(const QWidget* widget) {
    return effectiveAppearance(widget) == Appearance::darkAqua;
}

// Fusion draws edges in the window colour made 40 % darker: in the dark appearance a window colour
// this light gives edges that show on the dark window and the dark fields.
QColor edgeSource() {
    return {150, 150, 150};
}

// A copy of the option whose palette makes Fusion's edges visible in the dark appearance.
template <class Option> std::unique_ptr<Option> withVisibleEdges(const Option& option) {
    // The caller's option is const; the copy lives only for the draw call that uses it.
    auto copy = std::make_unique<Option>(option);
    copy->palette.setColor(QPalette::Window, edgeSource());
    return copy;
}

void drawCheckBox(const QStyleOption* option, QPainter* painter, const QWidget* widget) {
    const Appearance look = effectiveAppearance(widget);
    const bool dark = look == Appearance::darkAqua;
    const bool enabled = option->state & QStyle::State_Enabled;
    // Checked and partial states both fill with the accent; partial draws a dash instead of a
    // tick.
    const bool on = option->state & (QStyle::State_On | QStyle::State_NoChange);
    // The side is the shorter edge minus one, centred vertically, with half-pixel offsets for a
    // crisp stroke: a 16 by 20 rect gives side 15 and a top at y + 2.5.
    const double side = std::min(option->rect.width(), option->rect.height()) - 1;
    const QRectF box(option->rect.x() + 0.5, option->rect.y() + (option->rect.height() - side) / 2, side,
                     side);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A disabled check box is drawn at half opacity rather than in other colours.
    if (!enabled) {
        painter->setOpacity(0.5);
    }
    QPainterPath shape;
    shape.addRoundedRect(box, checkBoxRadius, checkBoxRadius);
    if (on) {
        painter->fillPath(shape, systemColor(SystemColor::accent).resolved(look));
        // The mark's width grows with the box but stays at least 1.5: side 15 gives 1.875, and
        // side 8 gives 1.5.
        QPen mark(Qt::white, std::max(1.5, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(mark);
        if (option->state & QStyle::State_NoChange) {
            painter->drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                              QPointF(box.right() - side * 0.25, box.center().y()));
        } else {
            QPainterPath tick;
            // Tick points are fractions of the side, so the mark scales with the box.
            tick.moveTo(box.left() + side * 0.24, box.top() + side * 0.52);
            tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.70);
            tick.lineTo(box.left() + side * 0.76, box.top() + side * 0.30);
            painter->drawPath(tick);
        }
    } else {
        // Unchecked is drawn as a translucent white fill with a light outline in dark, or an
        // opaque white fill with a faint black outline in light.
        painter->fillPath(shape, dark ? QColor(255, 255, 255, 40) : QColor(255, 255, 255));
        painter->setPen(QPen(dark ? QColor(255, 255, 255, 110) : QColor(0, 0, 0, 90), 1));
        painter->drawPath(shape);
    }
    painter->restore();
}

// The default button: flat in the colour its option carries (the accent), a shade darker while pressed.
void drawDefaultButton(const QStyleOptionButton& option, QPainter* painter) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = option.palette.color(QPalette::Button);
    if (option.state & QStyle::State_Sunken) {
        // darker(115) scales the brightness by 100/115, to about 87 %.
        fill = fill.darker(115);
    }
    QPainterPath shape;
    // Inset by half a pixel so the antialiased edge stays inside the option's rect.
    shape.addRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), defaultButtonRadius,
                         defaultButtonRadius);
    painter->fillPath(shape, fill);
    painter->restore();
}

} // namespace

// Fusion is created by name and handed to QProxyStyle, which takes ownership of it.
ControlStyle::ControlStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Only an enabled default button gets the flat panel; a disabled one falls through to Fusion's
    // edged drawing.
    if (element == PE_PanelButtonCommand && button &&
        (button->features & QStyleOptionButton::DefaultButton) && (button->state & State_Enabled)) {
        drawDefaultButton(*button, painter);
        return;
    }
    if (element == PE_IndicatorCheckBox) {
        drawCheckBox(option, painter, widget);
        return;
    }
    // These elements are drawn with the lightened window colour in the dark appearance only.
    const bool edged = element == PE_Frame || element == PE_FrameLineEdit ||
                       element == PE_PanelButtonCommand || element == PE_IndicatorRadioButton;
    if (edged && isDark(widget)) {
        QProxyStyle::drawPrimitive(element, withVisibleEdges(*option).get(), painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ControlStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Same condition as in drawPrimitive: Fusion paints the bevel back through this style's
    // drawPrimitive with the copied option, so drawDefaultButton fills with the accent set here.
    if (element == CE_PushButton && button && (button->features & QStyleOptionButton::DefaultButton) &&
        (button->state & State_Enabled)) {
        // The default button: the accent colour with white text, as Return's button is on the system.
        QStyleOptionButton accented = *button;
        const QColor accent = systemColor(SystemColor::accent).resolved(widget);
        accented.palette.setColor(QPalette::Button, accent);
        accented.palette.setColor(QPalette::Highlight, accent);
        accented.palette.setColor(QPalette::ButtonText, Qt::white);
        QProxyStyle::drawControl(element, &accented, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ControlStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    // The option is cast to its concrete type, so the copy keeps the slider or combo fields that a
    // plain complex-option copy would lose.
    if ((control == CC_Slider || control == CC_ComboBox) && isDark(widget)) {
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            QProxyStyle::drawComplexControl(control, withVisibleEdges(*slider).get(), painter, widget);
            return;
        }
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            QProxyStyle::drawComplexControl(control, withVisibleEdges(*combo).get(), painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QSize ControlStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                     const QWidget* widget) const {
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // A title 50 pixels wide needs at least 74; a wider size from Fusion is kept, and buttons
    // without text keep Fusion's size.
    if (type == CT_PushButton && button && !button->text.isEmpty()) {
        size.setWidth(std::max(size.width(), contents.width() + 2 * buttonTitleInset));
    }
    return size;
}

} // namespace platform::appkit
