/*
 * Paints a desk's state JSON onto a QPainter in desk points, scaled to pixels. First a dark
 * backdrop, then each display with a menu bar labelled with its name and current Space. Next come
 * the on-screen windows, back to front, and the pointer arrow last. An own window is drawn from
 * the image the caller's lookup gives for it, or otherwise as a dashed placeholder. renderSnapshot
 * sizes an image from the union of the display frames and paints it.
 */
#include "desk/Snapshot.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>

namespace corvane::desk {

using namespace platform::desk;

namespace {

constexpr double titleBarHeight = 28.0; // as the simulated desktop's title bars
constexpr double menuBarInk = 0.85;
const QColor backdrop(32, 32, 36);
const QColor desktopColor(58, 92, 132);
const QColor menuBarColor(236, 236, 240);
const QColor frameColor(40, 40, 40);

QRectF rectOf(const Json& j) {
    const auto r = rectFromJson(j);
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// A steady colour per application, so one application's windows look alike in every snapshot.
QColor appColor(std::int64_t pid) {
    // The hue depends only on the pid and lies in 0..359, so a pid always gets the same colour.
    // Low saturation and high value keep it pale behind black title text.
    const int hue = static_cast<int>((static_cast<std::uint64_t>(pid) * 2654435761u) % 360);
    return QColor::fromHsv(hue, 60, 245);
}

// Draws the window's image over its frame, with a soft shadow when it has one.
void drawOwnWindow(QPainter& p, const Json& w, const QRectF& frame, const QImage& content) {
    // Four rings, each larger than the last, are each shifted 2 points down and each 10/255
    // opaque. Where they overlap near the frame the shadow darkens, up to four fills deep. Ring 4
    // reaches 2 points above the frame and 6 below.
    if (w.value("shadow", false)) {
        constexpr int rings = 4;
        for (int i = rings; i >= 1; --i) {
            p.fillRect(frame.adjusted(-i, -i + 2, i, i + 2), QColor(0, 0, 0, 10));
        }
    }
    p.drawImage(frame, content);
}

} // namespace

std::optional<QImage> imageInEntry(const Json& w) {
    const auto image = w.find("image");
    // Missing data, a non-positive size or a wrong byte count all give nullopt; a 10 by 5 image
    // needs exactly 200 bytes.
    if (image == w.end() || !image->contains("data")) {
        return std::nullopt;
    }
    const auto width = static_cast<int>(uintAt(*image, "width"));
    const auto height = static_cast<int>(uintAt(*image, "height"));
    const auto pixels = fromBase64(stringAt(*image, "data"));
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height) * 4) {
        return std::nullopt;
    }
    // A copy: the pixels go when this returns.
    return QImage(pixels.data(), width, height, width * 4, QImage::Format_ARGB32_Premultiplied).copy();
}

QRectF snapshotBounds(const Json& state) {
    QRectF bounds;
    for (const auto& d : member(state, "displays")) {
        bounds = bounds.isNull() ? rectOf(member(d, "frame")) : bounds.united(rectOf(member(d, "frame")));
    }
    // With no displays the picture falls back to 640 by 400 points at the origin.
    return bounds.isNull() ? QRectF(0, 0, 640, 400) : bounds;
}

QSize snapshotSize(const QRectF& bounds, double scale) {
    // Rounded up and at least 1 pixel: a width of 1440.5 points at scale 2 gives 2881.
    return {std::max(1, static_cast<int>(std::ceil(bounds.width() * scale))),
            std::max(1, static_cast<int>(std::ceil(bounds.height() * scale)))};
}

QImage renderSnapshot(const Json& state, double scale, const SnapshotImages& images) {
    QImage image(snapshotSize(snapshotBounds(state), scale), QImage::Format_ARGB32_Premultiplied);
    {
        // The painter is scoped so that it ends before the image is returned.
        QPainter p(&image);
        paintSnapshot(p, state, scale, images);
    }
    return image;
}

