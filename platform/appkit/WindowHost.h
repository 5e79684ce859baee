#pragma once

#include <QWidget>

class QPainter;

// The top-level Qt widget behind one window: never shown on a screen, sized like the window's frame and
// placed at its window-server position. It paints the window's background and title bar, holds the
// content view, and turns Qt's update requests into the window's "needs display".
namespace platform::appkit {

class Window;

class WindowHost : public QWidget {
public:
    explicit WindowHost(Window& window);

    Window& owner() const { return window_; }
    // The close button of a titled window, in host coordinates.
    QRect closeButtonRect() const;
    // The title bar of a titled window, drawn over the content (which runs under it in a window whose
    // content fills the frame).
    void drawTitleBar(QPainter& painter) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Window& window_;
};

} // namespace platform::appkit
