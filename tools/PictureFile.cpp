/*
 * Helpers shared by the picture renderers. savePicture writes a PNG and prints its path. composite
 * lays the given windows' images on a canvas of a desktop colour. pictureName builds the file
 * names that carry language and appearance.
 */
#include "tools/PictureFile.h"

#include "platform/appkit/Window.h"

#include <QPainter>

#include <cstdio>

bool savePicture(const QImage& image, const QDir& folder, const std::string& name) {
    const QString path = folder.filePath(QString::fromStdString(name + ".png"));
    // The ".png" suffix tells QImage::save which format to write.
    if (!image.save(path)) {
        std::fprintf(stderr, "strip-pictures: cannot write %s\n", path.toStdString().c_str());
        return false;
    }
    std::printf("%s\n", path.toStdString().c_str());
    return true;
}

QImage composite(const std::vector<const platform::appkit::Window*>& windows,
                 platform::appkit::Appearance appearance) {
    constexpr double margin = 16;
    // A null QRectF united with a frame gives that frame, so the first window sets the starting
    // bounds.
    QRectF bounds;
    double scale = 1;
    for (const auto* window : windows) {
        const auto frame = window->serverFrame();
        bounds = bounds.united(QRectF(frame.x(), frame.y(), frame.width(), frame.height()));
        // The canvas takes the largest device pixel ratio among the windows, and never less than
        // 1.
        scale = std::max(scale, window->image().devicePixelRatio());
    }
    bounds.adjust(-margin, -margin, margin, margin);
    // The size is in device pixels. For example, windows that cover 300×200 points grow to 332×232
    // with the margin, which is 664×464 pixels at scale 2.
    QImage canvas((bounds.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(appearance == platform::appkit::Appearance::darkAqua ? QColor(28, 28, 30)
                                                                     : QColor(200, 205, 215));
    QPainter painter(&canvas);
    for (const auto* window : windows) {
        const auto frame = window->serverFrame();
        // The canvas's pixel ratio makes the painter work in points, so each window lands at its
        // frame's offset from the bounds' top-left corner.
        painter.drawImage(QPointF(frame.x() - bounds.x(), frame.y() - bounds.y()), window->image());
    }
    return canvas;
}

std::string pictureName(const std::string& base, corvane::core::Language language,
                        platform::appkit::Appearance appearance) {
    return base + "-" + corvane::core::toString(language) +
           (appearance == platform::appkit::Appearance::darkAqua ? "-dark" : "");
}
