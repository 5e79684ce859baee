#pragma once

#include "CorvaneUI/strip/StripButton.h"
#include "CorvaneUI/strip/TabItem.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane::ui {

// The view of one tab in a strip: icon, title, colour mark, a dot for a resting window, the close button
// and the raised look of the shown tab. It is also the tab's accessibility element.
class TabCell : public QWidget {
public:
    // `closeTapped` receives the close button (its tag is the tab's window number).
    TabCell(TabItem item, std::function<void(StripButton&)> closeTapped, QWidget* parent = nullptr);

    const TabItem& item() const { return item_; }
    void setItem(TabItem item);
    bool active() const { return active_; }
    // Applies the close-button rule when the value changes.
    void setActive(bool active);

    bool hovered = false;
    bool lifted = false;
    bool separator = false;
    bool ghost = false;
    // The frame the strip last asked for; none until laid out and after moving to another container.
    std::optional<QRect> target;

    std::function<void()> onPress;
    std::function<void()> onCloseAction;
    std::function<void()> onDetachAction;

    StripButton& close() { return *close_; }
    // Hidden for a ghost or a pinned tab, else shown only while the tab is active or hovered.
    void refreshCloseButton();
    // Re-declares the accessibility element from the item and flags.
    void refreshAccessibility();

    // Narrower content than this shows only the icon.
    static constexpr double narrowContentWidth = 29;

    // The cells' colours, made once.
    struct Palette {
        platform::appkit::DynamicColor raisedFill;
        platform::appkit::DynamicColor raisedStroke;
        platform::appkit::DynamicColor raisedShadow;
        platform::appkit::DynamicColor hoverFill;
        platform::appkit::DynamicColor pairedStroke;
        platform::appkit::DynamicColor separatorColor;
    };
    static const Palette& colors();
    static const QFont& titleFont();
    static const platform::appkit::Image& fallbackIcon();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The raised look (soft shadow, fill, hairline) drawn once into an image and kept while nothing it
    // depends on changes: drawing the shadow costs more than the rest of the strip together.
    struct Raised {
        QRectF base;
        double hair = 0;
        double scale = 0;
        QRgb shadow = 0, fill = 0, stroke = 0;
        // Where the image's top-left corner stands in the cell, on the pixel grid.
        QPointF origin;
        QImage image;
        bool sameLook(const Raised& other) const;
    };
    // The title as drawn, kept while the text and the room for it stay.
    struct Fitted {
        QString title;
        double width = -1;
        QString shown;
    };

    double hair() const;
    void drawBackground(QPainter& painter, double hair) const;
    void drawRaised(QPainter& painter, const QRectF& base, double hair) const;
    void drawContent(QPainter& painter) const;
    const QString& fittedTitle(const QString& title, double width) const;

    TabItem item_;
    bool active_ = false;
    StripButton* close_ = nullptr;
    mutable std::optional<Raised> raised_;
    mutable Fitted fitted_;
};

} // namespace corvane::ui