void paintSnapshot(QPainter& p, const Json& state, double scale, const SnapshotImages& images) {
    const Json& displays = member(state, "displays");
    const QRectF bounds = snapshotBounds(state);
    p.save();
    // Source mode with save/restore replaces the new image's uninitialised pixels with the
    // backdrop, in device pixels before any scaling. Later drawing then blends normally.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(0, 0), snapshotSize(bounds, scale)), backdrop);
    p.restore();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    // After both steps a desk point (x, y) lands at pixel ((x - left) * scale, (y - top) * scale).
    // A display at left -1440 therefore starts at pixel 0.
    p.translate(-bounds.topLeft());

    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    p.setFont(font);
    const QFontMetricsF metrics(font);

    std::map<std::int64_t, std::string> names;
    for (const auto& a : member(state, "applications")) {
        // Looking up an unknown pid later with names[pid] adds an empty name.
        names[intAt(a, "pid")] = stringAt(a, "name");
    }

    for (const auto& d : displays) {
        const QRectF frame = rectOf(member(d, "frame"));
        p.fillRect(frame, desktopColor);
        const QRectF visible = d.contains("visibleFrame") ? rectOf(d.at("visibleFrame")) : frame;
        // The bar is the strip above the visible frame, or zero tall without one. A frame top of 0
        // and a visible top of 25 give a 25-point bar.
        const QRectF menuBar(frame.left(), frame.top(), frame.width(),
                             std::max(0.0, visible.top() - frame.top()));
        if (menuBar.height() > 0) {
            p.fillRect(menuBar, menuBarColor);
            p.setPen(QColor::fromRgbF(0, 0, 0, menuBarInk));
            const std::string label =
                d.value("name", std::string()) + "  ·  Space " +
                (d.contains("currentSpace") ? d.at("currentSpace").dump() : std::string("?"));
            p.drawText(menuBar.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::fromStdString(label));
        }
    }

    // Back to front, so the front window is painted last.
    const Json& windows = member(state, "windows");
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Json& w = *it;
        if (!boolAt(w, "onScreen")) {
            continue;
        }
        const QRectF frame = rectOf(member(w, "frame"));
        const bool own = w.value("own", false);
        const std::int64_t pid = intAt(w, "pid");
        p.save();
        // Opacity is clamped to 0..1 and covers everything drawn for this window, up to the
        // restore.
        p.setOpacity(std::clamp(w.value("alpha", 1.0), 0.0, 1.0));
        // An own window with content shows its image, as its application rendered it.
        if (const auto content = own ? images(w) : std::nullopt) {
            drawOwnWindow(p, w, frame, *content);
            p.restore();
            continue;
        }
        const QColor body = own ? QColor(255, 248, 220) : QColor(252, 252, 252);
        p.fillRect(frame, body);
        const QRectF title(frame.left(), frame.top(), frame.width(),
                           std::min(titleBarHeight, frame.height()));
        if (!own) {
            p.fillRect(title, appColor(pid));
        }
        QPen border(frameColor);
        border.setWidthF(1.0);
        if (own) {
            border.setStyle(Qt::DashLine);
            border.setColor(QColor(200, 120, 0));
        }
        p.setPen(border);
        p.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
        if (!own) {
            p.drawLine(title.bottomLeft(), title.bottomRight());
        }
        p.setPen(Qt::black);
        std::string text =
            own ? names[pid] + " #" + std::to_string(uintAt(w, "number")) : stringAt(w, "title");
        // An untitled window is labelled with its application's name.
        if (text.empty()) {
            text = names[pid];
        }
        const QString elided = metrics.elidedText(QString::fromStdString(text), Qt::ElideRight,
                                                  std::max(0.0, title.width() - 16));
        p.drawText(title.adjusted(8, 0, -8, 0), Qt::AlignVCenter | (own ? Qt::AlignLeft : Qt::AlignHCenter),
                   elided);
        p.restore();
    }

    if (state.contains("pointer")) {
        const auto at = pointFromJson(state.at("pointer"));
        QPainterPath arrow;
        // The arrow's tip is at the pointer point. It is 16 points tall in desk points, so it
        // grows with the scale.
        arrow.moveTo(at.x, at.y);
        arrow.lineTo(at.x, at.y + 16);
        arrow.lineTo(at.x + 4.5, at.y + 12);
        arrow.lineTo(at.x + 11, at.y + 11);
        arrow.closeSubpath();
        p.setPen(Qt::white);
        p.setBrush(Qt::black);
        p.drawPath(arrow);
    }
}

} // namespace corvane::desk
