#pragma once

#include "platform/appkit/Appearance.h"
#include "platform/appkit/Symbol.h"

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// Drawing helpers for the views: fonts by point size and weight, text truncated in the middle or at the
// end, hairlines at the backing scale, rounded rectangles, capsules, soft shadows and the tool-tip material.
namespace platform::appkit {

QFont::Weight fontWeight(SymbolWeight weight);
// The system font at a point size and weight.
QFont systemFont(double pointSize, SymbolWeight weight = SymbolWeight::regular);
// The system font whose digits all have the same width (counters and times that must not jitter), in the
// system face whatever the interface language (key symbols).
QFont monospacedDigitFont(double pointSize, SymbolWeight weight = SymbolWeight::regular);

enum class Truncation { head, middle, tail };
QString truncated(const QString& text, const QFont& font, double width, Truncation truncation);

// One device pixel at the backing scale, in points.
double hairlineWidth(double scale);
// A rectangle whose edges lie on the pixel grid of the scale.
QRectF alignedToPixels(const QRectF& rect, double scale);

QPainterPath roundedRect(const QRectF& rect, double radius);
QPainterPath capsule(const QRectF& rect);

// A soft shadow under `shape`: `blur` points wide, moved by `offset`.
void drawShadow(QPainter& painter, const QPainterPath& shape, double blur, QPointF offset,
                const QColor& color);

// The tool-tip material: a rounded rectangle (radius 4) with a half-point separator border.
void drawToolTipMaterial(QPainter& painter, const QRectF& rect, Appearance appearance);

} // namespace platform::appkit
