/*
 * Makes images measured in points, each a pixel buffer at a backing scale, and draws the program's
 * icons in code. drawnImage clears the buffer and hands the caller a painter whose units are
 * points. The icons in this file are drawn with it on a common rounded plate. Template images keep
 * only their coverage and take their colour when drawn. applicationIcon looks up a running process
 * and draws a coloured letter plate keyed by its icon name.
 */
#include "platform/appkit/Image.h"

#include "platform/appkit/Drawing.h"
#include "platform/workspace/Workspace.h"

#include <QPainter>

#include <cmath>
#include <functional>

namespace platform::appkit {

using corvane::Size;

namespace {

// The rounded square that every drawn icon sits on, as the platform's icon grid has it.
QRectF iconPlate(double pointSize) {
    // Each side is inset by a tenth: a 32-point icon gets a 25.6-point plate at (3.2, 3.2), with
    // corners of 25.6 × 0.225 = 5.76.
    const double inset = pointSize * 0.1;
    return {inset, inset, pointSize - 2 * inset, pointSize - 2 * inset};
}

Image letterIcon(const std::string& key, const QString& letter, double pointSize, double scale) {
    // The same key always gets the same hue.
    const auto hue = int(std::hash<std::string>{}(key) % 360);
    return drawnImage({pointSize, pointSize}, scale, [&](QPainter& painter) {
        const QRectF plate = iconPlate(pointSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromHsv(hue, 150, 220));
        painter.drawPath(roundedRect(plate, plate.width() * 0.225));
        painter.setPen(Qt::white);
        // At 32 points the letter asks for 14.4 points, which systemFont rounds to a 14-pixel
        // font.
        painter.setFont(systemFont(pointSize * 0.45, SymbolWeight::bold));
        painter.drawText(plate, Qt::AlignCenter, letter);
    });
}

} // namespace

Size Image::size() const {
    // A ratio that is not positive counts as 1: a 64 × 64 buffer at ratio 2 is 32 × 32 points.
    const double ratio = pixels.devicePixelRatio() > 0 ? pixels.devicePixelRatio() : 1.0;
    return {pixels.width() / ratio, pixels.height() / ratio};
}

Image drawnImage(Size size, double scale, const std::function<void(QPainter&)>& draw) {
    Image image;
    // Each pixel size is rounded: 32 points at scale 2 gives 64 pixels. The device pixel ratio
    // makes the painter work in points, and the fill makes the untouched areas transparent.
    image.pixels = QImage(int(std::lround(size.width * scale)), int(std::lround(size.height * scale)),
                          QImage::Format_ARGB32_Premultiplied);
    image.pixels.setDevicePixelRatio(scale);
    image.pixels.fill(Qt::transparent);
    QPainter painter(&image.pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter);
    return image;
}

QImage tinted(const QImage& image, const QColor& color) {
    // SourceIn keeps each pixel's alpha and replaces its colour. The rectangle uses the
    // device-independent size because the painter works in points.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), result.deviceIndependentSize()), color);
    return result;
}

void drawImage(QPainter& painter, const Image& image, const QRectF& target, const QColor& tint) {
    if (image.isEmpty()) {
        return;
    }
    // A non-template image is drawn as it is, and the tint is ignored.
    painter.drawImage(target, image.isTemplate ? tinted(image.pixels, tint) : image.pixels);
}

std::optional<Image> applicationIcon(int pid, double pointSize, double scale) {
    auto app = workspace::runningApplication(pid);
    if (!app || app->iconName.empty()) {
        return std::nullopt;
    }
    const QString name = QString::fromStdString(app->localizedName);
    // The letter is the first character of the name, upper-cased, or "?" when the name is empty.
    Image icon =
        letterIcon(app->iconName, name.isEmpty() ? QString("?") : name.left(1).toUpper(), pointSize, scale);
    icon.accessibilityDescription = app->localizedName;
    return icon;
}

Image genericApplicationIcon(double pointSize, double scale) {
    return drawnImage({pointSize, pointSize}, scale, [&](QPainter& painter) {
        const QRectF plate = iconPlate(pointSize);
        // At 32 points the outline is 1 point wide; the window is inset 22% across and 28% down,
        // and its title bar line sits a quarter of the way down.
        painter.setPen(QPen(QColor(120, 120, 128), pointSize / 32));
        painter.setBrush(QColor(210, 210, 216));
        painter.drawPath(roundedRect(plate, plate.width() * 0.225));
        // A window outline in the middle.
        const QRectF window = plate.adjusted(plate.width() * 0.22, plate.height() * 0.28,
                                             -plate.width() * 0.22, -plate.height() * 0.28);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(window, pointSize / 24, pointSize / 24);
        painter.drawLine(QPointF(window.left(), window.top() + window.height() * 0.25),
                         QPointF(window.right(), window.top() + window.height() * 0.25));
    });
}

Image applicationIconOfThisBundle(double pointSize, double scale) {
    Image icon = drawnImage({pointSize, pointSize}, scale, [&](QPainter& painter) {
        const QRectF plate = iconPlate(pointSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 96, 220));
        painter.drawPath(roundedRect(plate, plate.width() * 0.225));
        // Three tabs over a window.
        const double unit = plate.width() / 8;
        painter.setBrush(QColor(255, 255, 255, 140));
        for (int i = 0; i < 3; ++i) {
            painter.drawRoundedRect(
                QRectF(plate.left() + unit * (1 + 2 * i), plate.top() + unit * 1.6, unit * 1.8, unit * 1.2),
                unit * 0.3, unit * 0.3);
        }
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(plate.left() + unit, plate.top() + unit * 2.8, unit * 6, unit * 3.8),
                                unit * 0.4, unit * 0.4);
    });
    icon.accessibilityDescription = "Corvane";
    return icon;
}

} // namespace platform::appkit
