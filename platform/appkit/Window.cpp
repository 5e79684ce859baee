/*
 * Implements the window: each Window owns a window-server window by its number, a WindowHost
 * widget that holds the unowned content view, and a WindowInput that turns routed events into Qt
 * events. Frames are stored in server coordinates and converted to and from the framework's
 * bottom-left ones; a frame change updates the server and the host, and a resize also lays out the
 * content again. Changes mark the window dirty, and display renders the host offscreen into a
 * reused pixel buffer that is handed to the window server. Focus changes are relayed by hand when
 * Qt does not see the host as active.
 */
#include "platform/appkit/Window.h"

#include "platform/Backend.h"
#include "platform/appkit/Animation.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/WindowHost.h"
#include "platform/appkit/WindowInput.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace platform::appkit {

namespace {

// The height of the frame above the content: the title bar, unless the content runs under it.
double frameTop(std::uint32_t styleMask) {
    // Example: a titled window gives 28; a titled window with fullSizeContentView, or a borderless
    // one, gives 0.
    return (styleMask & StyleMask::titled) && !(styleMask & StyleMask::fullSizeContentView) ? titleBarHeight
                                                                                            : 0.0;
}

// Qt widgets sit on whole points.
QRect wholePoints(const Rect& frame) {
    // Each value is rounded on its own, halves away from zero: x 10.5 and width 20.4 become x 11
    // and width 20.
    return QRect(int(std::lround(frame.x())), int(std::lround(frame.y())), int(std::lround(frame.width())),
                 int(std::lround(frame.height())));
}

// Sends the appearance-change event to the widget and all its descendants.
void sendAppearanceChange(QWidget* root) {
    if (!root) {
        return;
    }
    QEvent event(static_cast<QEvent::Type>(appearanceChangeEventType()));
    QCoreApplication::sendEvent(root, &event);
    // findChildren searches recursively, so every descendant is reached, not only direct children.
    for (auto* child : root->findChildren<QWidget*>()) {
        // A new event for each widget, so one receiver's accepting or ignoring it does not carry
        // over to the next.
        QEvent each(static_cast<QEvent::Type>(appearanceChangeEventType()));
        QCoreApplication::sendEvent(child, &each);
    }
}

} // namespace

Window::Window(const Rect& contentRect, std::uint32_t styleMask)
    : Window(contentRect, styleMask, cg::normalWindowLevel) {}

Window::Window(const Rect& contentRect, std::uint32_t styleMask, cg::WindowLevel level)
    : styleMask_(styleMask), level_(level), background_(systemColor(SystemColor::windowBackground)) {
    dispatch::assertMain();
    ensureApplication();
    Rect cocoa = contentRect;
    // In bottom-left coordinates a taller rect keeps its bottom edge, so the title bar lands above
    // the content: a titled 300 by 200 content rect gives a 300 by 228 frame.
    cocoa.size.height += frameTop(styleMask);
    serverFrame_ = toServer(cocoa);
    number_ = cg::createWindow(level_, serverFrame_);
    host_ = std::make_unique<WindowHost>(*this);
    input_ = std::make_unique<WindowInput>(*this);
    host_->setGeometry(wholePoints(serverFrame_));
    // Visible to Qt (so layouts and update requests work), never on a screen of its own.
    host_->show();
    // Registered windows are the ones withNumber searches.
    registerWindow(this);
    handOverAttributes(*this);
}

Window::~Window() {
    // Unregistered first, so withNumber no longer finds a window being destroyed.
    unregisterWindow(this);
    if (content_) {
        content_->hide();
        // Unparented before the host goes, because a Qt parent deletes its children and the caller
        // owns the view.
        content_->setParent(nullptr);
    }
    input_.reset();
    host_.reset();
    // A window may outlive the backend it was made on (a test's desktop already gone).
    if (installed().windowServer) {
        cg::destroyWindow(number_);
    }
}

Window* Window::withNumber(cg::WindowNumber number) {
    // A linear search over the registered windows; the first with the number wins.
    for (auto* window : windows()) {
        if (window->windowNumber() == number) {
            return window;
        }
    }
    return nullptr;
}

