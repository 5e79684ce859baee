// The accessibility interface of the simulated desktop.
#include "platform/dispatch/Dispatch.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopState.h"

#include <chrono>

namespace platform::sim {

using ax::ElementKind;
using ax::ElementRef;

namespace {

// A button element's token carries the window number shifted left by two and the button in the low
// two bits, so these values must stay within 1..3. For example, token 31 decodes to window 7 (31
// >> 2) and button 3 (31 & 3), the zoom button.
enum Button : int { closeButton = 1, fullScreenButton = 2, zoomButton = 3 };

ax::Result ok(cf::Value v) {
    return {ax::success, std::move(v)};
}
ax::Result fail(ax::Error e) {
    return {e, {}};
}

// Resolves the window named by a window or button element. A live window whose pid differs from
// the element's pid reads as null, so callers answer invalidElement rather than acting on another
// process's window.
SimWindow* windowOf(DesktopState& s, const ElementRef& e) {
    const auto number = static_cast<cg::WindowNumber>(e.kind == ElementKind::button ? e.token >> 2 : e.token);
    SimWindow* w = s.window(number);
    return w && w->pid == e.pid ? w : nullptr;
}

// Any other number, including 0, counts as absent, so readButton and press treat such a button
// element as invalid.
bool hasButton(const SimWindow& w, int button) {
    switch (button) {
    case closeButton:
        return w.closeButton;
    case fullScreenButton:
        return w.fullScreenButton;
    case zoomButton:
        return w.zoomButton;
    default:
        return false;
    }
}

// The system-wide element answers only its role and the focused application. The focused
// application needs a frontmost pid that still resolves through s.app; otherwise the answer is
// noValue.
ax::Result readSystemWide(DesktopState& s, std::string_view name) {
    if (name == "AXRole") {
        return ok("AXSystemWide");
    }
    if (name == "AXFocusedApplication") {
        if (s.frontmost && s.app(*s.frontmost)) {
            return ok(s.appElement(*s.frontmost));
        }
        return fail(ax::noValue);
    }
    return fail(ax::attributeUnsupported);
}

// A terminated application is still found by s.app, but it reads as invalidElement for every
// attribute.
ax::Result readApplication(DesktopState& s, const ElementRef& e, std::string_view name) {
    SimApp* a = s.app(e.pid);
    if (!a || a->terminated) {
        return fail(ax::invalidElement);
    }
    if (name == "AXRole") {
        return ok("AXApplication");
    }
    if (name == "AXTitle") {
        return ok(a->spec.name);
    }
    // Windows are listed in the order of s.order, filtered to this pid and to the Spaces shown
    // now, so a window on another Space is missing here but still readable through its own
    // element.
    if (name == "AXWindows") {
        cf::Array list;
        for (cg::WindowNumber n : s.order) {
            const SimWindow& w = s.windows.at(n);
            // Like the real interface, an application lists only the windows of the Spaces shown now.
            if (w.pid == e.pid && s.onCurrentSpace(w)) {
                list.emplace_back(s.windowElement(w));
            }
        }
        return ok(std::move(list));
    }
    // Both attributes answer the same window: whatever s.focusedWindow reports for the pid.
    if (name == "AXFocusedWindow" || name == "AXMainWindow") {
        if (auto n = s.focusedWindow(e.pid)) {
            return ok(s.windowElement(s.windows.at(*n)));
        }
        return fail(ax::noValue);
    }
    if (name == "AXFrontmost") {
        return ok(s.frontmost == e.pid);
    }
    if (name == "AXHidden") {
        return ok(a->hidden);
    }
    // When the spec leaves the flag unset, the attribute is unsupported rather than false,
    // matching the AppSpec rule.
    if (name == "AXEnhancedUserInterface") {
        return a->spec.enhancedUserInterface ? ok(*a->spec.enhancedUserInterface)
                                             : fail(ax::attributeUnsupported);
    }
    return fail(ax::attributeUnsupported);
}

ax::Result readWindow(DesktopState& s, const ElementRef& e, std::string_view name) {
    SimWindow* w = windowOf(s, e);
    if (!w) {
        return fail(ax::invalidElement);
    }
    // A window lacking the button answers noValue. This is a plain "none", unlike a stale button
    // element, which readButton answers with invalidElement.
    auto button = [&](int which) {
        return hasButton(*w, which) ? ok(s.buttonElement(*w, which)) : fail(ax::noValue);
    };
    if (name == "AXRole") {
        return ok("AXWindow");
    }
    if (name == "AXSubrole") {
        return ok(w->subrole);
    }
    if (name == "AXTitle") {
        return ok(w->title);
    }
    // Position and size come from axFrame, the application's view. While a write is still landing,
    // axFrame can be ahead of what the window server shows.
    if (name == "AXPosition") {
        return ok(w->axFrame.origin);
    }
    if (name == "AXSize") {
        return ok(w->axFrame.size);
    }
    if (name == "AXMinimized") {
        return ok(w->minimized);
    }
    if (name == "AXFullScreen") {
        return ok(w->fullScreen);
    }
    // AXMain depends only on the application's focused window. AXFocused below also needs the
    // application to be frontmost.
    if (name == "AXMain") {
        return ok(s.focusedWindow(w->pid) == w->number);
    }
    if (name == "AXFocused") {
        return ok(s.focusedWindow(w->pid) == w->number && s.frontmost == w->pid);
    }
    if (name == "AXCloseButton") {
        return button(closeButton);
    }
    if (name == "AXFullScreenButton") {
        return button(fullScreenButton);
    }
    if (name == "AXZoomButton") {
        return button(zoomButton);
    }
    if (name == "AXDocument") {
        return w->document ? ok(*w->document) : fail(ax::noValue);
    }
    if (name == "AXParent") {
        return ok(s.appElement(w->pid));
    }
    return fail(ax::attributeUnsupported);
}

ax::Result readButton(DesktopState& s, const ElementRef& e, std::string_view name) {
    SimWindow* w = windowOf(s, e);
    // The button number comes from the low two bits of the token; windowOf takes the window number
    // from the rest.
    const int which = static_cast<int>(e.token & 3);
    if (!w || !hasButton(*w, which)) {
        return fail(ax::invalidElement);
    }
    if (name == "AXRole") {
        return ok("AXButton");
    }
    // Any button number that is neither close nor zoom falls through to the full-screen subrole;
    // hasButton has already limited it to 1..3.
    if (name == "AXSubrole") {
        return ok(which == closeButton  ? "AXCloseButton"
                  : which == zoomButton ? "AXZoomButton"
                                        : "AXFullScreenButton");
    }
    // Only the zoom button can be disabled; close and full screen always report enabled.
    if (name == "AXEnabled") {
        return ok(which == zoomButton ? w->zoomEnabled : true);
    }
    if (name == "AXParent") {
        return ok(s.windowElement(*w));
    }
    return fail(ax::attributeUnsupported);
}

// Overrides are consulted before the element is checked. An overridden attribute therefore answers
// its set result even after the element is gone.
ax::Result readAttribute(DesktopState& s, const ElementRef& e, std::string_view name) {
    auto overrides = s.attributeOverrides.find(DesktopState::key(e));
    if (overrides != s.attributeOverrides.end()) {
        auto it = overrides->second.find(name);
        if (it != overrides->second.end()) {
            return it->second;
        }
    }
    switch (e.kind) {
    case ElementKind::systemWide:
        return readSystemWide(s, name);
    case ElementKind::application:
        return readApplication(s, e, name);
    case ElementKind::window:
        return readWindow(s, e, name);
    case ElementKind::button:
        return readButton(s, e, name);
    // Elements of kind `other` answer invalidElement for every attribute.
    case ElementKind::other:
        break;
    }
    return fail(ax::invalidElement);
}

ax::Error writeApplication(DesktopState& s, const ElementRef& e, std::string_view name,
                           const cf::Value& value) {
    SimApp* a = s.app(e.pid);
    if (!a || a->terminated) {
        return ax::invalidElement;
    }
    // AXFrontmost, AXHidden and AXEnhancedUserInterface need a boolean value; any other value
    // answers illegalArgument. Unknown attributes answer attributeUnsupported whatever the value.
    auto flag = value.asBool();
    if (name == "AXFrontmost" || name == "AXHidden" || name == "AXEnhancedUserInterface") {
        if (!flag) {
            return ax::illegalArgument;
        }
    }
    // Writing false to AXFrontmost succeeds but changes nothing. Only true activates the
    // application.
    if (name == "AXFrontmost") {
        if (*flag) {
            s.activate(e.pid);
        }
        return ax::success;
    }
    if (name == "AXHidden") {
        s.setHidden(e.pid, *flag);
        return ax::success;
    }
    if (name == "AXEnhancedUserInterface") {
        // A write cannot create the attribute: an application whose spec has no flag keeps
        // answering attributeUnsupported.
        if (!a->spec.enhancedUserInterface) {
            return ax::attributeUnsupported;
        }
        a->spec.enhancedUserInterface = *flag;
        return ax::success;
    }
    return ax::attributeUnsupported;
}

ax::Error writeWindow(DesktopState& s, const ElementRef& e, std::string_view name, const cf::Value& value) {
    SimWindow* w = windowOf(s, e);
    if (!w) {
        return ax::invalidElement;
    }
    if (name == "AXPosition") {
        auto p = value.asPoint();
        // The value is checked before the full-screen test. A non-finite point on a full-screen
        // window therefore answers illegalArgument, not failure.
        if (!p || !isFinite(Rect{*p, {}})) {
            return ax::illegalArgument;
        }
        if (w->fullScreen) {
            return ax::failure;
        }
        // Only the origin changes; the size comes from axFrame. A resize written just before, and
        // not yet shown, is kept.
        s.writeFrame(*w, Rect{*p, w->axFrame.size});
        return ax::success;
    }
    if (name == "AXSize") {
        auto size = value.asSize();
        if (!size || !isFinite(Rect{{}, *size})) {
            return ax::illegalArgument;
        }
        if (!w->resizable || w->fullScreen) {
            return ax::failure;
        }
        // The requested size passes through s.constrained before it is written, and the origin is
        // kept from axFrame.
        s.writeFrame(*w, Rect{w->axFrame.origin, s.constrained(*w, *size)});
        return ax::success;
    }
    auto flag = value.asBool();
    if (name == "AXMinimized" || name == "AXMain" || name == "AXFocused" || name == "AXFullScreen") {
        if (!flag) {
            return ax::illegalArgument;
        }
    }
    if (name == "AXMinimized") {
        s.setMinimized(*w, *flag);
        return ax::success;
    }
    // Setting either attribute to false is accepted and does nothing. True raises the window with
    // s.raise(number, true), whereas AXRaise uses the one-argument form.
    if (name == "AXMain" || name == "AXFocused") {
        if (*flag) {
            s.raise(w->number, true);
        }
        return ax::success;
    }
    if (name == "AXFullScreen") {
        // Without a full-screen button the window can neither enter nor leave full screen through
        // this attribute.
        if (!w->fullScreenButton) {
            return ax::failure;
        }
        s.setFullScreen(*w, *flag);
        return ax::success;
    }
    return ax::attributeUnsupported;
}

// Button presses act on the window that owns the button. Close destroys the window, and full
// screen toggles it. Zoom fills the visible frame of the display found under the window-server
// frame; when no display is found, zoom still succeeds but changes nothing.
ax::Error press(DesktopState& s, const ElementRef& e) {
    SimWindow* w = windowOf(s, e);
    const int which = static_cast<int>(e.token & 3);
    if (!w || !hasButton(*w, which)) {
        return ax::invalidElement;
    }
    switch (which) {
    case closeButton:
        s.destroy(w->number);
        return ax::success;
    case fullScreenButton:
        s.setFullScreen(*w, !w->fullScreen);
        return ax::success;
    case zoomButton:
        if (!w->zoomEnabled || w->fullScreen) {
            return ax::failure;
        }
        if (SimDisplay* d = s.displayFor(w->frame)) {
            s.setFrameNow(*w, d->visible);
        }
        return ax::success;
    default:
        return ax::actionUnsupported;
    }
}

} // namespace

// Notifications are only delivered to a live observer that is on the main run loop.
class Desktop::SimObserver : public ax::Observer {
public:
    // The desktop is held weakly, so a live observer never keeps the desktop alive. Once the
    // desktop is gone, every call answers invalidObserver or does nothing.
    SimObserver(std::weak_ptr<Desktop> desk, std::uint64_t id, Pid pid, ax::ObserverCallback callback)
        : desk_(std::move(desk)), id_(id), pid_(pid), callback_(std::move(callback)) {}

