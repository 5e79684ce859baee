/*
 * Draws a fixed set of named symbols as black template images. Each entry in the name table points
 * at a drawing function that works in fractions of the square's side `s`, so every shape scales
 * with the point size. symbolImage looks the name up, derives the stroke width from the weight,
 * and renders the drawing into an image at the requested scale. It then marks the image as a
 * template and attaches the accessibility description.
 */
#include "platform/appkit/Symbol.h"

#include "platform/appkit/Drawing.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace platform::appkit {

namespace {

// Each symbol draws itself in black into a square of side `s` with strokes `w` wide; the image is a
// template, tinted when drawn.
using Draw = void (*)(QPainter&, double s, double w);

QPen strokePen(double w) {
    return QPen(Qt::black, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void stroke(QPainter& p, double w, const QPainterPath& path) {
    p.setPen(strokePen(w));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// The first point starts the path and each later one adds a segment. An empty list gives an empty
// path.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const auto& point : points) {
        if (first) {
            path.moveTo(point);
            first = false;
        } else {
            path.lineTo(point);
        }
    }
    return path;
}

// Returns the square shrunk by `by` on every side.
QRectF inset(double s, double by) {
    return {by, by, s - 2 * by, s - 2 * by};
}

void chevronLeft(QPainter& p, double s, double w) {
    // The tip sits at 30% across and the arms end at 64%.
    stroke(p, w, polyline({{s * 0.64, s * 0.14}, {s * 0.3, s * 0.5}, {s * 0.64, s * 0.86}}));
}

void chevronRight(QPainter& p, double s, double w) {
    stroke(p, w, polyline({{s * 0.36, s * 0.14}, {s * 0.7, s * 0.5}, {s * 0.36, s * 0.86}}));
}

void plus(QPainter& p, double s, double w) {
    stroke(p, w, polyline({{s * 0.5, s * 0.12}, {s * 0.5, s * 0.88}}));
    stroke(p, w, polyline({{s * 0.12, s * 0.5}, {s * 0.88, s * 0.5}}));
}

void xmark(QPainter& p, double s, double w) {
    stroke(p, w, polyline({{s * 0.2, s * 0.2}, {s * 0.8, s * 0.8}}));
    stroke(p, w, polyline({{s * 0.8, s * 0.2}, {s * 0.2, s * 0.8}}));
}

void magnifyingGlass(QPainter& p, double s, double w) {
    QPainterPath lens;
    lens.addEllipse(QRectF(s * 0.1, s * 0.1, s * 0.58, s * 0.58));
    stroke(p, w, lens);
    // The handle is 1.2 times as thick as the lens outline. It starts at (0.6, 0.6), which is
    // about 0.297 s from the lens centre at 0.39 s, so it begins on the rim of the 0.29 s radius.
    stroke(p, w * 1.2, polyline({{s * 0.6, s * 0.6}, {s * 0.9, s * 0.9}}));
}

QPainterPath downArrow(double s) {
    return polyline({{s * 0.5, s * 0.27}, {s * 0.5, s * 0.7}});
}

QPainterPath downArrowHead(double s) {
    return polyline({{s * 0.32, s * 0.52}, {s * 0.5, s * 0.7}, {s * 0.68, s * 0.52}});
}

void arrowDownCircle(QPainter& p, double s, double w) {
    QPainterPath ring;
    // The inset is half a stroke plus 4%, so the ring's outer edge stays 4% inside the square. At
    // 16 points regular (w = 1.36), that is 0.68 + 0.64 = 1.32.
    ring.addEllipse(inset(s, w / 2 + s * 0.04));
    stroke(p, w, ring);
    stroke(p, w, downArrow(s));
    stroke(p, w, downArrowHead(s));
}

void arrowDownCircleFill(QPainter& p, double s, double w) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(inset(s, s * 0.04));
    // The arrow is cut out of the disc.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    stroke(p, w, downArrow(s));
    stroke(p, w, downArrowHead(s));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void questionMarkCircle(QPainter& p, double s, double w) {
    QPainterPath ring;
    ring.addEllipse(inset(s, w / 2 + s * 0.04));
    stroke(p, w, ring);
    QPainterPath hook;
    hook.moveTo(s * 0.36, s * 0.4);
    hook.cubicTo(s * 0.36, s * 0.2, s * 0.66, s * 0.2, s * 0.64, s * 0.4);
    hook.cubicTo(s * 0.62, s * 0.5, s * 0.5, s * 0.5, s * 0.5, s * 0.6);
    stroke(p, w, hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The dot's radius follows the stroke width, so heavier weights get a bigger dot.
    p.drawEllipse(QPointF(s * 0.5, s * 0.74), w * 0.7, w * 0.7);
}

void gearShape(QPainter& p, double s, double w) {
    constexpr int teeth = 8;
    const QPointF centre(s / 2, s / 2);
    QPainterPath gear;
    // Sixteen steps of π/8 alternate between a tooth at radius 0.46 s and a gap at 0.36 s. Each
    // step adds two corners, 0.18 rad either side of its angle.
    for (int i = 0; i < teeth * 2; ++i) {
        const double angle = std::numbers::pi * i / teeth;
        const double r = (i % 2 == 0) ? s * 0.46 : s * 0.36;
        const QPointF a = centre + QPointF(std::cos(angle - 0.18) * r, std::sin(angle - 0.18) * r);
        const QPointF b = centre + QPointF(std::cos(angle + 0.18) * r, std::sin(angle + 0.18) * r);
        if (i == 0) {
            gear.moveTo(a);
        } else {
            gear.lineTo(a);
        }
        gear.lineTo(b);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(centre, s * 0.14, s * 0.14);
    stroke(p, w, gear);
    stroke(p, w, hole);
}

void rectangleStack(QPainter& p, double s, double w) {
    stroke(p, w, roundedRect(QRectF(s * 0.1, s * 0.38, s * 0.8, s * 0.5), s * 0.08));
    stroke(p, w, polyline({{s * 0.2, s * 0.26}, {s * 0.8, s * 0.26}}));
    stroke(p, w, polyline({{s * 0.3, s * 0.14}, {s * 0.7, s * 0.14}}));
}

void keyboard(QPainter& p, double s, double w) {
    stroke(p, w, roundedRect(QRectF(s * 0.06, s * 0.24, s * 0.88, s * 0.54), s * 0.08));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Two rows of keys and the space bar.
    for (int row = 0; row < 2; ++row) {
        // Five keys per row, from 17% to 73% across in steps of 14%.
        for (int i = 0; i < 5; ++i) {
            p.drawRect(QRectF(s * (0.17 + 0.14 * i), s * (0.34 + 0.12 * row), s * 0.08, s * 0.07));
        }
    }
    p.drawRect(QRectF(s * 0.3, s * 0.6, s * 0.4, s * 0.07));
}

void plusRectangleOnRectangle(QPainter& p, double s, double w) {
    stroke(p, w, roundedRect(QRectF(s * 0.08, s * 0.1, s * 0.6, s * 0.5), s * 0.08));
    stroke(p, w, roundedRect(QRectF(s * 0.32, s * 0.36, s * 0.6, s * 0.5), s * 0.08));
    stroke(p, w, polyline({{s * 0.62, s * 0.48}, {s * 0.62, s * 0.74}}));
    stroke(p, w, polyline({{s * 0.49, s * 0.61}, {s * 0.75, s * 0.61}}));
}

void handRaisedFill(QPainter& p, double s, double) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Four fingers, a thumb and the palm.
    for (int i = 0; i < 4; ++i) {
        p.drawRoundedRect(
            QRectF(s * (0.24 + 0.13 * i), s * (i == 0 || i == 3 ? 0.16 : 0.08), s * 0.11, s * 0.5), s * 0.055,
            s * 0.055);
    }
    p.drawRoundedRect(QRectF(s * 0.1, s * 0.42, s * 0.12, s * 0.3), s * 0.06, s * 0.06);
    p.drawRoundedRect(QRectF(s * 0.2, s * 0.44, s * 0.58, s * 0.48), s * 0.2, s * 0.2);
}

void handPointUpLeftFill(QPainter& p, double s, double) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.save();
    // Rotating by −30° about the centre tilts the finger toward the upper left.
    p.translate(s * 0.5, s * 0.5);
    p.rotate(-30);
    p.translate(-s * 0.5, -s * 0.5);
    p.drawRoundedRect(QRectF(s * 0.42, s * 0.04, s * 0.14, s * 0.5), s * 0.07, s * 0.07);
    p.drawRoundedRect(QRectF(s * 0.3, s * 0.42, s * 0.46, s * 0.48), s * 0.18, s * 0.18);
    p.restore();
}

struct Entry {
    std::string_view name;
    Draw draw;
};

// The order is irrelevant, since find scans the whole table linearly.
constexpr std::array<Entry, 14> symbols{{
    {"chevron.left", chevronLeft},
    {"chevron.right", chevronRight},
    {"plus", plus},
    {"xmark", xmark},
    {"magnifyingglass", magnifyingGlass},
    {"arrow.down.circle", arrowDownCircle},
    {"arrow.down.circle.fill", arrowDownCircleFill},
    {"questionmark.circle", questionMarkCircle},
    {"gearshape", gearShape},
    {"rectangle.stack", rectangleStack},
    {"keyboard", keyboard},
    {"plus.rectangle.on.rectangle", plusRectangleOnRectangle},
    {"hand.raised.fill", handRaisedFill},
    {"hand.point.up.left.fill", handPointUpLeftFill},
}};

const Entry* find(std::string_view name) {
    for (const auto& entry : symbols) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// Stroke width as a share of the point size, by weight.
double strokeShare(SymbolWeight weight) {
    // There is one share per SymbolWeight, in enum order. Regular (index 3) gives 0.085, which is
    // a 1.36-point stroke at 16 points.
    constexpr std::array<double, 9> shares{0.04, 0.055, 0.07, 0.085, 0.095, 0.11, 0.125, 0.14, 0.16};
    return shares[static_cast<std::size_t>(weight)];
}

} // namespace

bool hasSymbol(std::string_view name) {
    return find(name) != nullptr;
}

std::optional<Image> symbolImage(std::string_view name, double pointSize, SymbolWeight weight, double scale,
                                 std::string accessibilityDescription) {
    const Entry* entry = find(name);
    // An unknown name, or a non-positive size or scale, yields nullopt.
    if (!entry || pointSize <= 0 || scale <= 0) {
        return std::nullopt;
    }
    Image image = drawnImage({pointSize, pointSize}, scale, [&](QPainter& painter) {
        // Strokes never go below 0.5; for example, ultra-light at 10 points would be 0.4.
        entry->draw(painter, pointSize, std::max(pointSize * strokeShare(weight), 0.5));
    });
    image.isTemplate = true;
    image.accessibilityDescription = std::move(accessibilityDescription);
    return image;
}

} // namespace platform::appkit
