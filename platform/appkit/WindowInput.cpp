#include "platform/appkit/WindowInput.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/ViewHooks.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowHost.h"
#include "platform/cg/Event.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <vector>

namespace platform::appkit {

namespace {

// Lines of a line-based wheel in Qt's eighths of a degree.
constexpr int angleUnitsPerLine = 120;

Qt::KeyboardModifiers modifiers(cg::EventFlags flags) {
    Qt::KeyboardModifiers result;
    if (flags & cg::flagShift) {
        result |= Qt::ShiftModifier;
    }
    // The command key plays the part of Qt's control modifier, as on the framework's own platform.
    if (flags & cg::flagCommand) {
        result |= Qt::ControlModifier;
    }
    if (flags & cg::flagControl) {
        result |= Qt::MetaModifier;
    }
    if (flags & cg::flagOption) {
        result |= Qt::AltModifier;
    }
    return result;
}

Qt::MouseButton buttonOf(const cg::Event& event) {
    switch (event.type) {
    case cg::leftMouseDown:
    case cg::leftMouseUp:
    case cg::leftMouseDragged:
        return Qt::LeftButton;
    case cg::rightMouseDown:
    case cg::rightMouseUp:
    case cg::rightMouseDragged:
        return Qt::RightButton;
    default:
        break;
    }
    switch (event.integerField(cg::fieldMouseButtonNumber)) {
    case 0:
        return Qt::LeftButton;
    case 1:
        return Qt::RightButton;
    case 2:
        return Qt::MiddleButton;
    case 3:
        return Qt::BackButton;
    case 4:
        return Qt::ForwardButton;
    default:
        return Qt::ExtraButton3;
    }
}

// Whether the view is one of Qt's ready-made widgets with a context menu of its own (a Qt menu).
bool hasQtMenu(const QWidget* view) {
    for (const char* name : {"QLineEdit", "QTextEdit", "QPlainTextEdit", "QAbstractSpinBox", "QScrollBar",
                             "QLabel", "QMdiSubWindow", "QDockWidget", "QMainWindow", "QToolBar"}) {
        if (view->inherits(name)) {
            return true;
        }
    }
    return false;
}

// The chain from the view up to the window's root, the view first.
std::vector<QWidget*> chain(QWidget* view) {
    std::vector<QWidget*> result;
    for (QWidget* w = view; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        result.push_back(w);
    }
    return result;
}

} // namespace

void WindowInput::handle(const cg::Event& event) {
    if (window_.ignoresMouseEvents() && event.type != cg::keyDown && event.type != cg::keyUp) {
        return;
    }
    const auto frame = window_.serverFrame();
    const QPointF local(event.location.x - frame.x(), event.location.y - frame.y());
    switch (event.type) {
    case cg::leftMouseDown:
    case cg::rightMouseDown:
    case cg::otherMouseDown:
        press(event, local);
        break;
    case cg::leftMouseDragged:
    case cg::rightMouseDragged:
    case cg::otherMouseDragged:
        drag(event, local);
        break;
    case cg::leftMouseUp:
    case cg::rightMouseUp:
    case cg::otherMouseUp:
        release(event, local);
        break;
    case cg::mouseMoved:
        move(event, local);
        break;
    case cg::scrollWheel:
        wheel(event, local);
        break;
    case cg::keyDown:
    case cg::keyUp:
        key(event);
        break;
    default:
        break;
    }
    scheduleDisplay();
}

void WindowInput::press(const cg::Event& event, QPointF local) {
    WindowHost* host = window_.host();
    const Qt::MouseButton button = buttonOf(event);
    const bool wasKey = window_.isKeyWindow() || !window_.canBecomeKey();
    const bool wasActive = isActive();
    bringForward();
    if (window_.isTitled() && local.y() < titleBarHeight && button == Qt::LeftButton) {
        if ((window_.styleMask() & StyleMask::closable) &&
            host->closeButtonRect().contains(pointSquare(local))) {
            closePressed_ = true;
        } else {
            titleDrag_ = local;
        }
        return;
    }
    QWidget* target = grabber_ ? grabber_.data() : hitTest(host, local);
    if (!target) {
        return;
    }
    // A first click in a window that was not key only brings it forward, unless the view takes it.
    if (!wasKey && !wasActive && !grabber_ && !acceptsFirstMouse(target)) {
        return;
    }
    if (!grabber_) {
        // The view that loses the focus may end an edit, whose handlers may take the clicked view or the
        // window away.
        const QPointer<QWidget> clicked = target;
        if (!focusByClick(target, local) || !clicked) {
            return;
        }
    }
    grabber_ = target;
    buttons_ |= button;
    if (!sendMouse(target, QEvent::MouseButtonPress, button, local, event)) {
        return;
    }
    if (event.integerField(cg::fieldMouseClickState) == 2 && grabber_ &&
        !sendMouse(grabber_, QEvent::MouseButtonDblClick, button, local, event)) {
        return;
    }
    if (button == Qt::RightButton && grabber_) {
        requestContextMenu(grabber_, local, event);
    }
}

void WindowInput::bringForward() {
    if (window_.styleMask() & StyleMask::nonactivatingPanel) {
        // The strip, its previews and tips leave the active application and the key window alone; only a
        // panel that hosts a prompt or a popover takes keys.
        if (window_.canBecomeKey() && !window_.isKeyWindow()) {
            window_.makeKeyAndOrderFront();
        }
        return;
    }
    // Any press on an ordinary window, title bar or body, makes this application active with that window
    // key: the window keeps being key while another application is active, so its key state says nothing
    // about where typed keys go.
    if (window_.canBecomeKey()) {
        window_.makeKeyAndOrderFront();
    } else {
        window_.orderFront();
    }
    if (!isActive()) {
        activate();
    }
}

bool WindowInput::focusByClick(QWidget* target, QPointF local) {
    // The nearest view under the pointer that takes the focus by a click gets it, as in Qt's own windows.
    for (QWidget* w : chain(target)) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) &&
            w->rect().contains(pointSquare(w->mapFrom(window_.host(), local)))) {
            const std::weak_ptr<const bool> alive = alive_;
            window_.moveFocus(w, Qt::MouseFocusReason);
            return !alive.expired();
        }
    }
    return true;
}

