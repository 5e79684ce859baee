#pragma once

#include "platform/base/Geometry.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <optional>
#include <string>

class QPainter;

// Images in points: pixels at a backing scale, a template flag (drawn in one colour given when drawn:
// the menu bar's, a button's tint) and an accessibility description.
namespace platform::appkit {

struct Image {
    QImage pixels; // its device pixel ratio is the scale
    bool isTemplate = false;
    std::string accessibilityDescription;

    bool isEmpty() const { return pixels.isNull(); }
    corvane::Size size() const;
};

// An image of `size` points drawn by `draw` (in points, origin top-left) at `scale`.
Image drawnImage(corvane::Size size, double scale, const std::function<void(QPainter&)>& draw);
// A template image in `color`: every pixel keeps its coverage and takes the colour.
QImage tinted(const QImage& image, const QColor& color);
// Draws the image into `target` (points); a template image in `tint`.
void drawImage(QPainter& painter, const Image& image, const QRectF& target, const QColor& tint);

// The icon of the running application with that process id, drawn for the simulated applications from
// their icon names; nullopt when the process has no application or no icon.
std::optional<Image> applicationIcon(int pid, double pointSize = 32, double scale = 2);
// The generic application icon.
Image genericApplicationIcon(double pointSize = 32, double scale = 2);
// This application's own icon (drawn in code).
Image applicationIconOfThisBundle(double pointSize = 128, double scale = 2);

} // namespace platform::appkit
