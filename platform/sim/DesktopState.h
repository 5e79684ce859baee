#pragma once

// The simulated desktop's state and the changes on it. Private to platform/sim: every member function
// runs with the desktop's lock held, never blocks, and leaves what must happen after the lock is released
// (main-queue deliveries, delayed effects) in the outbox.

#include "platform/dispatch/RunLoop.h"
#include "platform/sim/Desktop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <unordered_map>

namespace platform::sim {

using corvane::Point;
using corvane::Rect;
using corvane::Size;

// Height of a title bar: a mouse down there drags the window.
inline constexpr double titleBarHeight = 28.0;

// Opacity as the window server keeps it: from 0 (clear) to 1.
inline double clampedAlpha(double alpha) {
    return std::clamp(alpha, 0.0, 1.0);
}

// Whether every coordinate is a finite number: anything else cannot be a window's frame.
inline bool isFinite(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// Whether the point lies in the rectangle (its far edges excluded).
inline bool rectContains(const Rect& r, Point p) {
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

struct SimDisplay {
    cg::DisplayId id = 0;
    Rect frame;
    Rect visible;
    double scale = 2.0;
    std::string name;
    std::string uuid;
    std::vector<SpaceId> spaces;
    SpaceId current = 0;
    std::optional<SpaceId> switching; // where a requested switch will land
};

struct SimApp {
    AppSpec spec;
    std::uint64_t launchOrder = 0;
    bool hidden = false;
    bool terminated = false;
    bool hung = false;
    Nanos slow{0};
    Nanos writeLatency{0};
    std::optional<cg::WindowNumber> raiseOnActivate;
};

struct SimWindow {
    cg::WindowNumber number = 0;
    Pid pid = 0;
    Rect frame;
    Rect axFrame;
    std::string title;
    std::string subrole;
    int layer = 0;
    double alpha = 1.0;
    std::optional<Size> minSize;
    std::optional<Size> maxSize;
    bool resizable = true;
    std::optional<Size> sizeStep;
    bool closeButton = true;
    bool fullScreenButton = true;
    bool zoomButton = true;
    bool zoomEnabled = true;
    std::optional<std::string> document;
    std::optional<SpaceId> space;
    bool minimized = false;
    bool fullScreen = false;
    std::optional<SpaceId> spaceBeforeFullScreen;
    Rect frameBeforeFullScreen;
    bool own = false;      // a window of this process (platform/cg/OwnWindows.h)
    bool orderedIn = true; // own windows start ordered out
    // An own window's content (platform/cg/WindowContents.h).
    std::optional<cg::WindowImage> image;
    bool shadow = false;
    bool ignoresMouse = false;
    cf::Value description;
    std::function<void(cf::Dictionary&)> editor;
    std::optional<std::pair<ax::Error, std::uint32_t>> numberOverride;

    // The window's list entry as last built, with what it was built from: after a change on the desktop,
    // most windows are listed as before.
    struct ListEntry {
        Rect frame;
        int layer = 0;
        double alpha = 1.0;
        bool onScreen = false;
        std::string ownerName;
        cf::Value entry;
    };
    mutable std::optional<ListEntry> listEntry;
};

struct ObserverRecord {
    Pid pid = 0;
    std::weak_ptr<void> observer;                                // the SimObserver
    std::set<std::pair<std::string, std::string>> registrations; // (element key, notification)
    bool scheduled = false;
};

struct WorkspaceObserver {
    std::optional<workspace::Notification> name; // empty: a distributed observer
    std::string distributedName;
    std::function<void(const workspace::NotificationInfo&)> callback;
    std::function<void(const std::string&)> distributedCallback;
    uid_t user = 0; // a distributed observer hears only this user's notifications
};

struct Monitor {
    bool global = true;
    cg::EventMask mask = 0;
    std::function<void(const cg::Event&)> globalHandler;
    std::function<std::optional<cg::Event>(const cg::Event&)> localHandler;
};

struct DesktopState {
    Desktop::Options options;
    std::weak_ptr<Desktop> self;

    std::vector<SimDisplay> displays; // the first is the main display
    std::map<Pid, SimApp> apps;
    std::map<std::string, AppSpec> installed; // by bundle identifier
    std::map<std::string, std::string> launchErrors;
    struct LaunchWindows {
        Nanos delay{0};
        std::vector<WindowSpec> windows;
    };
    std::map<std::string, LaunchWindows> launchWindows; // by bundle identifier
    std::map<cg::WindowNumber, SimWindow> windows;
    std::vector<cg::WindowNumber> order; // front to back
    std::optional<Pid> frontmost;
    cg::WindowNumber nextWindow = 100;
    cg::DisplayId nextDisplay = 1;
    SpaceId nextSpace = 1;
    Pid nextPid = 2000;
    std::uint64_t nextToken = 1;
    std::uint64_t launchCounter = 0;

    std::map<std::string, float> timeouts; // by element key
    std::map<std::string, std::map<std::string, ax::Result, std::less<>>> attributeOverrides;
    std::set<std::string> privateNames; // the private functions the window server offers by name
    bool windowListFails = false;
    bool trusted = true;
    int trustPrompts = 0;

    std::map<std::uint64_t, ObserverRecord> observers;
    std::map<std::uint64_t, WorkspaceObserver> workspaceObservers;
    std::map<std::uint64_t, Monitor> monitors;
    std::deque<std::weak_ptr<void>> taps; // SimEventTaps, in the order events reach them
    std::uint64_t nextTap = 1;
    std::deque<KeyFate> keyFates; // the last Desktop::maxKeyFates, oldest first

    Point pointer;
    std::uint32_t buttons = 0;
    cg::EventFlags flags = 0;
    struct Drag {
        cg::WindowNumber window = 0;
        Point offset;
    };
    std::optional<Drag> drag;
    std::vector<cg::Event> posted;
    // Input on own windows, by owner; the owner whose window the pointer was over last, and the one whose
    // window took the last press (it keeps the pointer until the buttons are up).
    std::map<Pid, cg::OwnWindowInput> ownInput;
    std::optional<Pid> pointerOwner;
    std::optional<Pid> pressOwner;
    std::vector<Desktop::Announcement> announcements;
    int beeps = 0;

    std::map<std::string, cf::Value> preferences;
    std::vector<std::string> languages{"en-US"};
    bool reduceMotion = false;

    // Bumped by every change; a window list read at the same generation is answered from the cache.
    std::uint64_t generation = 0;
    struct ListCache {
        std::uint64_t generation = 0;
        cg::ListOptions options = 0;
        cg::WindowNumber relativeTo = 0;
        cf::Array list;
    };
    std::optional<ListCache> listCache;

    // What must happen once the lock is released.
    struct Outbox {
        std::vector<std::function<void()>> main;
        std::vector<std::pair<std::uint64_t, std::function<void()>>> effects;
    } out;

    // Lookups.
    SimApp* app(Pid pid);
    SimWindow* window(cg::WindowNumber number);
    SimDisplay* display(cg::DisplayId id);
    SimDisplay* displayOfSpace(SpaceId space);
    SimDisplay* displayFor(const Rect& frame);
    bool onScreen(const SimWindow& w) const;
    // On no Space of its own, or on a Space that is current on its display.
    bool onCurrentSpace(const SimWindow& w) const;
    std::optional<cg::WindowNumber> focusedWindow(Pid pid) const;
    std::optional<cg::WindowNumber> windowAt(Point p) const;
    workspace::RunningApplication snapshot(const SimApp& app) const;
    // The window's entry in the window list: a dictionary, shared with earlier lists while it is unchanged.
    cf::Value listEntry(const SimWindow& w) const { return listEntry(w, onScreen(w)); }
    // The same, for a caller that has just asked onScreen(w).
    cf::Value listEntry(const SimWindow& w, bool shown) const;
    WindowState state(const SimWindow& w) const;

    // Elements.
    static std::string key(const ax::ElementRef& e);
    ax::ElementRef appElement(Pid pid) const { return {ax::ElementKind::application, pid, 0}; }
    ax::ElementRef windowElement(const SimWindow& w) const {
        return {ax::ElementKind::window, w.pid, w.number};
    }
    ax::ElementRef buttonElement(const SimWindow& w, int button) const {
        return {ax::ElementKind::button, w.pid,
                static_cast<std::uint64_t>(w.number) << 2 | static_cast<unsigned>(button)};
    }
    float messagingTimeout(const ax::ElementRef& e) const;

    // Changes.
    void notify(Pid pid, const ax::ElementRef& element, const std::string& name);
    void postWorkspace(workspace::Notification name,
                       const std::optional<workspace::RunningApplication>& app = {});
    void placeInFront(cg::WindowNumber number);
    // To the front of its layer (or only of its application's windows); tells the application of a new
    // main window.
    void raise(cg::WindowNumber number, bool withinApp = false);
    void activate(Pid pid);
    void setHidden(Pid pid, bool hidden);
    void writeFrame(SimWindow& w, Rect frame); // through the application's write latency
    void showFrame(cg::WindowNumber number, Rect frame);
    void setFrameNow(SimWindow& w, Rect frame); // the application moves its window itself
    Size constrained(const SimWindow& w, Size size) const;
    void destroy(cg::WindowNumber number);
    void setMinimized(SimWindow& w, bool minimized);
    void setFullScreen(SimWindow& w, bool on);
    void switchSpace(SimDisplay& d, SpaceId space);
    cg::WindowNumber addWindow(Pid pid, const WindowSpec& spec, bool own);
    Pid launch(const AppSpec& spec);
    // Launches the installed application of that bundle identifier, or answers the running one.
    workspace::LaunchResult launchByBundleID(std::string_view bundleID);
    // As launchByBundleID; then, after the application's launch delay, the windows it opens when it starts
    // (not when it was running) and `documents`.
    workspace::LaunchResult launchInstalled(std::string_view bundleID,
                                            std::vector<WindowSpec> documents = {});
    void quit(Pid pid);
    // An input event that no tap swallowed reaches the window under the pointer and the monitors.
    void deliverInput(const cg::Event& event);
    // Own windows' input: mouse events to the owner of the window under the pointer (and a last one to the
    // owner it left), keys to the active application.
    void routeToOwnWindows(const cg::Event& event);
    // Hands an input event to the own-window handler of `pid`, if it has one.
    void deliverOwnInput(Pid pid, cg::WindowNumber window, const cg::Event& event);
    // Writes down what became of a key event (others are not kept).
    void recordKeyFate(const cg::Event& event, std::optional<Pid> receiver,
                       std::optional<TapIdentity> swallowedBy);
    std::uint64_t now() const;
};

// An event tap: its callback runs on the run loop its source was added to.
class Desktop::SimEventTap : public cg::EventTap {
public:
    SimEventTap(TapIdentity identity, cg::TapOptions options, cg::EventMask mask, cg::TapCallback callback)
        : identity_(identity), options_(options), mask_(mask), callback_(std::move(callback)),
          source_(dispatch::RunLoopSource::make()) {}

    void setEnabled(bool enabled) override { enabled_ = enabled && valid_; }
    bool isEnabled() const override { return enabled_; }
    std::shared_ptr<dispatch::RunLoopSource> runLoopSource() override { return source_; }
    void invalidate() override {
        valid_ = false;
        enabled_ = false;
        source_->invalidate();
    }

    bool wants(cg::EventType type) const { return enabled_ && (mask_ & cg::maskBit(type)); }
    bool listenOnly() const { return options_ == cg::TapOptions::listenOnly; }
    const TapIdentity& identity() const { return identity_; }

    // Runs the callback on the source's run loop and waits for it. Nothing when the source serves no loop.
    std::optional<std::optional<cg::Event>> call(cg::EventType type, const cg::Event& event) {
        std::optional<cg::Event> answer;
        if (!source_->deliver([&] { answer = callback_(type, event); }, true)) {
            return std::nullopt;
        }
        return answer;
    }

private:
    TapIdentity identity_;
    cg::TapOptions options_;
    cg::EventMask mask_;
    cg::TapCallback callback_;
    std::shared_ptr<dispatch::RunLoopSource> source_;
    std::atomic<bool> enabled_{true};
    std::atomic<bool> valid_{true};
};

} // namespace platform::sim
