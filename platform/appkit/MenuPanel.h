#pragma once

#include "platform/appkit/Menu.h"
#include "platform/appkit/Window.h"

#include <QWidget>

// The pop-up panel of an open menu and the view that draws its items. Private to Menu.
namespace platform::appkit {

class MenuView : public QWidget {
public:
    explicit MenuView(Menu& menu);

    // Rows in view coordinates.
    QRect rowRect(std::size_t index) const;
    std::optional<std::size_t> rowAt(QPoint point) const;
    QSize preferredSize() const;

    std::optional<std::size_t> highlighted;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int rowHeight(const MenuItem& item) const;
    Menu& menu_;
};

class MenuPanel {
public:
    MenuPanel(Menu& menu, corvane::Point topLeft, std::optional<double> flipRightEdge);
    ~MenuPanel();
    // Out of the window server and deaf to events; the object may still be running a handler.
    void close();

    Panel& panel() { return panel_; }
    MenuView& view() { return view_; }

private:
    MenuView view_;
    Panel panel_;
    std::uint64_t preview_ = 0;
};

} // namespace platform::appkit