void WindowInput::requestContextMenu(QWidget* view, QPointF local, const cg::Event& event) {
    // The right button asks the view for its menu as it goes down, as in Qt's own windows; a view without
    // one passes the request to its parent. Qt's ready-made widgets answer with a Qt menu, a window this
    // window server does not have, which would wait unseen for a choice: they are not asked.
    for (QWidget* w : chain(view)) {
        const Qt::ContextMenuPolicy policy = w->contextMenuPolicy();
        if (policy == Qt::NoContextMenu) {
            continue;
        }
        if (policy == Qt::CustomContextMenu || (policy == Qt::DefaultContextMenu && !hasQtMenu(w))) {
            QContextMenuEvent menuEvent(
                QContextMenuEvent::Mouse, pointSquare(w->mapFrom(window_.host(), local)),
                pointSquare(QPointF(event.location.x, event.location.y)), modifiers(event.flags));
            send(w, &menuEvent);
        }
        return;
    }
}

void WindowInput::drag(const cg::Event& event, QPointF local) {
    if (titleDrag_) {
        const auto frame = window_.serverFrame();
        window_.setServerFrame({event.location.x - titleDrag_->x(), event.location.y - titleDrag_->y(),
                                frame.width(), frame.height()});
        return;
    }
    if (grabber_) {
        sendMouse(grabber_, QEvent::MouseMove, Qt::NoButton, local, event);
    }
}

void WindowInput::release(const cg::Event& event, QPointF local) {
    if (titleDrag_) {
        titleDrag_.reset();
        return;
    }
    if (closePressed_) {
        closePressed_ = false;
        if (window_.host()->closeButtonRect().contains(pointSquare(local))) {
            window_.performClose();
        }
        return;
    }
    const Qt::MouseButton button = buttonOf(event);
    if (!(buttons_ & button)) {
        return;
    }
    buttons_ &= ~Qt::MouseButtons(button);
    QPointer<QWidget> target = grabber_;
    if (buttons_ == Qt::NoButton) {
        grabber_.clear();
    }
    if (target && !sendMouse(target, QEvent::MouseButtonRelease, button, local, event)) {
        return;
    }
    if (buttons_ == Qt::NoButton) {
        hover(hitTest(window_.host(), local), local, QPointF(event.location.x, event.location.y));
    }
}

void WindowInput::move(const cg::Event& event, QPointF local) {
    QWidget* under = hitTest(window_.host(), local);
    hover(under, local, QPointF(event.location.x, event.location.y));
    // Plain moves go to the nearest view that tracks the mouse, as Qt's own windows do.
    for (QWidget* w = under; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->hasMouseTracking()) {
            sendMouse(w, QEvent::MouseMove, Qt::NoButton, local, event);
            break;
        }
    }
}

