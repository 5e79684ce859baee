#pragma once

#include "platform/appkit/Image.h"
#include "platform/appkit/Window.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Status items: square buttons in the menu bar at the right end of the main screen, each a panel of this
// application at the status level, so the desktop's window list and snapshots show them. A click opens
// the item's menu under the button (or runs onClick). Without a menu bar (no screen has one) an item has no
// button, and its owner handles that path. Main thread only.
namespace platform::appkit {

class Menu;
class StatusItem;

// The button of a status item: a template image tinted for the menu bar, highlighted while its menu is open.
class StatusBarButton : public QWidget {
public:
    explicit StatusBarButton(StatusItem& item);

    void setImage(std::optional<Image> image);
    const std::optional<Image>& image() const { return image_; }
    void setToolTipText(std::string text);
    const std::string& toolTipText() const { return toolTip_; }
    void setAccessibilityLabel(std::string label);
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The button's frame in window-server coordinates, for anchoring.
    Rect screenFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    StatusItem& item_;
    std::optional<Image> image_;
    std::string toolTip_;
    std::string accessibilityLabel_;
    bool highlighted_ = false;
};

class StatusItem {
public:
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    // nullptr without a menu bar.
    StatusBarButton* button() const { return button_.get(); }
    std::shared_ptr<Menu> menu;
    // Runs on a click when the item has no menu.
    std::function<void()> onClick;
    // As a user's click on the button: opens the menu under it (or runs onClick). False without a button.
    bool performClick();
    const Window* window() const { return panel_.get(); }

private:
    friend class StatusBar;
    StatusItem() = default;

    std::unique_ptr<Panel> panel_;
    std::unique_ptr<StatusBarButton> button_;
};

// The system status bar.
class StatusBar {
public:
    // The length the framework calls square: as wide as the menu bar is high.
    static constexpr double squareLength = -2;
    // A new item at the left of the existing ones.
    static std::shared_ptr<StatusItem> statusItem(double length = squareLength);
    static void removeStatusItem(const std::shared_ptr<StatusItem>& item);
    // The menu bar's height on the main screen; 0 when there is no menu bar.
    static double thickness();
};

} // namespace platform::appkit