    // Dropping the observer deletes its record, which also ends the delivery of its notifications.
    ~SimObserver() override {
        if (auto desk = desk_.lock()) {
            desk->withState([&](DesktopState& s) { s.observers.erase(id_); });
        }
    }

    Pid pid() const override { return pid_; }

    // The gate runs first and outside the lock, because a hung or slow application makes it sleep.
    // The element must then belong to the observed pid and have a readable role. Registering the
    // same element and name twice answers notificationAlreadyRegistered.
    ax::Error addNotification(const ElementRef& element, std::string_view notification) override {
        auto desk = desk_.lock();
        if (!desk) {
            return ax::invalidObserver;
        }
        if (ax::Error gate = desk->answerGate(element)) {
            return gate;
        }
        ax::Error result = ax::success;
        desk->withState([&](DesktopState& s) {
            if (element.pid != pid_ || readAttribute(s, element, "AXRole").error == ax::invalidElement) {
                result = ax::invalidElement;
                return;
            }
            auto& record = s.observers[id_];
            if (!record.registrations.emplace(DesktopState::key(element), std::string(notification)).second) {
                result = ax::notificationAlreadyRegistered;
            }
        });
        return result;
    }

    // Unlike adding, removing neither waits on the application's gate nor checks that the element
    // is alive. Only the pair's registration matters.
    ax::Error removeNotification(const ElementRef& element, std::string_view notification) override {
        auto desk = desk_.lock();
        if (!desk) {
            return ax::invalidObserver;
        }
        ax::Error result = ax::success;
        desk->withState([&](DesktopState& s) {
            if (!s.observers[id_].registrations.erase(
                    {DesktopState::key(element), std::string(notification)})) {
                result = ax::notificationNotRegistered;
            }
        });
        return result;
    }

