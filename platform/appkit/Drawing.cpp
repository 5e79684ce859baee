#include "platform/appkit/Drawing.h"

#include "platform/appkit/SystemColor.h"
#include "platform/appkit/TextLanguage.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <map>
#include <utility>

namespace platform::appkit {

namespace {
constexpr int shadowSteps = 6;
constexpr double toolTipRadius = 4.0;
constexpr double toolTipBorder = 0.5;
} // namespace

QFont::Weight fontWeight(SymbolWeight weight) {
    switch (weight) {
    case SymbolWeight::ultraLight:
        return QFont::ExtraLight;
    case SymbolWeight::thin:
        return QFont::Thin;
    case SymbolWeight::light:
        return QFont::Light;
    case SymbolWeight::regular:
        return QFont::Normal;
    case SymbolWeight::medium:
        return QFont::Medium;
    case SymbolWeight::semibold:
        return QFont::DemiBold;
    case SymbolWeight::bold:
        return QFont::Bold;
    case SymbolWeight::heavy:
        return QFont::ExtraBold;
    case SymbolWeight::black:
        return QFont::Black;
    }
    return QFont::Normal;
}

namespace {
// Whether the face has a style at least that heavy.
bool hasWeight(const QString& face, QFont::Weight weight) {
    static std::map<std::pair<QString, int>, bool> known;
    const auto key = std::make_pair(face, int(weight));
    if (const auto found = known.find(key); found != known.end()) {
        return found->second;
    }
    bool has = false;
    for (const QString& style : QFontDatabase::styles(face)) {
        has = has || QFontDatabase::weight(face, style) >= weight;
    }
    known.emplace(key, has);
    return has;
}

// The weight asked of the font system. A face of a single weight (the Japanese ones) is drawn heavier only
// when bold is asked for: a semibold heading is asked as bold there, or it draws as plain as the text
// under it.
QFont::Weight drawnWeight(const QStringList& families, QFont::Weight weight) {
    if (weight == QFont::DemiBold && !families.isEmpty() && !hasWeight(families.front(), weight)) {
        return QFont::Bold;
    }
    return weight;
}

QFont sizedFont(QFontDatabase::SystemFont kind, double pointSize, SymbolWeight weight) {
    QFont font = QFontDatabase::systemFont(kind);
    const QStringList families = textFamilies();
    font.setFamilies(families);
    // Points of the window server are the painter's units, so the size goes in as pixels.
    font.setPixelSize(std::max(1, int(std::lround(pointSize))));
    font.setWeight(drawnWeight(families, fontWeight(weight)));
    return font;
}
} // namespace

QFont systemFont(double pointSize, SymbolWeight weight) {
    return sizedFont(QFontDatabase::GeneralFont, pointSize, weight);
}

QFont monospacedDigitFont(double pointSize, SymbolWeight weight) {
    // The system face, whose figures already share one width: a fixed-pitch face would draw the key
    // symbols beside the digits from a fallback font, smaller than the letters. The system face alone,
    // whatever the interface language: a Japanese face draws the backslash key as a yen sign.
    QFont font = systemFont(pointSize, weight);
    font.setFamilies({systemFamily()});
    return font;
}

QString truncated(const QString& text, const QFont& font, double width, Truncation truncation) {
    const Qt::TextElideMode mode = truncation == Truncation::head     ? Qt::ElideLeft
                                   : truncation == Truncation::middle ? Qt::ElideMiddle
                                                                      : Qt::ElideRight;
    return QFontMetricsF(font).elidedText(text, mode, std::max(0.0, width));
}

double hairlineWidth(double scale) {
    return scale > 0 ? 1.0 / scale : 1.0;
}

QRectF alignedToPixels(const QRectF& rect, double scale) {
    if (scale <= 0) {
        return rect;
    }
    auto snap = [scale](double v) { return std::round(v * scale) / scale; };
    const double left = snap(rect.left());
    const double top = snap(rect.top());
    return {left, top, snap(rect.right()) - left, snap(rect.bottom()) - top};
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsule(const QRectF& rect) {
    return roundedRect(rect, rect.height() / 2);
}

void drawShadow(QPainter& painter, const QPainterPath& shape, double blur, QPointF offset,
                const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QPainterPath moved = shape.translated(offset);
    // Rings of falling opacity stand in for a gaussian blur.
    for (int i = shadowSteps; i >= 1; --i) {
        QColor ring = color;
        ring.setAlphaF(color.alphaF() / float(shadowSteps) * float(shadowSteps - i + 1) / 2.f);
        painter.setPen(QPen(ring, blur * i / shadowSteps, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(moved);
    }
    painter.fillPath(moved, color);
    painter.restore();
}

void drawToolTipMaterial(QPainter& painter, const QRectF& rect, Appearance appearance) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const DynamicColor material = dynamicColor(QColor(246, 246, 246, 245), QColor(44, 44, 46, 245));
    const QRectF inner =
        rect.adjusted(toolTipBorder / 2, toolTipBorder / 2, -toolTipBorder / 2, -toolTipBorder / 2);
    const QPainterPath path = roundedRect(inner, toolTipRadius);
    painter.fillPath(path, material.resolved(appearance));
    painter.setPen(QPen(systemColor(SystemColor::separator).resolved(appearance), toolTipBorder));
    painter.drawPath(path);
    painter.restore();
}

} // namespace platform::appkit
