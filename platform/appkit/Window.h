#pragma once

#include "platform/appkit/Appearance.h"
#include "platform/base/Geometry.h"
#include "platform/cf/Value.h"
#include "platform/cg/OwnWindows.h"
#include "platform/cg/WindowContents.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace platform::cg {
struct Event;
}

// A window of this application that lives in the window server: an own window (platform/cg/OwnWindows.h)
// with its number, level, order, alpha and frame, whose content is a Qt widget. The content is rendered
// offscreen whenever it changed (on the next turn of the main loop) and the image is handed to the window
// server; input that the window server routes to the window reaches the widgets as Qt events.
//
//   auto panel = std::make_unique<appkit::Panel>(Rect{0, 0, 300, 200});
//   panel->setContentView(view);               // not owned: detached again when the panel goes
//   panel->setIgnoresMouseEvents(true);
//   panel->setFrame(appkit::toCocoa(target));  // frames are in the framework's bottom-left coordinates
//   panel->orderFrontRegardless();
//
// Main thread only. A window is ordered out when made and destroyed with the object.
namespace platform::appkit {

using corvane::Point;
using corvane::Rect;
using corvane::Size;

// Style bits (the framework's raw values).
namespace StyleMask {
inline constexpr std::uint32_t borderless = 0;
inline constexpr std::uint32_t titled = 1 << 0;
inline constexpr std::uint32_t closable = 1 << 1;
inline constexpr std::uint32_t miniaturizable = 1 << 2;
inline constexpr std::uint32_t resizable = 1 << 3;
inline constexpr std::uint32_t nonactivatingPanel = 1 << 7;
// The content fills the whole frame, the title bar drawn over it.
inline constexpr std::uint32_t fullSizeContentView = 1 << 15;
} // namespace StyleMask

// Collection-behaviour bits: kept and readable (Spaces and window cycling are the window server's affair).
namespace CollectionBehavior {
inline constexpr std::uint32_t canJoinAllSpaces = 1 << 0;
inline constexpr std::uint32_t moveToActiveSpace = 1 << 1;
inline constexpr std::uint32_t managed = 1 << 2;
inline constexpr std::uint32_t transient = 1 << 3;
inline constexpr std::uint32_t stationary = 1 << 4;
inline constexpr std::uint32_t participatesInCycle = 1 << 5;
inline constexpr std::uint32_t ignoresCycle = 1 << 6;
inline constexpr std::uint32_t fullScreenPrimary = 1 << 7;
inline constexpr std::uint32_t fullScreenAuxiliary = 1 << 8;
} // namespace CollectionBehavior

// Height of the title bar of a titled window, and the close button's square in it.
inline constexpr double titleBarHeight = 28.0;

class WindowHost;
class WindowInput;

class Window {
public:
    // `contentRect` in the framework's coordinates; a titled window's frame adds the title bar above it.
    explicit Window(const Rect& contentRect, std::uint32_t styleMask = StyleMask::titled |
                                                                       StyleMask::closable |
                                                                       StyleMask::miniaturizable);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    cg::WindowNumber windowNumber() const { return number_; }
    std::uint32_t styleMask() const { return styleMask_; }
    bool isTitled() const { return styleMask_ & StyleMask::titled; }
    virtual bool canBecomeKey() const { return isTitled(); }
    virtual bool canBecomeMain() const { return isTitled(); }
    // The window that is found by its number (nullptr for none, or another application's window).
    static Window* withNumber(cg::WindowNumber number);

    // Content. The window does not own the view; it hands it back (unparented) when replaced or destroyed.
    void setContentView(QWidget* view);
    QWidget* contentView() const;
    // The view that gets key events first; the content view when none was chosen. A text field made first
    // responder has its text selected, so typing replaces it; nullptr ends any editing in the window.
    void makeFirstResponder(QWidget* view);
    QWidget* firstResponder() const;

    // Frames: `frame` in the framework's coordinates, `serverFrame` in the window server's.
    Rect frame() const;
    Rect serverFrame() const { return serverFrame_; }
    Rect contentRect() const;
    // `display` renders at once; `animate` moves there over the resize time on the platform clock.
    void setFrame(const Rect& cocoaFrame, bool display = true, bool animate = false);
    void setServerFrame(const Rect& serverFrame);
    void setFrameTopLeftPoint(Point cocoaTopLeft);
    void setContentSize(Size size);
    // Centres the window a little above the middle of the main screen's visible frame.
    void center();
    // The frame is also moved by window-server calls that the window does not see (moveWindow); this reads
    // the window server's frame back into the window.
    void syncFrameFromServer();

    // Order.
    void orderFront();
    void orderFrontRegardless();
    void orderOut();
    void orderWindow(cg::WindowOrder order, cg::WindowNumber relativeTo);
    void makeKeyWindow();
    void makeKeyAndOrderFront();
    bool isVisible() const { return visible_; }
    bool isKeyWindow() const;