    // The scheduled flag gates delivery: deliverObserverNotification drops notifications for an
    // observer that is not on the main run loop.
    void addToMainRunLoop() override { setScheduled(true); }
    void removeFromMainRunLoop() override { setScheduled(false); }

    void call(const ElementRef& element, const std::string& name) const { callback_(element, name); }

private:
    void setScheduled(bool on) {
        if (auto desk = desk_.lock()) {
            desk->withState([&](DesktopState& s) { s.observers[id_].scheduled = on; });
        }
    }

    std::weak_ptr<Desktop> desk_;
    std::uint64_t id_;
    Pid pid_;
    ax::ObserverCallback callback_;
};

// Works out the wait and the error under the lock, then sleeps without it, so other calls go on
// meanwhile. This process's own elements pass even when untrusted, while the system-wide element
// needs trust. For example, with a 6 s timeout, slow 2 s waits 2 s and succeeds; slow 8 s, or
// hung, waits 6 s and answers cannotComplete.
ax::Error Desktop::answerGate(const ElementRef& element) {
    Nanos wait{0};
    ax::Error error = ax::success;
    {
        std::lock_guard held(lock_);
        DesktopState& s = *state_;
        if (element.pid == s.options.ownPid && element.kind != ElementKind::systemWide) {
            return ax::success;
        }
        if (!s.trusted) {
            return ax::apiDisabled;
        }
        if (element.kind == ElementKind::systemWide) {
            return ax::success;
        }
        SimApp* a = s.app(element.pid);
        if (!a || a->terminated) {
            return ax::cannotComplete;
        }
        const auto timeout =
            std::chrono::duration_cast<Nanos>(std::chrono::duration<double>(s.messagingTimeout(element)));
        if (a->hung || a->slow > timeout) {
            wait = timeout;
            error = ax::cannotComplete;
        } else {
            wait = a->slow;
        }
    }
    if (wait > Nanos{0}) {
        dispatch::sleep(wait);
    }
    return error;
}

// Application and system-wide elements carry token 0. The system-wide element also carries pid 0.
ElementRef Desktop::axApplication(Pid pid) {
    return {ElementKind::application, pid, 0};
}
ElementRef Desktop::axSystemWide() {
    return {ElementKind::systemWide, 0, 0};
}

// Gate errors come back as a Result with an empty value, just as the read errors do.
ax::Result Desktop::axCopyAttribute(const ElementRef& element, std::string_view attribute) {
    if (ax::Error gate = answerGate(element)) {
        return fail(gate);
    }
    ax::Result result;
    withState([&](DesktopState& s) { result = readAttribute(s, element, attribute); });
    return result;
}

ax::Error Desktop::axSetAttribute(const ElementRef& element, std::string_view attribute,
                                  const cf::Value& value) {
    if (ax::Error gate = answerGate(element)) {
        return gate;
    }
    // Writes to the system-wide element keep this initial answer, attributeUnsupported.
    ax::Error result = ax::attributeUnsupported;
    withState([&](DesktopState& s) {
        switch (element.kind) {
        case ElementKind::application:
            result = writeApplication(s, element, attribute, value);
            break;
        case ElementKind::window:
            result = writeWindow(s, element, attribute, value);
            break;
        case ElementKind::button:
            // Button elements accept no writes. A stale button answers invalidElement, and a live
            // one answers attributeUnsupported.
            result = readButton(s, element, "AXRole").error == ax::invalidElement ? ax::invalidElement
                                                                                  : ax::attributeUnsupported;
            break;
        case ElementKind::systemWide:
            break;
        case ElementKind::other:
            result = ax::invalidElement;
            break;
        }
    });
    return result;
}

// Only AXRaise on a window and AXPress on a button do anything; every other pairing answers
// actionUnsupported. A dead window answers invalidElement, whatever the action.
ax::Error Desktop::axPerformAction(const ElementRef& element, std::string_view action) {
    if (ax::Error gate = answerGate(element)) {
        return gate;
    }
    ax::Error result = ax::actionUnsupported;
    withState([&](DesktopState& s) {
        if (element.kind == ElementKind::window) {
            SimWindow* w = windowOf(s, element);
            if (!w) {
                result = ax::invalidElement;
            } else if (action == "AXRaise") {
                s.raise(w->number);
                result = ax::success;
            }
        } else if (element.kind == ElementKind::button && action == "AXPress") {
            result = press(s, element);
        }
    });
    return result;
}

// Skips the gate, so a hung application still answers at once. An override set by
// overrideWindowNumber replaces the real answer, error included.
std::pair<ax::Error, std::uint32_t> Desktop::axWindowNumber(const ElementRef& element) {
    std::lock_guard held(lock_);
    DesktopState& s = *state_;
    if (!s.trusted && element.pid != s.options.ownPid) {
        return {ax::apiDisabled, 0};
    }
    if (element.kind != ElementKind::window) {
        return {ax::illegalArgument, 0};
    }
    SimWindow* w = windowOf(s, element);
    if (!w) {
        return {ax::invalidElement, 0};
    }
    return w->numberOverride.value_or(std::pair<ax::Error, std::uint32_t>{ax::success, w->number});
}

// The pid is read off the element without looking the application up, so a quit application's
// element still answers success.
std::pair<ax::Error, Pid> Desktop::axPid(const ElementRef& element) {
    if (element.kind == ElementKind::systemWide || element.kind == ElementKind::other) {
        return {ax::illegalArgument, 0};
    }
    return {ax::success, element.pid};
}

// `seconds >= 0` is false for NaN, so NaN is rejected too. Zero erases the element's entry instead
// of storing it, leaving s.messagingTimeout to answer without one.
ax::Error Desktop::axSetMessagingTimeout(const ElementRef& element, float seconds) {
    if (!(seconds >= 0)) {
        return ax::illegalArgument;
    }
    withState([&](DesktopState& s) {
        if (seconds == 0) {
            s.timeouts.erase(DesktopState::key(element));
        } else {
            s.timeouts[DesktopState::key(element)] = seconds;
        }
    });
    return ax::success;
}

// Prompts are counted only when trust is missing and the caller asked for a prompt; trustPrompts()
// reports the count.
bool Desktop::axIsProcessTrusted(bool prompt) {
    std::lock_guard held(lock_);
    if (!state_->trusted && prompt) {
        ++state_->trustPrompts;
    }
    return state_->trusted;
}

ax::ObserverResult Desktop::axCreateObserver(Pid pid, ax::ObserverCallback callback) {
    std::unique_lock held(lock_);
    DesktopState& s = *state_;
    if (!s.trusted) {
        return {ax::apiDisabled, nullptr};
    }
    SimApp* a = s.app(pid);
    if (!a || a->terminated || !callback) {
        return {ax::illegalArgument, nullptr};
    }
    // The id comes from the shared nextToken counter. The record starts unscheduled, with no
    // registrations, and holds the observer weakly.
    const std::uint64_t id = s.nextToken++;
    auto observer = std::make_shared<SimObserver>(weak_from_this(), id, pid, std::move(callback));
    s.observers[id] = ObserverRecord{pid, observer, {}, false};
    return {ax::success, observer};
}

// The record is found under the lock, but the callback runs after the lock is released. std::mutex
// is not recursive, so a callback that calls back into the desktop would otherwise block on lock_.
// An observer already destroyed, or never scheduled, receives nothing.
void Desktop::deliverObserverNotification(std::uint64_t observer, const ElementRef& element,
                                          const std::string& name) {
    std::shared_ptr<void> target;
    {
        std::lock_guard held(lock_);
        auto it = state_->observers.find(observer);
        if (it == state_->observers.end() || !it->second.scheduled) {
            return;
        }
        target = it->second.observer.lock();
    }
    if (target) {
        static_cast<const SimObserver*>(target.get())->call(element, name);
    }
}

} // namespace platform::sim
