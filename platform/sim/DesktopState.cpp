/*
 * Implements the simulated desktop's lookups and changes over a pid-keyed app map, a number-keyed
 * window map, a front-to-back `order` vector and displays that hold their Spaces. Changes such as
 * raise, activate, setHidden, destroy and setFullScreen edit that state and then call notify or
 * postWorkspace. Those calls only append closures to `out.main`, and delayed work (frame write
 * latency, late window changes) goes to `out.effects` with a due time taken from now(). Every
 * queued closure reaches the desktop through the weak `self` pointer and does nothing once the
 * desktop is gone. placeInFront keeps `order` sorted by descending layer, so higher layers stay in
 * front.
 */
#include "platform/sim/DesktopState.h"

#include "platform/dispatch/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace platform::sim {

namespace {

// The midpoint of the rectangle; displayFor uses it to decide which display a frame belongs to.
Point center(const Rect& r) {
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

} // namespace

// Nanoseconds on the scheduler's uptime clock; delayed effects are queued at now() plus their
// delay.
std::uint64_t DesktopState::now() const {
    return platform::scheduler().uptimeNanos();
}

// Null only for an unknown pid: quit marks an application terminated but leaves it in the map, so
// it is still found.
SimApp* DesktopState::app(Pid pid) {
    auto it = apps.find(pid);
    return it == apps.end() ? nullptr : &it->second;
}

// Null for an unknown or destroyed number; the pointer stays valid until that entry leaves the
// map.
SimWindow* DesktopState::window(cg::WindowNumber number) {
    auto it = windows.find(number);
    return it == windows.end() ? nullptr : &it->second;
}

SimDisplay* DesktopState::display(cg::DisplayId id) {
    for (auto& d : displays) {
        if (d.id == id) {
            return &d;
        }
    }
    return nullptr;
}

// The first display whose Space list holds the Space, or null when none does.
SimDisplay* DesktopState::displayOfSpace(SpaceId space) {
    for (auto& d : displays) {
        if (std::find(d.spaces.begin(), d.spaces.end(), space) != d.spaces.end()) {
            return &d;
        }
    }
    return nullptr;
}

// Falls back to the first (main) display when no display holds the frame's center, so null only
// when there are no displays. E.g. a 100x100 frame at (-500, 0) has its center at (-450, 50),
// which is off every screen, so it goes to the main display.
SimDisplay* DesktopState::displayFor(const Rect& frame) {
    for (auto& d : displays) {
        if (rectContains(d.frame, center(frame))) {
            return &d;
        }
    }
    return displays.empty() ? nullptr : &displays.front();
}

// Shown only when ordered in, not minimized, its known application neither hidden nor terminated,
// and it either has no Space or its Space is current on some display (not necessarily its own).
bool DesktopState::onScreen(const SimWindow& w) const {
    if (w.minimized || !w.orderedIn) {
        return false;
    }
    auto a = apps.find(w.pid);
    if (a != apps.end() && (a->second.hidden || a->second.terminated)) {
        return false;
    }
    if (!w.space) {
        return true;
    }
    for (const auto& d : displays) {
        if (d.current == *w.space) {
            return true;
        }
    }
    return false;
}

// Unlike onScreen, this ignores minimizing, ordering and the application's hidden or terminated
// state.
bool DesktopState::onCurrentSpace(const SimWindow& w) const {
    if (!w.space) {
        return true;
    }
    for (const auto& d : displays) {
        if (d.current == *w.space) {
            return true;
        }
    }
    return false;
}

// The application's frontmost window that is neither minimized nor own and is on a current Space.
// Hidden or ordered-out windows still qualify, since only onCurrentSpace is asked.
std::optional<cg::WindowNumber> DesktopState::focusedWindow(Pid pid) const {
    for (cg::WindowNumber n : order) {
        const SimWindow& w = windows.at(n);
        if (w.pid != pid || w.minimized || w.own) {
            continue;
        }
        if (onCurrentSpace(w)) {
            return n;
        }
    }
    return std::nullopt;
}

// The frontmost shown window containing the point; windows below layer 0 are never hit.
std::optional<cg::WindowNumber> DesktopState::windowAt(Point p) const {
    for (cg::WindowNumber n : order) {
        const SimWindow& w = windows.at(n);
        // Click-through windows let the pointer reach what lies beneath.
        if (onScreen(w) && w.layer >= 0 && !w.ignoresMouse && rectContains(w.frame, p)) {
            return n;
        }
    }
    return std::nullopt;
}

// iconName falls back to the name when there is no bundle identifier, and `active` needs the
// application to be both frontmost and not terminated.
workspace::RunningApplication DesktopState::snapshot(const SimApp& a) const {
    workspace::RunningApplication r;
    r.pid = a.spec.pid;
    r.bundleID = a.spec.bundleID;
    r.localizedName = a.spec.name;
    r.bundlePath = a.spec.bundlePath;
    r.iconName = a.spec.bundleID.value_or(a.spec.name);
    r.activationPolicy = a.spec.policy;
    r.active = frontmost == a.spec.pid && !a.terminated;
    r.hidden = a.hidden;
    r.terminated = a.terminated;
    return r;
}

// Returns the cached dictionary when frame, layer, alpha, on-screen state and owner name all equal
// what it was built from. A window whose pid has no application gets an empty owner name.
cf::Value DesktopState::listEntry(const SimWindow& w, bool shown) const {
    auto a = apps.find(w.pid);
    static const std::string noName;
    const std::string& ownerName = a == apps.end() ? noName : a->second.spec.name;
    const auto& cached = w.listEntry;
    // An edited entry is built afresh: the editor may answer differently each time.
    if (!w.editor && cached && cached->frame == w.frame && cached->layer == w.layer &&
        cached->alpha == w.alpha && cached->onScreen == shown && cached->ownerName == ownerName) {
        return cached->entry;
    }
    cf::Dictionary d{{std::string(cg::windowNumberKey), w.number},
                     {std::string(cg::windowOwnerPIDKey), w.pid},
                     {std::string(cg::windowLayerKey), w.layer},
                     {std::string(cg::windowAlphaKey), w.alpha},
                     {std::string(cg::windowBoundsKey), cf::dictionaryFromRect(w.frame)},
                     {std::string(cg::windowOwnerNameKey), ownerName}};
    // The on-screen key is only added, never set to false: a hidden window's entry simply lacks
    // it.
    if (shown) {
        d.emplace(std::string(cg::windowIsOnscreenKey), true);
    }
    // Whatever the editor changes is returned uncached, so the editor runs on every read.
    if (w.editor) {
        w.editor(d);
        return d;
    }
    // The cache field is mutable, so this const method can fill it.
    w.listEntry = SimWindow::ListEntry{w.frame, w.layer, w.alpha, shown, ownerName, cf::Value(std::move(d))};
    return w.listEntry->entry;
}

WindowState DesktopState::state(const SimWindow& w) const {
    return {w.number, w.pid,       w.frame,      w.axFrame,   w.title, w.subrole, w.layer,
            w.alpha,  w.minimized, w.fullScreen, onScreen(w), w.space, w.document};
}

// Joins the kind's integer value, pid and token with colons, e.g. "<kind>:2000:100". Timeouts and
// observer registrations are keyed by these strings.
std::string DesktopState::key(const ax::ElementRef& e) {
    return std::to_string(static_cast<int>(e.kind)) + ':' + std::to_string(e.pid) + ':' +
           std::to_string(e.token);
}

// Looks for a timeout set on the element, then on its application, then system-wide, and uses the
// default when none of the three is set.
float DesktopState::messagingTimeout(const ax::ElementRef& e) const {
    for (const auto& k :
         {key(e), key({ax::ElementKind::application, e.pid, 0}), key({ax::ElementKind::systemWide, 0, 0})}) {
        auto it = timeouts.find(k);
        if (it != timeouts.end()) {
            return it->second;
        }
    }
    return ax::defaultMessagingTimeoutSeconds;
}

// For each observer of this pid registered for the name on the element or on the application
// element, one delivery is queued. An observer registered on both still gets a single delivery.
void DesktopState::notify(Pid pid, const ax::ElementRef& element, const std::string& name) {
    const std::string elementKey = key(element);
    const std::string appKey = key(appElement(pid));
    for (auto& [id, record] : observers) {
        if (record.pid != pid) {
            continue;
        }
        if (!record.registrations.count({elementKey, name}) && !record.registrations.count({appKey, name})) {
            continue;
        }
        // The closure holds the observer id and copies of the element and name, not the record,
        // which may change before delivery.
        out.main.emplace_back([self = self, id = id, element, name] {
            if (auto desk = self.lock()) {
                desk->deliverObserverNotification(id, element, name);
            }
        });
    }
}

// An observer hears only the notification it names; a distributed observer's name is empty, so it
// never matches here.
void DesktopState::postWorkspace(workspace::Notification name,
                                 const std::optional<workspace::RunningApplication>& a) {
    for (auto& [id, o] : workspaceObservers) {
        if (o.name == name) {
            out.main.emplace_back([self = self, id = id, info = workspace::NotificationInfo{name, a}] {
                if (auto desk = self.lock()) {
                    desk->deliverWorkspaceNotification(id, info);
                }
            });
        }
    }
}

// Erases the window, then inserts it before the first window of the same or a lower layer. E.g.
// with layers [3, 0, 0, -1], a layer-0 window lands at index 1, behind the layer-3 window.
void DesktopState::placeInFront(cg::WindowNumber number) {
    std::erase(order, number);
    const int layer = windows.at(number).layer;
    auto at = std::find_if(order.begin(), order.end(),
                           [&](cg::WindowNumber n) { return windows.at(n).layer <= layer; });
    order.insert(at, number);
}

void DesktopState::raise(cg::WindowNumber number, bool withinApp) {
    SimWindow& w = windows.at(number);
    // The focused window is read before and after the move, so notifications go out only when it
    // actually changed.
    const auto before = focusedWindow(w.pid);
    auto appFront = std::find_if(order.begin(), order.end(), [&](cg::WindowNumber n) {
        return windows.at(n).pid == w.pid && windows.at(n).layer == w.layer;
    });
    // Within the app, the window goes just before its application's frontmost window of the same
    // layer; other applications' windows stay in front.
    if (withinApp && appFront != order.end()) {
        const cg::WindowNumber anchor = *appFront;
        std::erase(order, number);
        order.insert(std::find(order.begin(), order.end(), anchor), number);
    } else {
        placeInFront(number);
    }
    const auto after = focusedWindow(w.pid);
    // Own windows send nothing, and neither does a change to no focused window. Both notifications
    // name the new focused window.
    if (!w.own && before != after && after) {
        const ax::ElementRef e = windowElement(windows.at(*after));
        notify(w.pid, e, "AXMainWindowChanged");
        notify(w.pid, e, "AXFocusedWindowChanged");
    }
}

void DesktopState::activate(Pid pid) {
    SimApp* a = app(pid);
    if (!a || a->terminated) {
        return;
    }
    if (a->hidden) {
        setHidden(pid, false);
    }
    // The application's windows come in front of the other applications' windows of their layer,
    // keeping their own order.
    std::vector<cg::WindowNumber> mine;
    for (cg::WindowNumber n : order) {
        if (windows.at(n).pid == pid) {
            mine.push_back(n);
        }
    }
    // Placing them back to front makes the first end up frontmost, so each layer keeps the
    // application's relative order.
    for (cg::WindowNumber n : std::ranges::reverse_view(mine)) {
        placeInFront(n);
    }
    // The remembered window is raised only while it exists and still belongs to this application.
    if (a->raiseOnActivate && window(*a->raiseOnActivate) && windows.at(*a->raiseOnActivate).pid == pid) {
        raise(*a->raiseOnActivate);
    }
    // The activation notification goes out only when the frontmost application changes;
    // reactivating just reorders windows.
    if (frontmost != pid) {
        frontmost = pid;
        postWorkspace(workspace::Notification::didActivateApplication, snapshot(*a));
    }
}

void DesktopState::setHidden(Pid pid, bool hidden) {
    SimApp* a = app(pid);
    // No change and no notification for an unknown, terminated or already-matching application.
    if (!a || a->terminated || a->hidden == hidden) {
        return;
    }
    a->hidden = hidden;
    postWorkspace(hidden ? workspace::Notification::didHideApplication
                         : workspace::Notification::didUnhideApplication,
                  snapshot(*a));
    // The hidden application's windows are no longer on screen, so the first shown layer-0 non-own
    // window belongs to another application, which is activated. If there is none, frontmost stays
    // empty.
    if (hidden && frontmost == pid) {
        // The application of the frontmost visible window takes over.
        frontmost.reset();
        for (cg::WindowNumber n : order) {
            const SimWindow& w = windows.at(n);
            if (onScreen(w) && w.layer == 0 && !windows.at(n).own) {
                activate(w.pid);
                break;
            }
        }
    }
}

// Steps are applied first, then the minimum, then the maximum, so the maximum wins a conflict and
// the minimum may undo stepping. E.g. width 105, step 10, minimum 120: flooring gives 100, then
// the minimum raises it to 120.
Size DesktopState::constrained(const SimWindow& w, Size size) const {
    if (w.sizeStep) {
        if (w.sizeStep->width > 0) {
            size.width = std::floor(size.width / w.sizeStep->width) * w.sizeStep->width;
        }
        if (w.sizeStep->height > 0) {
            size.height = std::floor(size.height / w.sizeStep->height) * w.sizeStep->height;
        }
    }
    if (w.minSize) {
        size.width = std::max(size.width, w.minSize->width);
        size.height = std::max(size.height, w.minSize->height);
    }
    if (w.maxSize) {
        size.width = std::min(size.width, w.maxSize->width);
        size.height = std::min(size.height, w.maxSize->height);
    }
    // No window is smaller than nothing, whatever its application asks.
    return Size{std::max(size.width, 0.0), std::max(size.height, 0.0)};
}

// Sets only the shown frame, not axFrame. For other processes' windows it then queues moved and
// resized notifications for just the parts that changed.
void DesktopState::showFrame(cg::WindowNumber number, Rect frame) {
    SimWindow* w = window(number);
    if (!w) {
        return;
    }
    const Rect old = w->frame;
    w->frame = frame;
    if (w->own) {
        return;
    }
    const ax::ElementRef e = windowElement(*w);
    if (old.origin != frame.origin) {
        notify(w->pid, e, "AXWindowMoved");
    }
    if (old.size != frame.size) {
        notify(w->pid, e, "AXWindowResized");
    }
}

// axFrame changes at once, while the shown frame follows after the application's write latency.
// With no application or no positive latency, it is shown at once.
void DesktopState::writeFrame(SimWindow& w, Rect frame) {
    w.axFrame = frame;
    SimApp* a = app(w.pid);
    const Nanos latency = a ? a->writeLatency : Nanos{0};
    if (latency <= Nanos{0}) {
        showFrame(w.number, frame);
        return;
    }
    // The effect finds the window by number when it runs; showFrame does nothing if the window is
    // gone by then.
    out.effects.emplace_back(now() + static_cast<std::uint64_t>(latency.count()),
                             [self = self, number = w.number, frame] {
                                 if (auto desk = self.lock()) {
                                     desk->withState([&](DesktopState& s) { s.showFrame(number, frame); });
                                 }
                             });
}

// Unlike writeFrame, this skips any latency.
void DesktopState::setFrameNow(SimWindow& w, Rect frame) {
    w.axFrame = frame;
    showFrame(w.number, frame);
}

void DesktopState::destroy(cg::WindowNumber number) {
    SimWindow* w = window(number);
    if (!w) {
        return;
    }
    const Pid pid = w->pid;
    const bool own = w->own;
    const ax::ElementRef e = windowElement(*w);
    // Whether it was focused is decided before the window leaves `order` and the map, because
    // focusedWindow walks both.
    const bool wasFocused = !own && focusedWindow(pid) == number;
    if (drag && drag->window == number) {
        drag.reset();
    }
    std::erase(order, number);
    windows.erase(number);
    // Own windows go silently. Others notify their destruction and, if they held focus, announce
    // the application's next focused window, when there is one.
    if (own) {
        return;
    }
    notify(pid, e, "AXUIElementDestroyed");
    if (wasFocused) {
        if (auto next = focusedWindow(pid)) {
            notify(pid, windowElement(windows.at(*next)), "AXFocusedWindowChanged");
        }
    }
}

// No notification when unchanged; deminiaturizing also raises the window to the front of its
// layer.
void DesktopState::setMinimized(SimWindow& w, bool minimized) {
    if (w.minimized == minimized) {
        return;
    }
    w.minimized = minimized;
    notify(w.pid, windowElement(w), minimized ? "AXWindowMiniaturized" : "AXWindowDeminiaturized");
    if (!minimized) {
        raise(w.number);
    }
}

void DesktopState::switchSpace(SimDisplay& d, SpaceId space) {
    // Ignores a switch to the current Space or to a Space the display lacks. Otherwise a Space
    // change is posted with no application.
    if (d.current == space || std::find(d.spaces.begin(), d.spaces.end(), space) == d.spaces.end()) {
        return;
    }
    d.current = space;
    postWorkspace(workspace::Notification::activeSpaceDidChange);
}

void DesktopState::setFullScreen(SimWindow& w, bool on) {
    if (w.fullScreen == on || w.own) {
        return;
    }
    if (on) {
        // Uses the display of the window's Space, otherwise the one holding its frame's center;
        // nothing happens when neither is found.
        SimDisplay* d = w.space ? displayOfSpace(*w.space) : nullptr;
        d = d ? d : displayFor(w.frame);
        if (!d) {
            return;
        }
        // Each full-screen window gets a fresh Space at the end of its display's list. The earlier
        // Space and frame are kept for leaving full screen.
        const SpaceId space = nextSpace++;
        d->spaces.push_back(space);
        w.spaceBeforeFullScreen = w.space;
        w.frameBeforeFullScreen = w.frame;
        w.space = space;
        w.fullScreen = true;
        setFrameNow(w, d->frame);
        switchSpace(*d, space);
    } else {
        // `own` names the full-screen Space being left.
        const std::optional<SpaceId> own = w.space;
        w.fullScreen = false;
        w.space = w.spaceBeforeFullScreen;
        setFrameNow(w, w.frameBeforeFullScreen);
        if (SimDisplay* d = own ? displayOfSpace(*own) : nullptr) {
            if (d->current == *own) {
                // If the display is still showing that Space, it goes back to the window's earlier
                // Space when that is on the same display, else to the display's first Space. The
                // full-screen Space is then removed.
                SpaceId back = w.space && displayOfSpace(*w.space) == d ? *w.space : d->spaces.front();
                switchSpace(*d, back);
            }
            std::erase(d->spaces, *own);
        }
    }
}

cg::WindowNumber DesktopState::addWindow(Pid pid, const WindowSpec& spec, bool own) {
    // Takes the requested number, or nextWindow, stepping past taken numbers; nextWindow ends
    // above the chosen one. E.g. nextWindow 100 and a free requested 500: the window gets 500 and
    // nextWindow becomes 501.
    cg::WindowNumber number = spec.number.value_or(nextWindow);
    while (windows.count(number)) {
        number = ++nextWindow;
    }
    nextWindow = std::max(nextWindow, number + 1);
    SimWindow w;
    w.number = number;
    w.pid = pid;
    w.title = spec.title;
    w.subrole = spec.subrole;
    w.layer = spec.layer;
    w.alpha = clampedAlpha(spec.alpha);
    w.minSize = spec.minSize;
    w.maxSize = spec.maxSize;
    w.resizable = spec.resizable;
    w.sizeStep = spec.sizeStep;
    // A window may start at any size it could have, but none smaller than nothing: such a size becomes the
    // smallest the window allows.
    const Size smallest = spec.minSize.value_or(Size{0, 0});
    const Size size{spec.frame.size.width < 0 ? smallest.width : spec.frame.size.width,
                    spec.frame.size.height < 0 ? smallest.height : spec.frame.size.height};
    w.frame = w.axFrame = Rect{spec.frame.origin, size};
    w.closeButton = spec.closeButton;
    w.fullScreenButton = spec.fullScreenButton;
    w.zoomButton = spec.zoomButton;
    w.zoomEnabled = spec.zoomEnabled;
    w.document = spec.document;
    w.minimized = spec.minimized;
    w.own = own;
    w.orderedIn = !own;
    // Without a requested Space, a non-own window joins the current Space of the display at its
    // frame's center. Own windows get none, so they count as on every current Space.
    if (spec.space) {
        w.space = spec.space;
    } else if (!own) {
        if (SimDisplay* d = displayFor(spec.frame)) {
            w.space = d->current;
        }
    }
    windows.emplace(number, w);
    // Appended first because placeInFront erases the number before reinserting it.
    order.push_back(number);
    placeInFront(number);
    if (!own) {
        notify(pid, windowElement(w), "AXWindowCreated");
        // After the delay, the subrole changes silently, a title change notifies, and a size goes
        // through setFrameNow so resize notifications follow. A destroyed window is skipped.
        if (spec.late) {
            out.effects.emplace_back(now() + static_cast<std::uint64_t>(spec.late->after.count()),
                                     [self = self, number, late = *spec.late] {
                                         auto desk = self.lock();
                                         if (!desk) {
                                             return;
                                         }
                                         desk->withState([&](DesktopState& s) {
                                             SimWindow* lw = s.window(number);
                                             if (!lw) {
                                                 return;
                                             }
                                             if (late.subrole) {
                                                 lw->subrole = *late.subrole;
                                             }
                                             if (late.title) {
                                                 lw->title = *late.title;
                                                 s.notify(lw->pid, s.windowElement(*lw), "AXTitleChanged");
                                             }
                                             if (late.size) {
                                                 s.setFrameNow(*lw, Rect{lw->frame.origin, *late.size});
                                             }
                                         });
                                     });
        }
    }
    return number;
}

// Replaces any application entry with the same pid, gives it the next launch order and posts a
// launch notification; it creates no windows.
Pid DesktopState::launch(const AppSpec& spec) {
    SimApp a;
    a.spec = spec;
    a.launchOrder = ++launchCounter;
    apps[spec.pid] = a;
    postWorkspace(workspace::Notification::didLaunchApplication, snapshot(apps[spec.pid]));
    return spec.pid;
}

void DesktopState::quit(Pid pid) {
    SimApp* a = app(pid);
    if (!a || a->terminated) {
        return;
    }
    // Window numbers are collected first, since destroy erases from the map being walked.
    std::vector<cg::WindowNumber> mine;
    for (const auto& [n, w] : windows) {
        if (w.pid == pid) {
            mine.push_back(n);
        }
    }
    for (cg::WindowNumber n : mine) {
        destroy(n);
    }
    // Set only after the windows are gone, so their destruction notifications go out as for a
    // running application.
    a->terminated = true;
    a->hidden = false;
    if (frontmost == pid) {
        frontmost.reset();
    }
    postWorkspace(workspace::Notification::didTerminateApplication, snapshot(*a));
}

} // namespace platform::sim
