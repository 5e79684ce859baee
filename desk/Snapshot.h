#pragma once

#include "platform/desk/Wire.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <optional>

// A picture of the desk as it stands: the displays with their menu bars, the on-screen windows back to front
// with title bars and titles, client processes' own windows marked, and the pointer. Painted with QPainter on
// a QImage, so no display is needed (a QGuiApplication must exist for the fonts; the offscreen platform
// does).
namespace corvane::desk {

// The image an own window shows (premultiplied ARGB at the window's scale), given the window's entry in the
// state; nullopt draws the window as a frame without content.
using SnapshotImages = std::function<std::optional<QImage>(const platform::desk::Json& window)>;
// The image carried in the entry itself ("image" with its pixels in base64 "data"), as `ctl snapshot` asks.
std::optional<QImage> imageInEntry(const platform::desk::Json& window);

// The part of the desk a picture of `state` covers, in points: every display.
QRectF snapshotBounds(const platform::desk::Json& state);
// The picture's size in pixels at `scale`.
QSize snapshotSize(const QRectF& bounds, double scale);

// `state` is the desk's state answer (DeskService::state()); `scale` image pixels per point.
QImage renderSnapshot(const platform::desk::Json& state, double scale = 1.0,
                      const SnapshotImages& images = imageInEntry);
// Paints the same picture onto a device of snapshotSize(); with a clip, only that part changes, exactly as
// in the whole picture.
void paintSnapshot(QPainter& painter, const platform::desk::Json& state, double scale,
                   const SnapshotImages& images);

} // namespace corvane::desk
