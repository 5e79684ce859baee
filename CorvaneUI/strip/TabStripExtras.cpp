// The strip's accessibility, hover clearing, the ghost of a dragged tab and the tip's view.
#include "CorvaneUI/strip/TabStripView.h"

#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/SystemColor.h"
#include "platform/dispatch/Dispatch.h"

#include <QPainter>
#include <QStringList>

#include <cmath>

namespace corvane::ui {

using namespace platform;

namespace {

constexpr double ghostMinWidth = 150;
constexpr double ghostMaxWidth = 200;
constexpr double ghostHeight = 28;
constexpr double tipMaxWidth = 480;
constexpr double tipMarginX = 6;
constexpr double tipMarginY = 3;
constexpr double tipFontSize = 11;

// The tip's label over the tool-tip material: the first line in the label colour, the rest secondary,
// each cut at its tail.
class TipView : public QWidget {
public:
    explicit TipView(QStringList lines) : lines_(std::move(lines)), font_(appkit::systemFont(tipFontSize)) {
        const QFontMetricsF metrics(font_);
        double widest = 0;
        for (const auto& line : lines_) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        const double w = std::min(std::ceil(widest) + 2 * tipMarginX, tipMaxWidth);
        const double h = std::ceil(metrics.lineSpacing() * lines_.size()) + 2 * tipMarginY;
        resize(int(w), int(h));
    }
    const QStringList& lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        appkit::drawToolTipMaterial(painter, rect(), appkit::effectiveAppearance(this));
        painter.setFont(font_);
        const QFontMetricsF metrics(font_);
        const double width = this->width() - 2 * tipMarginX;
        for (int k = 0; k < lines_.size(); ++k) {
            const auto colour = k == 0 ? appkit::SystemColor::label : appkit::SystemColor::secondaryLabel;
            painter.setPen(appkit::systemColor(colour).resolved(this));
            // Line k's top is at 3 + k × lineSpacing, and lines that would pass the capped width
            // are cut at their tail.
            const QRectF line(tipMarginX, tipMarginY + k * metrics.lineSpacing(), width,
                              metrics.lineSpacing());
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                             appkit::truncated(lines_[k], font_, width, appkit::Truncation::tail));
        }
    }

private:
    QStringList lines_;
    QFont font_;
};

} // namespace

// The children are the visible cells in strip order, then the visible buttons in the fixed order
// left, right, plus, find, update.
void TabStripView::refreshAccessibility() {
    appkit::AccessibilityElement element;
    element.role = "AXTabGroup";
    element.label = core::L10n::t("tabBar.tabs");
    appkit::setAccessibility(this, element);
    std::vector<QWidget*> children;
    for (auto* cell : cells_) {
        if (!cell->isHidden()) {
            children.push_back(cell);
        }
    }
    for (auto* button : {left_, right_, plus_, find_, upd_}) {
        if (!button->isHidden()) {
            children.push_back(button);
        }
    }
    appkit::setAccessibilityChildren(this, children);
}

void TabStripView::clearHover() {
    dispatch::assertMain();
    if (hoveredID_) {
        hoveredID_.reset();
        // No relayout happens during a drag, but the tip is always cleared.
        if (!drag_) {
            relayout(false);
        }
    }
    tip_->update(std::nullopt);
}

std::unique_ptr<TabCell> TabStripView::ghostView(int index) const {
    dispatch::assertMain();
    // The ghost gets a copy of the item and a close action that does nothing.
    auto cell = std::make_unique<TabCell>(items_.at(std::size_t(index)), [](StripButton&) {});
    // ghost is set before setActive, so the refreshes inside it already see a ghost: the close
    // button stays hidden and the accessibility element is cleared.
    cell->ghost = true;
    cell->setActive(true);
    cell->refreshCloseButton();
    cell->refreshAccessibility();
    // The width follows the strip's tabs within 150 to 200 points: a 120-point tab gives 150 and a
    // 260-point tab gives 200.
    const double w = std::clamp(shape_.tabWidth, ghostMinWidth, ghostMaxWidth);
    cell->setGeometry(0, 0, int(std::lround(w)), int(ghostHeight));
    return cell;
}

std::unique_ptr<QWidget> TabStripView::tipView(const std::string& text) {
    // Every "\n" starts a line, so empty lines stay.
    return std::make_unique<TipView>(QString::fromStdString(text).split('\n'));
}

} // namespace corvane::ui