void Window::setContentView(QWidget* view) {
    dispatch::assertMain();
    if (content_ == view) {
        return;
    }
    if (content_) {
        // The old view is dropped from input tracking before it leaves the host, then handed back
        // hidden and unparented.
        input_->forget(content_);
        content_->hide();
        content_->setParent(nullptr);
    }
    content_ = view;
    if (view) {
        // As a child of the host it is rendered with the host; layoutContent places it below the
        // title bar.
        view->setParent(host_.get());
        layoutContent();
        view->show();
    }
    // Marked even when the view is set to nullptr, so the emptied window is drawn again.
    setNeedsDisplay();
}

QWidget* Window::contentView() const {
    return content_.data();
}

void Window::makeFirstResponder(QWidget* view) {
    // A view in another top-level widget is ignored; nullptr passes and clears the focus.
    if (view && view->window() != host_.get()) {
        return;
    }
    moveFocus(view, Qt::OtherFocusReason);
    if (auto* field = qobject_cast<QLineEdit*>(view)) {
        field->selectAll();
    }
}

void Window::moveFocus(QWidget* view, Qt::FocusReason reason) {
    QPointer<QWidget> old = host_->focusWidget();
    // No change means no focus events are sent, real or relayed.
    if (old == view) {
        return;
    }
    if (view) {
        view->setFocus(reason);
    } else if (old) {
        old->clearFocus();
    }
    // Qt tells views of a focus change only in its own active window, which a window of this window server
    // need not be: an item view's cell editor ends its editing when it hears that it lost the focus.
    if (host_->isActiveWindow()) {
        return;
    }
    // Sent only when the focus really left the old view, so a refused setFocus reports no loss.
    if (old && old != host_->focusWidget()) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(old, &out);
    }
    // Likewise the view hears of the focus only when it actually holds it.
    if (view && host_->focusWidget() == view) {
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(view, &in);
    }
}

QWidget* Window::firstResponder() const {
    if (auto* focus = host_->focusWidget()) {
        return focus;
    }
    // With no focused widget, key events are meant for the content view, which may be null.
    return content_.data();
}

Rect Window::frame() const {
    return toCocoa(serverFrame_);
}

Rect Window::contentRect() const {
    Rect cocoa = frame();
    cocoa.size.height -= frameTop(styleMask_);
    return cocoa;
}

void Window::setFrame(const Rect& cocoaFrame, bool display, bool animate) {
    dispatch::assertMain();
    if (animate) {
        // With animate, the frame is left to the animation group, which moves it over
        // windowResizeTime and returns before applying it here.
        runAnimationGroup([&](AnimationContext& context) {
            context.duration = windowResizeTime;
            context.animateFrame(*this, cocoaFrame);
        });
        return;
    }
    applyServerFrame(toServer(cocoaFrame), display);
}

void Window::setServerFrame(const Rect& serverFrame) {
    dispatch::assertMain();
    applyServerFrame(serverFrame, true);
}

void Window::setFrameTopLeftPoint(Point cocoaTopLeft) {
    Rect cocoa = frame();
    // The size is kept and the top-left corner set: the origin's y is the top minus the height, so
    // top 800 and height 228 give y 572.
    cocoa.origin = {cocoaTopLeft.x, cocoaTopLeft.y - cocoa.height()};
    setFrame(cocoa);
}

void Window::setContentSize(Size size) {
    Rect cocoa = frame();
    const double height = size.height + frameTop(styleMask_);
    // The top edge stays where it is.
    cocoa.origin.y += cocoa.height() - height;
    // Example: frame y 500, height 228, new titled content height 300 gives height 328 and y 400,
    // so the top stays at 728.
    cocoa.size = {size.width, height};
    setFrame(cocoa);
}

void Window::center() {
    const auto screens = workspace::screens();
    // With no screens the frame is left as it is.
    if (screens.empty()) {
        return;
    }
    const Rect visible = screens.front().visibleFrame;
    Rect cocoa = frame();
    cocoa.origin.x = std::round(visible.midX() - cocoa.width() / 2);
    // A little above the middle, as the framework centres windows.
    cocoa.origin.y = std::round(visible.minY() + (visible.height() - cocoa.height()) * 2 / 3);
    setFrame(cocoa);
}

