#pragma once

#include <QProxyStyle>

// How the stand-in's ordinary controls are drawn, over Qt's Fusion style, where that style does not follow
// the dark appearance or the system's look: the button Return presses is filled with the accent colour,
// and in the dark appearance the edges of check boxes, frames, push buttons and pop-up buttons and a
// slider's tick marks are drawn in colours that show on the dark window (Fusion derives them from the
// window colour, darker still). A push button keeps room at both ends of its title, as the system's do
// (Fusion's hug a long title). Installed on the application when it is made.
namespace platform::appkit {

class ControlStyle : public QProxyStyle {
public:
    ControlStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget = nullptr) const override;
};

} // namespace platform::appkit
