#pragma once

#include "platform/desk/Wire.h"

#include <QImage>

// A picture of the desk as it stands: the displays with their menu bars, the on-screen windows back to front
// with title bars and titles, client processes' own windows marked, and the pointer. Painted with QPainter on
// a QImage, so no display is needed (a QGuiApplication must exist for the fonts; the offscreen platform
// does).
namespace corvane::desk {

// `state` is the desk's state answer (DeskService::state()); `scale` image pixels per point.
QImage renderSnapshot(const platform::desk::Json& state, double scale = 1.0);

} // namespace corvane::desk