    // Look and behaviour.
    void setLevel(cg::WindowLevel level);
    cg::WindowLevel level() const { return level_; }
    void setAlphaValue(double alpha);
    double alphaValue() const { return alpha_; }
    void setOpaque(bool opaque);
    bool isOpaque() const { return opaque_; }
    // The colour behind the content (the window background by default; clear for a transparent panel).
    void setBackgroundColor(DynamicColor color);
    DynamicColor backgroundColor() const { return background_; }
    void setHasShadow(bool shadow);
    bool hasShadow() const { return shadow_; }
    // A click-through window: the window server passes the pointer to the windows underneath.
    void setIgnoresMouseEvents(bool ignores);
    bool ignoresMouseEvents() const { return ignoresMouse_; }
    void setCollectionBehavior(std::uint32_t behavior) { collection_ = behavior; }
    std::uint32_t collectionBehavior() const { return collection_; }
    void setHidesOnDeactivate(bool hides) { hidesOnDeactivate_ = hides; }
    bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
    void setTitle(std::string title);
    const std::string& title() const { return title_; }
    // A hidden title is kept (accessibility, the window list) but not drawn; a transparent title bar draws
    // neither its band nor its separator, only its buttons.
    void setTitleHidden(bool hidden);
    bool isTitleHidden() const { return titleHidden_; }
    void setTitlebarAppearsTransparent(bool transparent);
    bool titlebarAppearsTransparent() const { return titlebarTransparent_; }
    void setAppearance(std::optional<Appearance> appearance);
    std::optional<Appearance> appearance() const { return appearance_; }
    Appearance effectiveAppearance() const;

    // Closing only hides: onWillClose runs, then the window is ordered out.
    void performClose();
    void close();
    std::function<void()> onWillClose;

    // Drawing. Changes of the content (Qt's update requests) mark the window; the display pass of the
    // next main-loop turn renders it.
    void setNeedsDisplay();
    bool needsDisplay() const { return dirty_; }
    // Renders now when needed (after Qt's pending layout and update requests) and hands the image over.
    void displayIfNeeded();
    void display();
    // The last rendered image (device pixels, premultiplied ARGB, its device pixel ratio the backing scale).
    // A copy kept by a caller stays as it was when the window draws again.
    const QImage& image() const { return image_; }
    // The same pixels as the window server takes them, shared rather than copied.
    cg::WindowImage handedImage() const;
    double backingScaleFactor() const;
    // Called whenever the appearance the content draws in may have changed.
    void appearanceDidChange();
    // Runs after the content was told of a change of its appearance (its own or the system's).
    std::function<void()> onAppearanceChange;

    // What the window shows, for accessibility clients and the desk's control (a menu's items, an alert's
    // buttons with their frames): asked at every display and handed to the window server with the image.
    std::function<cf::Value()> describe;

    // Input routed by the window server to this window (see Application::deliverEvent).
    void handleEvent(const cg::Event& event);
    // The pointer left the window (or the window stopped getting pointer events).
    void pointerLeft();

    WindowHost* host() const { return host_.get(); }

protected:
    Window(const Rect& contentRect, std::uint32_t styleMask, cg::WindowLevel level);

private:
    friend class WindowInput;
    // Moves the keyboard focus to `view` (nullptr: to no view), telling the views that lose and get it.
    void moveFocus(QWidget* view, Qt::FocusReason reason);
    void applyServerFrame(const Rect& serverFrame, bool display);
    void layoutContent();
    void render();

    cg::WindowNumber number_ = 0;
    std::uint32_t styleMask_ = 0;
    std::unique_ptr<WindowHost> host_;
    QPointer<QWidget> content_;
    std::unique_ptr<WindowInput> input_;
    Rect serverFrame_;
    cg::WindowLevel level_ = cg::normalWindowLevel;
    double alpha_ = 1.0;
    bool opaque_ = true;
    DynamicColor background_;
    bool shadow_ = true;
    bool ignoresMouse_ = false;
    std::uint32_t collection_ = 0;
    bool hidesOnDeactivate_ = false;
    std::string title_;
    bool titleHidden_ = false;
    bool titlebarTransparent_ = false;
    std::optional<Appearance> appearance_;
    bool visible_ = false;
    bool dirty_ = true;
    // The buffer the last image was drawn into (handed to the window server as it is) and the one before it,
    // drawn into again once nobody holds it any more: a redraw neither copies nor allocates.
    std::shared_ptr<std::vector<std::uint8_t>> pixels_;
    std::shared_ptr<std::vector<std::uint8_t>> spare_;
    QImage image_;
    std::uint64_t frameAnimation_ = 0;
};

// A borderless, non-activating panel: never key (unless allowed), floating content such as the tab strip,
// previews and tips. Its background starts clear and it has no shadow until asked.
class Panel : public Window {
public:
    explicit Panel(const Rect& contentRect, std::uint32_t styleMask = StyleMask::nonactivatingPanel,
                   cg::WindowLevel level = cg::normalWindowLevel);
    bool canBecomeKey() const override { return becomesKey_; }
    bool canBecomeMain() const override { return false; }
    // Popovers and prompts hosted in a panel take keys.
    void setBecomesKey(bool becomesKey) { becomesKey_ = becomesKey; }

private:
    bool becomesKey_ = false;
};

} // namespace platform::appkit
