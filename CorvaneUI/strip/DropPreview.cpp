/*
 * DropPreviewView paints a rounded blue frame with a thin white inner line and centres its text in
 * a dark-blue capsule. DropPreview owns that view and creates a floating, click-through,
 * transparent panel only on the first show. After that, every show moves the panel, but only a
 * hidden-to-shown change fades it in and makes an announcement. hide fades it out. The fade-out
 * completion orders out and drops the panel only if nothing showed or faded since, which it checks
 * through a generation counter and a weak pointer. That pointer comes from weak_from_this, so the
 * object must be owned by a shared_ptr, as make gives.
 */
#include "CorvaneUI/strip/DropPreview.h"

#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Animation.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/SystemColor.h"
#include "platform/dispatch/Dispatch.h"

#include <QPainter>

namespace corvane::ui {

using namespace platform;

namespace {
constexpr std::uint32_t previewCollectionBehavior =
    appkit::CollectionBehavior::canJoinAllSpaces | appkit::CollectionBehavior::transient |
    appkit::CollectionBehavior::ignoresCycle | appkit::CollectionBehavior::fullScreenAuxiliary;
constexpr double labelPaddingX = 16;
constexpr double labelPaddingY = 8;
} // namespace

void DropPreviewView::paintEvent(QPaintEvent*) {
    dispatch::assertMain();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = appkit::systemColor(appkit::SystemColor::systemBlue).resolved(this);
    const QRectF bounds = rect();
    QColor fill = accent;
    fill.setAlphaF(0.14f);
    // The outer path is inset 2 points, so the 4-point stroke stays inside the bounds. The second
    // path, inset 4.75 with a 1.5 pen, lies just inside the blue stroke.
    const auto outer = appkit::roundedRect(bounds.adjusted(2, 2, -2, -2), 10);
    painter.fillPath(outer, fill);
    painter.strokePath(outer, QPen(accent, 4));
    painter.strokePath(appkit::roundedRect(bounds.adjusted(4.75, 4.75, -4.75, -4.75), 7.5),
                       QPen(QColor::fromRgbF(1, 1, 1, 0.85f), 1.5));
    const QFont font = appkit::systemFont(14, appkit::SymbolWeight::semibold);
    const QString label = QString::fromStdString(text);
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(label);
    const double h = metrics.height();
    // The capsule is the text's size plus 16 points on each side and 8 above and below, centred on
    // the view.
    const QRectF box(bounds.center().x() - w / 2 - labelPaddingX, bounds.center().y() - h / 2 - labelPaddingY,
                     w + 2 * labelPaddingX, h + 2 * labelPaddingY);
    const auto capsule = appkit::capsule(box);
    painter.fillPath(capsule, appkit::blended(accent, Qt::black, 0.35));
    painter.strokePath(capsule, QPen(QColor::fromRgbF(1, 1, 1, 0.5f), 1));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(box.left() + labelPaddingX, box.top() + labelPaddingY, w, h), Qt::AlignCenter,
                     label);
}

DropPreview::DropPreview() : view_(std::make_unique<DropPreviewView>()) {}

DropPreview::~DropPreview() {
    if (panel_) {
        panel_->setContentView(nullptr);
    }
}

void DropPreview::show(const Rect& rect, bool group) {
    dispatch::assertMain();
    const std::string label = core::L10n::t(group ? "input.dropHintGroup" : "input.dropHint");
    // The view repaints only when the localized label actually changes.
    if (label != view_->text) {
        view_->text = label;
        view_->update();
    }
    if (!panel_) {
        panel_ = std::make_unique<appkit::Panel>(Rect{0, 0, 300, 200});
        panel_->setOpaque(false);
        panel_->setHasShadow(false);
        panel_->setIgnoresMouseEvents(true);
        panel_->setLevel(cg::floatingWindowLevel);
        panel_->setHidesOnDeactivate(false);
        panel_->setCollectionBehavior(previewCollectionBehavior);
        panel_->setAlphaValue(0);
        panel_->setContentView(view_.get());
    }
    // This runs on every call, so the preview follows the target while already shown.
    panel_->setFrame(appkit::toCocoa(rect), true);
    // A repeat show while shown only moves the panel. The fade-in and the announcement happen once
    // per hidden-to-shown change.
    if (shown_) {
        return;
    }
    shown_ = true;
    panel_->orderFrontRegardless();
    fade(1);
    appkit::announce(label, appkit::AnnouncementPriority::high);
}

void DropPreview::hide() {
    dispatch::assertMain();
    if (!shown_) {
        return;
    }
    shown_ = false;
    fade(0);
}

void DropPreview::fade(double alpha) {
    if (!panel_) {
        return;
    }
    // Each fade gets a new number. A completion acts only if its number is still the latest and
    // the preview is not shown, so a fade-out overtaken by a new show or fade leaves the panel
    // alone.
    const int generation = ++fades_;
    std::weak_ptr<DropPreview> weak = weak_from_this();
    appkit::runAnimationGroup(
        [&](appkit::AnimationContext& context) {
            context.duration = fadeTime;
            context.animateAlpha(*panel_, alpha);
        },
        [weak, generation] {
            dispatch::assertMain();
            auto self = weak.lock();
            if (!self || self->shown_ || self->fades_ != generation || !self->panel_) {
                return;
            }
            self->panel_->orderOut();
            self->panel_->setContentView(nullptr);
            self->panel_.reset();
        });
}

} // namespace corvane::ui