void Window::syncFrameFromServer() {
    if (auto server = cg::windowFrame(number_)) {
        serverFrame_ = *server;
        // Only moved, not resized: no layout or redraw follows. Nothing changes when the server
        // reports no frame.
        host_->move(int(std::lround(server->x())), int(std::lround(server->y())));
    }
}

void Window::applyServerFrame(const Rect& serverFrame, bool display) {
    // Compared before serverFrame_ is overwritten; a pure move neither lays out nor marks the
    // window.
    const bool resized = serverFrame.size != serverFrame_.size;
    serverFrame_ = serverFrame;
    cg::setWindowFrame(number_, serverFrame);
    host_->setGeometry(wholePoints(serverFrame));
    if (resized) {
        layoutContent();
        setNeedsDisplay();
    }
    if (display) {
        displayIfNeeded();
    }
}

void Window::layoutContent() {
    if (!content_) {
        return;
    }
    const int top = int(frameTop(styleMask_));
    // The title bar height is truncated to whole points, and the content height never drops below
    // 0 for a frame shorter than the title bar.
    content_->setGeometry(0, top, host_->width(), std::max(0, host_->height() - top));
}

void Window::orderFront() {
    orderFrontRegardless();
}

void Window::orderFrontRegardless() {
    dispatch::assertMain();
    visible_ = true;
    cg::orderFrontRegardless(number_);
    // Ordering in renders any pending change, so the server gets a current image when the window
    // shows.
    displayIfNeeded();
}

void Window::orderOut() {
    dispatch::assertMain();
    if (isKeyWindow()) {
        // A window ordered out stops being key, and its WindowInput state is reset.
        setKeyWindow(nullptr);
    }
    input_->reset();
    visible_ = false;
    cg::orderOut(number_);
}

void Window::orderWindow(cg::WindowOrder order, cg::WindowNumber relativeTo) {
    dispatch::assertMain();
    visible_ = true;
    cg::orderWindow(number_, order, relativeTo);
    displayIfNeeded();
}

void Window::makeKeyWindow() {
    // canBecomeKey is virtual: an untitled window, or a panel by default, is never made key here.
    if (canBecomeKey()) {
        setKeyWindow(this);
    }
}

void Window::makeKeyAndOrderFront() {
    orderFrontRegardless();
    makeKeyWindow();
}

bool Window::isKeyWindow() const {
    return keyWindow() == this;
}

void Window::setLevel(cg::WindowLevel level) {
    level_ = level;
    cg::setWindowLevel(number_, level);
}

void Window::setAlphaValue(double alpha) {
    // Clamped before it is kept and sent: 1.5 becomes 1, -0.2 becomes 0.
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    cg::setWindowAlpha(number_, alpha_);
}

void Window::setOpaque(bool opaque) {
    opaque_ = opaque;
    setNeedsDisplay();
}

void Window::setBackgroundColor(DynamicColor color) {
    background_ = color;
    setNeedsDisplay();
}

void Window::setHasShadow(bool shadow) {
    shadow_ = shadow;
    handOverAttributes(*this);
}

void Window::setIgnoresMouseEvents(bool ignores) {
    ignoresMouse_ = ignores;
    if (ignores) {
        // A click-through window drops its WindowInput state, since the server stops sending it
        // pointer events.
        input_->reset();
    }
    handOverAttributes(*this);
}

void Window::setTitle(std::string title) {
    title_ = std::move(title);
    setNeedsDisplay();
}

void Window::setTitleHidden(bool hidden) {
    titleHidden_ = hidden;
    setNeedsDisplay();
}

void Window::setTitlebarAppearsTransparent(bool transparent) {
    titlebarTransparent_ = transparent;
    setNeedsDisplay();
}

void Window::setAppearance(std::optional<Appearance> appearance) {
    // Two equal values, nullopt included, send no appearance change.
    if (appearance_ == appearance) {
        return;
    }
    appearance_ = appearance;
    appearanceDidChange();
}

Appearance Window::effectiveAppearance() const {
    // nullopt follows the system appearance.
    return appearance_.value_or(systemAppearance());
}

