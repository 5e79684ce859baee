/*
 * Simulates the desktop for tests: displays, Spaces, apps, windows and workspace facts, all kept
 * in one `DesktopState` under `lock_`. Every mutator goes through `withState`, which applies the
 * change under the lock, bumps the generation and then calls `flush`. `flush` takes the effects
 * and main-queue tasks the change queued and schedules them after unlocking. `virtualTime` pairs
 * the desktop with a `VirtualScheduler` that tests step by hand, while `realTime` keeps the
 * installed scheduler. Queries lock and return copies.
 */
#include "platform/sim/Desktop.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/sim/DesktopState.h"
#include "platform/sim/VirtualScheduler.h"

#include <algorithm>
#include <cstdio>

namespace platform::sim {

namespace {

// The menu bar that an ordinary display's visible frame leaves out.
constexpr double menuBarHeight = 25.0;

std::string uuidFor(cg::DisplayId id) {
    char text[40];
    // The id fills the last 12 hex digits, so each id below 2^32 gets its own UUID; id 1 ends in
    // 000000000001.
    std::snprintf(text, sizeof text, "5EC0DE00-0000-4000-8000-%012X", static_cast<unsigned>(id));
    return text;
}

} // namespace

std::shared_ptr<Desktop> Desktop::virtualTime() {
    return virtualTime(Options{});
}

std::shared_ptr<Desktop> Desktop::virtualTime(Options options) {
    auto clock = std::make_shared<VirtualScheduler>();
    auto desk = std::make_shared<Desktop>(std::move(options));
    desk->virtual_ = clock;
    // The state gets its back-reference before `install`, so everything is wired up when the
    // backends become live.
    desk->state_->self = desk;
    // After this, `platform::scheduler()` runs on the virtual clock, so `nowNanos` and `effectAt`
    // use virtual time.
    platform::install(Backend::allFrom(desk, clock));
    return desk;
}

std::shared_ptr<Desktop> Desktop::realTime(Options options) {
    auto desk = std::make_shared<Desktop>(std::move(options));
    // `virtual_` stays null here: `advance` and `runUntilIdle` do nothing, and effects go to the
    // real scheduler.
    desk->state_->self = desk;
    platform::install(Backend::allFrom(desk, platform::schedulerPtr()));
    return desk;
}

Desktop::Desktop(Options options) : state_(std::make_unique<DesktopState>()) {
    state_->options = options;
    state_->trusted = options.trusted;
    SimApp own;
    own.spec = {
        options.ownPid, options.ownBundleID, options.ownName, workspace::ActivationPolicy::accessory, {}, {}};
    // The desktop's own process is present from the start as an accessory app under `ownPid`.
    state_->apps[options.ownPid] = own;
    // These names are the starting set of available private functions, which
    // `removePrivateFunction` and `restorePrivateFunction` edit.
    state_->privateNames = {"CGSMainConnectionID", "SLSCopyManagedDisplaySpaces", "SLSCopySpacesForWindows",
                            "CGSMoveWindow"};
}

Desktop::~Desktop() = default;

void Desktop::withState(const std::function<void(DesktopState&)>& change) {
    std::unique_lock held(lock_);
    change(*state_);
    // Bumped on every call, even when the change altered nothing.
    ++state_->generation;
    flush(held);
}

void Desktop::flush(std::unique_lock<std::mutex>& held) {
    // The outputs are taken and reset while still locked, so output queued by a later change is
    // not mixed in.
    auto out = std::move(state_->out);
    state_->out = {};
    // Unlocked before scheduling, so effects and main-queue tasks that call back into the desktop
    // can take `lock_` without deadlocking. Effects are scheduled before main tasks.
    held.unlock();
    for (auto& [deadline, fn] : out.effects) {
        effectAt(deadline, std::move(fn));
    }
    for (auto& task : out.main) {
        dispatch::async(dispatch::mainQueue(), std::move(task));
    }
}

void Desktop::effectAt(std::uint64_t deadline, std::function<void()> fn) {
    if (virtual_) {
        virtual_->scheduleEffect(deadline, std::move(fn));
    } else {
        platform::scheduler().at(deadline, std::move(fn));
    }
}

void Desktop::advance(Nanos d) {
    if (virtual_) {
        virtual_->advance(d);
    }
}

void Desktop::runUntilIdle() {
    if (virtual_) {
        virtual_->runUntilIdle();
    }
}

std::uint64_t Desktop::nowNanos() const {
    return platform::scheduler().uptimeNanos();
}

void Desktop::after(Nanos delay, std::function<void()> fn) {
    // A negative delay is clamped to zero, so the effect is due now.
    effectAt(nowNanos() + static_cast<std::uint64_t>(std::max(delay, Nanos{0}).count()), std::move(fn));
}

// Displays and Spaces.

cg::DisplayId Desktop::addDisplay(DisplaySpec spec) {
    cg::DisplayId id = 0;
    withState([&](DesktopState& s) {
        SimDisplay d;
        d.id = id = s.nextDisplay++;
        d.frame = spec.frame;
        // By default the visible frame is the frame minus a 25-point strip at its origin side. A
        // frame (0, 0, 1440, 900) gives (0, 25, 1440, 875).
        d.visible =
            spec.visibleFrame.value_or(Rect{spec.frame.origin.x, spec.frame.origin.y + menuBarHeight,
                                            spec.frame.size.width, spec.frame.size.height - menuBarHeight});
        d.scale = spec.scale;
        d.name = spec.name;
        d.uuid = spec.uuid.value_or(uuidFor(d.id));
        // Every display gets at least one Space, even when `spec.spaces` is zero or negative, and
        // the first one starts as current.
        for (int i = 0; i < std::max(spec.spaces, 1); ++i) {
            d.spaces.push_back(s.nextSpace++);
        }
        d.current = d.spaces.front();
        const bool first = s.displays.empty();
        s.displays.push_back(d);
        // Only second and later displays post the screen-change notification.
        if (!first) {
            s.postWorkspace(workspace::Notification::screenParametersDidChange);
        }
    });
    return id;
}

void Desktop::removeDisplay(cg::DisplayId display) {
    withState([&](DesktopState& s) {
        SimDisplay* gone = s.display(display);
        if (!gone) {
            return;
        }
        // Copied before the erase, because erasing invalidates `gone`.
        const std::vector<SpaceId> goneSpaces = gone->spaces;
        std::erase_if(s.displays, [&](const SimDisplay& d) { return d.id == display; });
        // Its windows move to the current Space of the main display, as the system gathers them.
        for (auto& [number, w] : s.windows) {
            if (w.space && std::find(goneSpaces.begin(), goneSpaces.end(), *w.space) != goneSpaces.end()) {
                // When no display remains, those windows are left with no Space.
                w.space = s.displays.empty() ? std::nullopt : std::optional(s.displays.front().current);
            }
        }
        // Posted only when the display existed; an unknown id changes nothing.
        s.postWorkspace(workspace::Notification::screenParametersDidChange);
    });
}

void Desktop::setDisplayFrame(cg::DisplayId display, Rect frame, std::optional<Rect> visible) {
    withState([&](DesktopState& s) {
        if (SimDisplay* d = s.display(display)) {
            d->frame = frame;
            d->visible = visible.value_or(Rect{frame.origin.x, frame.origin.y + menuBarHeight,
                                               frame.size.width, frame.size.height - menuBarHeight});
            s.postWorkspace(workspace::Notification::screenParametersDidChange);
        }
    });
}

SpaceId Desktop::addSpace(cg::DisplayId display) {
    SpaceId id = 0;
    withState([&](DesktopState& s) {
        if (SimDisplay* d = s.display(display)) {
            // An unknown display gets no Space and the call returns 0. A new Space is not made
            // current.
            id = s.nextSpace++;
            d->spaces.push_back(id);
        }
    });
    return id;
}

std::vector<SpaceId> Desktop::spaces(cg::DisplayId display) const {
    std::lock_guard held(lock_);
    // An unknown display gives an empty list here and nullopt below.
    SimDisplay* d = state_->display(display);
    return d ? d->spaces : std::vector<SpaceId>{};
}

std::optional<SpaceId> Desktop::currentSpace(cg::DisplayId display) const {
    std::lock_guard held(lock_);
    SimDisplay* d = state_->display(display);
    return d ? std::optional<SpaceId>(d->current) : std::nullopt;
}

void Desktop::switchSpace(cg::DisplayId display, SpaceId space) {
    withState([&](DesktopState& s) {
        if (SimDisplay* d = s.display(display)) {
            s.switchSpace(*d, space);
        }
    });
}

void Desktop::setSpaceSwitchDelay(Nanos delay) {
    withState([&](DesktopState& s) { s.options.spaceSwitchDelay = delay; });
}

void Desktop::removePrivateFunction(const std::string& name) {
    withState([&](DesktopState& s) { s.privateNames.erase(name); });
}

void Desktop::restorePrivateFunction(const std::string& name) {
    withState([&](DesktopState& s) { s.privateNames.insert(name); });
}

// Applications.

Pid Desktop::addApp(AppSpec spec) {
    withState([&](DesktopState& s) { s.launch(spec); });
    // Returns the pid given in the spec; `launch` does the work.
    return spec.pid;
}

void Desktop::addInstalledApp(AppSpec spec) {
    withState([&](DesktopState& s) {
        // A spec without a bundle id is ignored, and a repeated bundle id replaces the earlier
        // entry.
        if (spec.bundleID) {
            s.installed[*spec.bundleID] = spec;
        }
    });
}

void Desktop::quit(Pid pid) {
    withState([&](DesktopState& s) { s.quit(pid); });
}

void Desktop::activate(Pid pid) {
    withState([&](DesktopState& s) { s.activate(pid); });
}

void Desktop::hide(Pid pid) {
    withState([&](DesktopState& s) { s.setHidden(pid, true); });
}

void Desktop::unhide(Pid pid) {
    withState([&](DesktopState& s) { s.setHidden(pid, false); });
}

std::optional<workspace::RunningApplication> Desktop::app(Pid pid) const {
    std::lock_guard held(lock_);
    SimApp* a = state_->app(pid);
    return a ? std::optional(state_->snapshot(*a)) : std::nullopt;
}

void Desktop::hang(Pid pid) {
    withState([&](DesktopState& s) {
        if (SimApp* a = s.app(pid)) {
            // The app stays hung until `recover`.
            a->hung = true;
        }
    });
}

void Desktop::recover(Pid pid) {
    withState([&](DesktopState& s) {
        if (SimApp* a = s.app(pid)) {
            a->hung = false;
            // `recover` also clears any slow answering, but write latency is kept.
            a->slow = Nanos{0};
        }
    });
}

void Desktop::answerSlowly(Pid pid, Nanos delay) {
    withState([&](DesktopState& s) {
        if (SimApp* a = s.app(pid)) {
            a->slow = delay;
        }
    });
}

void Desktop::setWriteLatency(Pid pid, Nanos latency) {
    withState([&](DesktopState& s) {
        if (SimApp* a = s.app(pid)) {
            a->writeLatency = latency;
        }
    });
}

void Desktop::setRaiseOnActivate(Pid pid, std::optional<cg::WindowNumber> window) {
    withState([&](DesktopState& s) {
        if (SimApp* a = s.app(pid)) {
            a->raiseOnActivate = window;
        }
    });
}

void Desktop::setEnhancedUserInterface(Pid pid, std::optional<bool> value) {
    withState([&](DesktopState& s) {
        if (SimApp* a = s.app(pid)) {
            a->spec.enhancedUserInterface = value;
        }
    });
}

std::optional<bool> Desktop::enhancedUserInterface(Pid pid) const {
    std::lock_guard held(lock_);
    SimApp* a = state_->app(pid);
    return a ? a->spec.enhancedUserInterface : std::nullopt;
}

// Windows.

cg::WindowNumber Desktop::addWindow(Pid pid, WindowSpec spec) {
    cg::WindowNumber number = 0;
    // The number comes from `DesktopState::addWindow`.
    withState([&](DesktopState& s) { number = s.addWindow(pid, spec, false); });
    return number;
}

WindowState Desktop::window(cg::WindowNumber number) const {
    std::lock_guard held(lock_);
    SimWindow* w = state_->window(number);
    // An unknown window gives a default `WindowState`.
    return w ? state_->state(*w) : WindowState{};
}

bool Desktop::hasWindow(cg::WindowNumber number) const {
    std::lock_guard held(lock_);
    return state_->window(number) != nullptr;
}

ax::ElementRef Desktop::windowElement(cg::WindowNumber number) const {
    std::lock_guard held(lock_);
    SimWindow* w = state_->window(number);
    // An unknown window still yields a window reference built from the number alone.
    return w ? state_->windowElement(*w) : ax::ElementRef{ax::ElementKind::window, 0, number};
}

namespace {
// Runs `change` on the window when it exists.
void onWindow(DesktopState& s, cg::WindowNumber number, const std::function<void(SimWindow&)>& change) {
    if (SimWindow* w = s.window(number)) {
        change(*w);
    }
}
} // namespace

void Desktop::setFrameByApp(cg::WindowNumber number, Rect frame) {
    withState([&](DesktopState& s) {
        onWindow(s, number, [&](SimWindow& w) {
            // The origin is used as asked, but the size passes through `constrained` first, and
            // the change applies at once.
            s.setFrameNow(w, Rect{frame.origin, s.constrained(w, frame.size)});
        });
    });
}

void Desktop::setTitle(cg::WindowNumber number, std::string title) {
    withState([&](DesktopState& s) {
        onWindow(s, number, [&](SimWindow& w) {
            w.title = title;
            // A title change notifies `AXTitleChanged`; subrole changes below notify nothing.
            s.notify(w.pid, s.windowElement(w), "AXTitleChanged");
        });
    });
}

void Desktop::setSubrole(cg::WindowNumber number, std::string subrole) {
    withState([&](DesktopState& s) { onWindow(s, number, [&](SimWindow& w) { w.subrole = subrole; }); });
}

void Desktop::raiseByApp(cg::WindowNumber number) {
    withState([&](DesktopState& s) {
        // Unknown windows are ignored before `raise` is reached.
        if (s.window(number)) {
            s.raise(number);
        }
    });
}

void Desktop::destroyWindow(cg::WindowNumber number) {
    withState([&](DesktopState& s) { s.destroy(number); });
}

void Desktop::minimize(cg::WindowNumber number) {
    withState([&](DesktopState& s) { onWindow(s, number, [&](SimWindow& w) { s.setMinimized(w, true); }); });
}

void Desktop::deminimize(cg::WindowNumber number) {
    withState([&](DesktopState& s) { onWindow(s, number, [&](SimWindow& w) { s.setMinimized(w, false); }); });
}

void Desktop::enterFullScreen(cg::WindowNumber number) {
    withState([&](DesktopState& s) { onWindow(s, number, [&](SimWindow& w) { s.setFullScreen(w, true); }); });
}

void Desktop::exitFullScreen(cg::WindowNumber number) {
    withState(
        [&](DesktopState& s) { onWindow(s, number, [&](SimWindow& w) { s.setFullScreen(w, false); }); });
}

void Desktop::moveToSpace(cg::WindowNumber number, SpaceId space) {
    // Any `SpaceId` is stored as given, and no notification is posted.
    withState([&](DesktopState& s) { onWindow(s, number, [&](SimWindow& w) { w.space = space; }); });
}

std::vector<cg::WindowNumber> Desktop::windowOrder() const {
    std::lock_guard held(lock_);
    return state_->order;
}

// Malformed answers.

void Desktop::setListEntryEditor(cg::WindowNumber number, std::function<void(cf::Dictionary&)> editor) {
    // The editor is stored on the window, replacing any earlier one.
    withState([&](DesktopState& s) { onWindow(s, number, [&](SimWindow& w) { w.editor = editor; }); });
}

void Desktop::setWindowListFails(bool fails) {
    withState([&](DesktopState& s) { s.windowListFails = fails; });
}

void Desktop::overrideAttribute(const ax::ElementRef& element, const std::string& attribute,
                                std::optional<ax::Result> result) {
    withState([&](DesktopState& s) {
        // `operator[]` creates the element's map entry even when only erasing.
        auto& byName = s.attributeOverrides[DesktopState::key(element)];
        if (result) {
            byName[attribute] = *result;
        } else {
            // Nullopt removes the override for that attribute only.
            byName.erase(attribute);
        }
    });
}

void Desktop::overrideWindowNumber(cg::WindowNumber number,
                                   std::optional<std::pair<ax::Error, std::uint32_t>> answer) {
    withState(
        [&](DesktopState& s) { onWindow(s, number, [&](SimWindow& w) { w.numberOverride = answer; }); });
}

// Workspace facts.

void Desktop::setTrusted(bool trusted) {
    withState([&](DesktopState& s) { s.trusted = trusted; });
}

int Desktop::trustPrompts() const {
    std::lock_guard held(lock_);
    return state_->trustPrompts;
}

void Desktop::postNotification(workspace::Notification name) {
    withState([&](DesktopState& s) { s.postWorkspace(name); });
}

void Desktop::setPreference(const std::string& key, std::optional<cf::Value> value) {
    withState([&](DesktopState& s) {
        if (value) {
            s.preferences[key] = *value;
        } else {
            // Nullopt removes the key; a value adds or replaces it.
            s.preferences.erase(key);
        }
    });
}

void Desktop::setPreferredLanguages(std::vector<std::string> languages) {
    withState([&](DesktopState& s) { s.languages = languages; });
}

void Desktop::setReduceMotion(bool on) {
    withState([&](DesktopState& s) { s.reduceMotion = on; });
}

void Desktop::setOSVersion(workspace::OSVersion version) {
    withState([&](DesktopState& s) { s.options.osVersion = version; });
}

void Desktop::setLaunchError(const std::string& bundleID, std::optional<std::string> error) {
    withState([&](DesktopState& s) {
        if (error) {
            s.launchErrors[bundleID] = *error;
        } else {
            // Nullopt clears the launch error for that bundle id.
            s.launchErrors.erase(bundleID);
        }
    });
}

std::vector<cg::Event> Desktop::postedEvents() const {
    std::lock_guard held(lock_);
    // Returns a copy of every posted event recorded so far.
    return state_->posted;
}

} // namespace platform::sim
