/*
 * Draws one tab and keeps its accessibility element in step with it. paintEvent first lays down
 * the background, which is the raised look for the shown, lifted or ghost tab and a hover fill
 * otherwise. It then draws the split outline, colour bar and separator, and finally the icon, the
 * resting dot and the fitted title. The raised image and the fitted title are caches kept in
 * mutable members, so const drawing can refill them, and each is rebuilt only when its inputs
 * differ. The close button is a child widget whose visibility follows refreshCloseButton and whose
 * tag carries the item's id.
 */
#include "CorvaneUI/strip/TabCell.h"

#include "CorvaneUI/form/ViewWindow.h"
#include "CorvaneUI/strip/TabColorStyle.h"
#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/Dispatch.h"

#include <QPainter>

#include <cmath>

namespace corvane::ui {

using namespace platform;
using appkit::SystemColor;

namespace {

constexpr double closeSide = 16;
constexpr double closeRightGap = 7;
constexpr double cornerRadius = 6;
constexpr double iconSide = 16;
constexpr double contentLeft = 10;
// Leaves 5 points between the icon's right edge (10 + 16 = 26) and the title.
constexpr double titleLeft = 31;
constexpr double dotSide = 7;
// Puts the dot over the icon's lower right: 11 + 7 = 18, two points past the 16-point icon.
constexpr double dotOffset = 11;
constexpr double dimmedIconOpacity = 0.4;
// The raised look's soft shadow, and the room its image leaves around the shape for it.
constexpr double raisedBlur = 2;
constexpr QPointF raisedShadowOffset{0, 0.5};
constexpr double raisedMargin = 4;

// The same white level goes into all three channels, so the result is always a grey.
QColor grey(double white, double alpha) {
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

// A colour with a light and a dark variant, each given as a white level and an alpha.
appkit::DynamicColor entry(double lightWhite, double lightAlpha, double darkWhite, double darkAlpha) {
    return appkit::dynamicColor(grey(lightWhite, lightAlpha), grey(darkWhite, darkAlpha));
}

} // namespace

// The six entries follow Palette's field order: raisedFill, raisedStroke, raisedShadow, hoverFill,
// pairedStroke, separatorColor. For example, the raised fill is opaque white in light mode and a
// 0.32 grey in dark mode.
const TabCell::Palette& TabCell::colors() {
    // Light white and alpha, then dark.
    static const Palette colors{entry(1, 1, 0.32, 1),      entry(0, 0.16, 1, 0.12), entry(0, 0.14, 0, 0.35),
                                entry(0, 0.065, 1, 0.075), entry(0, 0.34, 1, 0.36), entry(0, 0.16, 1, 0.13)};
    return colors;
}
const QFont& TabCell::titleFont() {
    static const QFont font = appkit::systemFont(12);
    return font;
}
const appkit::Image& TabCell::fallbackIcon() {
    static const appkit::Image icon = appkit::genericApplicationIcon(iconSide);
    return icon;
}

TabCell::TabCell(TabItem item, std::function<void(StripButton&)> closeTapped, QWidget* parent)
    : QWidget(parent), item_(std::move(item)) {
    dispatch::assertMain();
    const std::string text = core::L10n::t("tabBar.close");
    // The cell is the button's parent, so the cell's destruction also deletes the button.
    close_ = new StripButton(stripSymbol("xmark", 9, text), std::move(closeTapped), this);
    close_->setLabel(text);
    // closeTapped finds the tab again through this id, not through a position.
    close_->tag = item_.id;
    // Stays hidden until refreshCloseButton applies the rule for an active or hovered tab.
    close_->hide();
    refreshAccessibility();
}

void TabCell::setItem(TabItem item) {
    item_ = std::move(item);
    refreshAccessibility();
}

void TabCell::setActive(bool active) {
    // An unchanged value returns early, so repeated calls cause no repaint.
    if (active == active_) {
        return;
    }
    active_ = active;
    update();
    refreshCloseButton();
    refreshAccessibility();
}

void TabCell::refreshCloseButton() {
    // Shown only when the cell is not a ghost, not pinned, and is active or hovered; a hovered
    // pinned tab therefore keeps it hidden.
    close_->setVisible(!(ghost || item_.pinned || !(active_ || hovered)));
}

void TabCell::refreshAccessibility() {
    // A ghost clears its element, so the floating copy of a dragged tab is not announced as a
    // second tab.
    if (ghost) {
        appkit::setAccessibility(this, std::nullopt);
        return;
    }
    appkit::AccessibilityElement element;
    element.role = "AXRadioButton";
    element.label = shownTitle(item_.title);
    // The value is 1 for the shown tab and 0 otherwise, matching the selected flag.
    element.value = cf::Value(std::int64_t(active_ ? 1 : 0));
    element.selected = active_;
    std::vector<std::string> help;
    if (!item_.appName.empty()) {
        help.push_back(item_.appName);
    }
    if (item_.pinned) {
        help.push_back(core::L10n::t("tabBar.pinned"));
    }
    if (item_.color) {
        help.push_back(colorText(*item_.color));
    }
    if (item_.dimmed) {
        help.push_back(core::L10n::t(item_.fullScreen ? "tabBar.fullScreen" : "tabBar.hidden"));
    }
    if (item_.paired) {
        help.push_back(core::L10n::t("tabBar.split"));
    }
    // Parts are joined with ", ", so an app name and the pinned text become "<app>, <pinned>".
    for (std::size_t i = 0; i < help.size(); ++i) {
        element.help += (i ? ", " : "") + help[i];
    }
    // The QPointer becomes null once the cell is deleted, so a late press does nothing but still
    // reports itself handled.
    QPointer<TabCell> self(this);
    element.press = [self] {
        if (self && self->onPress) {
            self->onPress();
        }
        return true;
    };
    // Each action reads its callback through the member pointer at call time, so callbacks
    // assigned after this declaration are still used.
    auto custom = [self](std::function<void()> TabCell::*action) {
        return [self, action] {
            if (self && (self.data()->*action)) {
                (self.data()->*action)();
            }
            return true;
        };
    };
    element.customActions = {{core::L10n::t("tabBar.close"), custom(&TabCell::onCloseAction)},
                             {core::L10n::t("tabBar.removeFromGroup"), custom(&TabCell::onDetachAction)}};
    appkit::setAccessibility(this, element);
}

void TabCell::resizeEvent(QResizeEvent*) {
    // The close button sits 7 points from the right edge and is centred vertically. In a 120 by 36
    // cell it lands at x = round(120 − 16 − 7) = 97 and y = 10.
    close_->setGeometry(int(std::round(width() - closeSide - closeRightGap)),
                        int(std::round((height() - closeSide) / 2)), int(closeSide), int(closeSide));
}

double TabCell::hair() const {
    const auto* window = windowOf(this);
    // One device pixel in points; without a window it is 0.5, as on a 2x screen.
    return 1.0 / (window ? window->backingScaleFactor() : 2.0);
}

void TabCell::paintEvent(QPaintEvent*) {
    dispatch::assertMain();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = hair();
    drawBackground(painter, h);
    const QRectF bounds = rect();
    // The split outline is drawn only on a resting paired tab, so it never competes with the
    // raised look.
    if (item_.paired && !active_ && !lifted && !ghost) {
        painter.setPen(QPen(colors().pairedStroke.resolved(this), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(appkit::roundedRect(bounds.adjusted(2.5, 3.5, -2.5, -3.5), cornerRadius));
    }
    if (item_.color) {
        // The colour bar is at most 22 points wide and always 16 less than the cell: a 120-wide
        // cell gets 22 and a 30-wide cell gets 14. It sits 8 points above the bottom edge.
        const double w = std::min(bounds.width() - 16, 22.0);
        const QRectF bar(std::round(bounds.center().x() - w / 2), bounds.bottom() - 8, w, 2.5);
        painter.fillPath(appkit::roundedRect(bar, 1.25), nsColor(*item_.color).resolved(this));
    }
    if (separator) {
        // The separator is one hair wide at the right edge, leaving 11 points at the top and
        // bottom.
        painter.fillRect(QRectF(bounds.right() - h, 11, h, bounds.height() - 22),
                         colors().separatorColor.resolved(this));
    }
    drawContent(painter);
}

void TabCell::drawBackground(QPainter& painter, double h) const {
    const QRectF bounds = rect();
    if (ghost || active_ || lifted) {
        // A ghost fills its whole bounds, while other cells are inset 2 points horizontally and 3
        // vertically.
        QRectF base = ghost ? bounds : bounds.adjusted(2, 3, -2, -3);
        // The extra half-hair inset puts the outer edge of the h-wide stroke, which is centred on
        // the path, exactly on the inset rectangle.
        drawRaised(painter, base.adjusted(h / 2, h / 2, -h / 2, -h / 2), h);
    } else if (hovered) {
        painter.fillPath(appkit::roundedRect(bounds.adjusted(2, 3, -2, -3), cornerRadius),
                         colors().hoverFill.resolved(this));
    }
}

// Origin and image are left out because they are derived from the compared fields.
bool TabCell::Raised::sameLook(const Raised& other) const {
    return base == other.base && hair == other.hair && scale == other.scale && shadow == other.shadow &&
           fill == other.fill && stroke == other.stroke;
}

void TabCell::drawRaised(QPainter& painter, const QRectF& base, double h) const {
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    Raised look{.base = base,
                .hair = h,
                .scale = scale,
                .shadow = colors().raisedShadow.resolved(this).rgba(),
                .fill = colors().raisedFill.resolved(this).rgba(),
                .stroke = colors().raisedStroke.resolved(this).rgba()};
    // The image is rebuilt on the first draw and whenever any input changes, such as a new scale
    // or a switch between light and dark.
    if (!raised_ || !raised_->sameLook(look)) {
        // Room for the shadow's blur and offset on every side; the corner on whole device pixels, so that
        // the image lands on the same pixels the shape would have been drawn on.
        const QRectF room = base.adjusted(-raisedMargin, -raisedMargin, raisedMargin, raisedMargin);
        // The origin snaps down to the pixel grid: with a room left edge of −1.75 at scale 2,
        // floor(−3.5) = −4 gives an origin of −2.
        look.origin =
            QPointF(std::floor(room.left() * scale) / scale, std::floor(room.top() * scale) / scale);
        // The size rounds up to whole pixels: a room right edge of 118.75 from an origin of −2 at
        // scale 2 gives ceil(241.5) = 242.
        const QSize pixels(int(std::ceil((room.right() - look.origin.x()) * scale)),
                           int(std::ceil((room.bottom() - look.origin.y()) * scale)));
        look.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        look.image.setDevicePixelRatio(scale);
        look.image.fill(Qt::transparent);
        QPainter layer(&look.image);
        layer.setRenderHint(QPainter::Antialiasing);
        // Shifting by the origin lets the shape be drawn in cell coordinates.
        layer.translate(-look.origin);
        const QPainterPath shape = appkit::roundedRect(base, cornerRadius);
        appkit::drawShadow(layer, shape, raisedBlur, raisedShadowOffset, QColor::fromRgba(look.shadow));
        layer.fillPath(shape, QColor::fromRgba(look.fill));
        layer.setPen(QPen(QColor::fromRgba(look.stroke), h));
        layer.setBrush(Qt::NoBrush);
        layer.drawPath(shape);
        // The painter must finish with the image before the image is moved into the cache.
        layer.end();
        raised_ = std::move(look);
    }
    painter.drawImage(raised_->origin, raised_->image);
}

const QString& TabCell::fittedTitle(const QString& title, double width) const {
    // The first call always computes, because the starting width of −1 never matches a real width.
    if (fitted_.width != width || fitted_.title != title) {
        fitted_ = {title, width, appkit::truncated(title, titleFont(), width, appkit::Truncation::tail)};
    }
    return fitted_.shown;
}

void TabCell::drawContent(QPainter& painter) const {
    const double w = width();
    const double h = height();
    // Space is kept at the right for the close button: 26 points for a cell, and 10 for a ghost,
    // which never shows its close button.
    const double reserve = ghost ? 10 : 26;
    const double contentWidth = w - contentLeft - reserve;
    const auto& icon = item_.icon ? *item_.icon : fallbackIcon();
    const double iconY = std::round((h - iconSide) / 2);
    const bool narrow = contentWidth <= narrowContentWidth;
    // A 65-wide cell has 65 − 10 − 26 = 29 points of content, which counts as narrow, so its icon
    // is centred at round(24.5) = 25.
    const double iconX = narrow ? std::round(w / 2 - iconSide / 2) : contentLeft;
    // save and restore keep the dimmed opacity from carrying over to the dot and the title.
    painter.save();
    painter.setOpacity(item_.dimmed ? dimmedIconOpacity : 1.0);
    appkit::drawImage(painter, icon, QRectF(iconX, iconY, iconSide, iconSide), Qt::black);
    painter.restore();
    if (item_.dimmed) {
        painter.setPen(Qt::NoPen);
        // The dot is green for a window in full screen and yellow for any other resting window.
        painter.setBrush(
            appkit::systemColor(item_.fullScreen ? SystemColor::systemGreen : SystemColor::systemYellow)
                .resolved(this));
        painter.drawEllipse(QRectF(iconX + dotOffset, iconY + dotOffset, dotSide, dotSide));
    }
    if (narrow) {
        return;
    }
    const QString title = QString::fromStdString(shownTitle(item_.title));
    SystemColor colour = SystemColor::secondaryLabel;
    // Dimmed beats everything else; otherwise the shown, lifted or ghost tab uses the primary
    // label colour.
    if (item_.dimmed) {
        colour = SystemColor::tertiaryLabel;
    } else if (active_ || lifted || ghost) {
        colour = SystemColor::label;
    }
    const QFontMetricsF metrics(titleFont());
    const double lineHeight = std::ceil(metrics.ascent() + metrics.descent());
    // The line height is rounded up and the title rectangle is centred vertically; its width is
    // the cell minus the reserved space and the 31-point left edge.
    const QRectF titleRect(titleLeft, std::round((h - lineHeight) / 2), w - reserve - titleLeft, lineHeight);
    painter.setFont(titleFont());
    painter.setPen(appkit::systemColor(colour).resolved(this));
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, fittedTitle(title, titleRect.width()));
}

} // namespace corvane::ui