void Window::appearanceDidChange() {
    sendAppearanceChange(host_.get());
    if (onAppearanceChange) {
        onAppearanceChange();
    }
    setNeedsDisplay();
}

void Window::performClose() {
    close();
}

void Window::close() {
    dispatch::assertMain();
    if (onWillClose) {
        // Runs while the window is still visible and possibly key.
        onWillClose();
    }
    orderOut();
}

void Window::setNeedsDisplay() {
    dirty_ = true;
    // Only marks and schedules; the rendering happens in a later display pass or an explicit
    // displayIfNeeded.
    scheduleDisplay();
}

void Window::displayIfNeeded() {
    // Qt's pending layout and update requests first: they may mark the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(host_.get(), QEvent::UpdateRequest);
    if (dirty_) {
        display();
    }
}

void Window::display() {
    dispatch::assertMain();
    render();
    // Cleared after rendering, so a change made while rendering is lost until the window is marked
    // again.
    dirty_ = false;
    handOverImage(*this);
}

double Window::backingScaleFactor() const {
    return backingScale(serverFrame_);
}

namespace {

using PixelBuffer = std::shared_ptr<std::vector<std::uint8_t>>;

// An image over the buffer that keeps the buffer alive as long as any copy of the image lives.
QImage imageOver(const PixelBuffer& buffer, QSize size, double scale) {
    // A heap copy of the shared pointer goes with the image; the cleanup function deletes it when
    // the last image sharing this data goes, releasing the buffer.
    auto* keep = new PixelBuffer(buffer);
    QImage image(
        buffer->data(), size.width(), size.height(), qsizetype(size.width()) * 4,
        QImage::Format_ARGB32_Premultiplied, [](void* info) { delete static_cast<PixelBuffer*>(info); },
        keep);
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace

void Window::render() {
    const double scale = backingScaleFactor();
    // Example: a 300 by 228 host at scale 2 gives 600 by 456 device pixels, 1,094,400 bytes.
    const QSize pixels(int(std::lround(host_->width() * scale)), int(std::lround(host_->height() * scale)));
    // A zero-sized window releases both buffers and keeps an empty image with the scale, so
    // handedImage hands an empty vector.
    if (pixels.isEmpty()) {
        pixels_.reset();
        spare_.reset();
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(scale);
        return;
    }
    const std::size_t bytes = std::size_t(pixels.width()) * std::size_t(pixels.height()) * 4;
    PixelBuffer buffer = std::move(spare_);
    // The buffers rotate: the one before the last is tried for drawing, and the last drawn becomes
    // the spare.
    spare_ = std::move(pixels_);
    // Drawn into only when this is the last holder: the window server and callers' copies keep theirs.
    if (!buffer || buffer.use_count() != 1 || buffer->size() != bytes) {
        buffer = std::make_shared<std::vector<std::uint8_t>>(bytes);
    }
    pixels_ = std::move(buffer);
    image_ = imageOver(pixels_, pixels, scale);
    // Cleared first, because a reused buffer still holds an earlier frame's pixels.
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    // The title bar is painted after the widgets, so it lies on top of content that runs under it.
    host_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    host_->drawTitleBar(painter);
}

cg::WindowImage Window::handedImage() const {
    cg::WindowImage handed;
    handed.width = std::uint32_t(image_.width());
    handed.height = std::uint32_t(image_.height());
    handed.scale = image_.devicePixelRatio();
    // The const pointer shares ownership of the same vector rather than copying the pixels.
    handed.pixels = pixels_ ? std::shared_ptr<const std::vector<std::uint8_t>>(pixels_)
                            : std::make_shared<const std::vector<std::uint8_t>>();
    return handed;
}

void Window::handleEvent(const cg::Event& event) {
    input_->handle(event);
}

void Window::pointerLeft() {
    input_->leave();
}

Panel::Panel(const Rect& contentRect, std::uint32_t styleMask, cg::WindowLevel level)
    : Window(contentRect, styleMask, level) {
    setOpaque(false);
    // Clear and shadowless unless changed later; non-opaque so the clear background shows what
    // lies underneath.
    setBackgroundColor(systemColor(SystemColor::clear));
    setHasShadow(false);
}

} // namespace platform::appkit