void WindowInput::wheel(const cg::Event& event, QPointF local) {
    QWidget* target = hitTest(window_.host(), local);
    if (!target) {
        return;
    }
    const bool precise = event.integerField(cg::fieldScrollWheelIsContinuous) != 0;
    QPoint pixels;
    QPoint angle;
    if (precise) {
        pixels = QPoint(int(event.integerField(cg::fieldScrollWheelPointDeltaAxis2)),
                        int(event.integerField(cg::fieldScrollWheelPointDeltaAxis1)));
        angle = pixels;
    } else {
        angle = QPoint(int(event.integerField(cg::fieldScrollWheelDeltaAxis2)) * angleUnitsPerLine,
                       int(event.integerField(cg::fieldScrollWheelDeltaAxis1)) * angleUnitsPerLine);
    }
    // A view that does not scroll passes the wheel to its parent, as in Qt's own windows (Qt passes on only
    // the wheel events that come from its own devices).
    for (QWidget* w : chain(target)) {
        QWheelEvent wheelEvent(w->mapFrom(window_.host(), local), QPointF(event.location.x, event.location.y),
                               pixels, angle, buttons_, modifiers(event.flags), Qt::NoScrollPhase, false);
        // Ignored until a view takes it, as Qt's own wheel events are.
        wheelEvent.ignore();
        const std::weak_ptr<const bool> alive = alive_;
        const bool handled = QApplication::sendEvent(w, &wheelEvent);
        if (alive.expired() || (handled && wheelEvent.isAccepted()) ||
            w->testAttribute(Qt::WA_NoMousePropagation)) {
            return;
        }
    }
}

void WindowInput::key(const cg::Event& event) {
    QWidget* target = window_.firstResponder();
    if (!target) {
        return;
    }
    const auto qt = qtKey(event.keyCode(), event.flags & cg::flagShift);
    QKeyEvent keyEvent(event.type == cg::keyDown ? QEvent::KeyPress : QEvent::KeyRelease, qt.key,
                       modifiers(event.flags), quint32(event.keyCode()), quint32(event.keyCode()), 0, qt.text,
                       event.isAutorepeat());
    send(target, &keyEvent);
}

void WindowInput::hover(QWidget* view, QPointF local, QPointF global) {
    if (view == hovered_.data()) {
        return;
    }
    const auto oldChain = chain(hovered_.data());
    const auto newChain = chain(view);
    auto contains = [](const std::vector<QWidget*>& list, QWidget* w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    for (QWidget* w : oldChain) {
        if (!contains(newChain, w)) {
            w->setAttribute(Qt::WA_UnderMouse, false);
            QEvent leaveEvent(QEvent::Leave);
            if (!send(w, &leaveEvent)) {
                return;
            }
        }
    }
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
        if (!contains(oldChain, *it)) {
            (*it)->setAttribute(Qt::WA_UnderMouse, true);
            const QPointF position = (*it)->mapFrom(window_.host(), local);
            QEnterEvent enterEvent(position, local, global);
            if (!send(*it, &enterEvent)) {
                return;
            }
        }
    }
    hovered_ = view;
}

void WindowInput::leave() {
    hover(nullptr, {}, {});
}

void WindowInput::reset() {
    grabber_.clear();
    buttons_ = Qt::NoButton;
    titleDrag_.reset();
    closePressed_ = false;
    leave();
}

void WindowInput::forget(QWidget* view) {
    if (grabber_ && (grabber_ == view || view->isAncestorOf(grabber_))) {
        grabber_.clear();
        buttons_ = Qt::NoButton;
    }
    if (hovered_ && (hovered_ == view || view->isAncestorOf(hovered_))) {
        leave();
    }
}

bool WindowInput::sendMouse(QWidget* target, int type, Qt::MouseButton button, QPointF local,
                            const cg::Event& event) {
    const QPointF position = target->mapFrom(window_.host(), local);
    QMouseEvent mouseEvent(static_cast<QEvent::Type>(type), position, local,
                           QPointF(event.location.x, event.location.y), button, buttons_,
                           modifiers(event.flags));
    return send(target, &mouseEvent);
}

bool WindowInput::send(QWidget* target, QEvent* event) {
    const std::weak_ptr<const bool> alive = alive_;
    QApplication::sendEvent(target, event);
    return !alive.expired();
}

} // namespace platform::appkit
