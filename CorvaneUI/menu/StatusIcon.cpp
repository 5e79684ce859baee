/*
 * Draws the status item's glyph, a badged copy of any image with a dot in its top-right corner,
 * and a fallback application icon, each into an appkit image at scale 2. drawGlyph holds the
 * shape: glyph paints it black at 18 by 16 points as a template, and appIcon paints it white at
 * double size on a blue plate. fromBottom converts the glyph's bottom-left coordinates into the
 * painter's top-left ones. Each drawing callback asserts that it runs on the main thread.
 */
#include "CorvaneUI/menu/StatusIcon.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/system/Bundle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvane::ui::StatusIcon {

namespace appkit = platform::appkit;

namespace {

constexpr double imageScale = 2;
constexpr corvane::Size glyphSize{18, 16};

// Drawn from the glyph's own bottom-left geometry, flipped into the painter's top-left points: `height` is
// the height of the area the glyph stands in.
QRectF fromBottom(double height, double x, double y, double w, double h) {
    // Worked: fromBottom(16, 1.75, 9.25, 7.25, 5) gives top 16 - (9.25 + 5) = 1.75, so the block
    // sits at the top of the outline.
    return {x, height - (y + h), w, h};
}

void drawGlyph(QPainter& painter, const QColor& color) {
    const double height = glyphSize.height;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The outline spans x 1.75 to 16.25; the 1.5 pen straddles that path, so the stroke reaches
    // 0.75 beyond it on each side.
    outline.addRoundedRect(fromBottom(height, 1.75, 1.75, 14.5, 12.5), 2.5, 2.5);
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    // The block is clipped to the outline so its top-left corner follows the 2.5 rounding; restore
    // drops the clip before the bar is drawn.
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(fromBottom(height, 1.75, 9.25, 7.25, 5.0), color);
    painter.restore();
    // The bar runs from x 9 to 16.25 and from top 5.25 to 6.75, which is flush with the block's
    // lower edge and below the corner rounding, so it needs no clip.
    painter.fillRect(fromBottom(height, 9.0, 9.25, 7.25, 1.5), color);
}

} // namespace

appkit::Image glyph() {
    auto image = appkit::drawnImage(glyphSize, imageScale, [](QPainter& painter) {
        platform::dispatch::assertMain();
        drawGlyph(painter, Qt::black);
    });
    // A template image is drawn black; imageView in the onboarding pages recolours template images
    // with a tint.
    image.isTemplate = true;
    image.accessibilityDescription = "Corvane";
    return image;
}

appkit::Image badged(const appkit::Image& base) {
    const auto size = base.size();
    auto image = appkit::drawnImage(size, imageScale, [&](QPainter& painter) {
        platform::dispatch::assertMain();
        appkit::drawImage(painter, base, QRectF(0, 0, size.width, size.height), Qt::black);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A transparent ring keeps the dot apart from the glyph.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setBrush(Qt::black);
        // Worked for an 18 by 16 base: the cleared circle spans x 10.5 to 19.5 and y -1.5 to 7.5,
        // running past the corner. The dot spans x 12 to 18 and y 0 to 6, which leaves a 1.5 ring.
        painter.drawEllipse(fromBottom(size.height, size.width - 7.5, size.height - 7.5, 9, 9));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawEllipse(fromBottom(size.height, size.width - 6, size.height - 6, 6, 6));
    });
    image.isTemplate = true;
    image.accessibilityDescription = base.accessibilityDescription;
    return image;
}

appkit::Image appIcon() {
    const auto bundle = platform::bundle::mainBundle();
    // The bundle's own icon is used when its info names an icon file or icon name; only otherwise
    // is the icon drawn.
    if (bundle.infoString("CFBundleIconFile") || bundle.infoString("CFBundleIconName")) {
        return appkit::applicationIconOfThisBundle();
    }
    constexpr double side = 64;
    return appkit::drawnImage({side, side}, imageScale, [](QPainter& painter) {
        platform::dispatch::assertMain();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(4, 4, side - 8, side - 8), 13, 13);
        QLinearGradient gradient(0, 4, 0, side - 4);
        gradient.setColorAt(0, QColor::fromRgbF(0.25f, 0.56f, 1.0f));
        gradient.setColorAt(1, QColor::fromRgbF(0.08f, 0.38f, 0.93f));
        painter.fillPath(plate, gradient);
        // The glyph at twice its size; its bottom-left offset (14.5, 16) counted from the top here.
        painter.translate(14.5, side - 16 - 2 * glyphSize.height);
        painter.scale(2, 2);
        drawGlyph(painter, Qt::white);
    });
}

} // namespace corvane::ui::StatusIcon
