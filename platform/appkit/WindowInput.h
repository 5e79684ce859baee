#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace platform::cg {
struct Event;
}

// Turns the window server's events on one window into Qt events for the widgets of its content, at the
// pointer's exact (fractional) position: presses go to the hit-tested view, which keeps the pointer until
// every button is up, and a right press asks it for its context menu; moves track enter and leave
// (also while this application is not active); wheels go to the view under the pointer with precise or
// line deltas; keys go to the key window's first responder. Private to Window.
namespace platform::appkit {

class Window;

class WindowInput {
public:
    explicit WindowInput(Window& window) : window_(window) {}

    void handle(const cg::Event& event);
    // The pointer left the window: leave events for the hovered views.
    void leave();
    // Drops every grab and hover (ordered out, click-through).
    void reset();
    // The view is leaving the window.
    void forget(QWidget* view);

private:
    void press(const cg::Event& event, QPointF local);
    // A press brings the window forward as the kind of window it is.
    void bringForward();
    // False when the window went meanwhile.
    bool focusByClick(QWidget* target, QPointF local);
    void drag(const cg::Event& event, QPointF local);
    void release(const cg::Event& event, QPointF local);
    void move(const cg::Event& event, QPointF local);
    void wheel(const cg::Event& event, QPointF local);
    void key(const cg::Event& event);
    void requestContextMenu(QWidget* view, QPointF local, const cg::Event& event);
    void hover(QWidget* view, QPointF local, QPointF global);
    // False when the window went away while the view handled the event: a view's handler may run a modal
    // session, during which the window (a menu's panel, an alert) can be closed and destroyed.
    bool sendMouse(QWidget* target, int type, Qt::MouseButton button, QPointF local, const cg::Event& event);
    bool send(QWidget* target, QEvent* event);

    Window& window_;
    QPointer<QWidget> grabber_;
    QPointer<QWidget> hovered_;
    Qt::MouseButtons buttons_;
    // A title-bar drag of a titled window: the pointer's offset from the frame's top-left.
    std::optional<QPointF> titleDrag_;
    bool closePressed_ = false;
    // Outlives nothing: a handler's copy of it tells whether this input still exists.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace platform::appkit
