// The control commands of `corvane-desk ctl`: inspect the desk and act on it as the user, the applications
// and the system would.
#include "desk/DeskService.h"
#include "desk/Scene.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Scheduler.h"

#include <algorithm>

namespace corvane::desk {

using namespace platform::desk;
namespace cg = platform::cg;
namespace sim = platform::sim;
using platform::Pid;

namespace {

// The value is read as a Pid by integerAt first, and then 0 and negative values are rejected with
// WireError.
Pid pidAt(const Json& r) {
    const auto pid = integerAt<Pid>(r, "pid");
    if (pid <= 0) {
        throw WireError("a pid must be greater than 0");
    }
    return static_cast<Pid>(pid);
}

// The pid of an application of the desk (running, unless `anyState`).
Pid knownPidAt(const sim::Desktop& d, const Json& r, bool anyState = false) {
    // hang and revive pass anyState, so they also reach applications that have terminated. The
    // other callers refuse a pid whose application has terminated, and every caller refuses a pid
    // the desk does not know.
    const Pid pid = pidAt(r);
    const auto app = d.app(pid);
    if (!app || (!anyState && app->terminated)) {
        throw WireError("no " + std::string(anyState ? "" : "running ") + "application with pid " +
                        std::to_string(pid));
    }
    return pid;
}

cg::WindowNumber numberAt(const Json& r) {
    return integerAt<cg::WindowNumber>(r, "number");
}

// own marks windows held by a connected session. state and the window handler both build on this
// and add contents only for own windows.
Json windowJson(const sim::WindowState& w, bool own) {
    return Json{{"number", w.number},
                {"pid", w.pid},
                {"frame", toJson(w.frame)},
                {"axFrame", toJson(w.axFrame)},
                {"title", w.title},
                {"subrole", w.subrole},
                {"layer", w.layer},
                {"alpha", w.alpha},
                {"minimized", w.minimized},
                {"fullScreen", w.fullScreen},
                {"onScreen", w.onScreen},
                {"space", w.space ? Json(*w.space) : Json(nullptr)},
                {"document", w.document ? Json(*w.document) : Json(nullptr)},
                {"own", own}};
}

} // namespace

std::set<cg::WindowNumber> DeskService::ownWindows() {
    std::set<cg::WindowNumber> own;
    // This takes lock_ for the session map and then each session's lock in turn, in that order. It
    // returns a copy, so callers use the result with no lock held.
    std::lock_guard held(lock_);
    for (const auto& [id, s] : sessions_) {
        std::lock_guard sessionHeld(s->lock);
        own.insert(s->windows.begin(), s->windows.end());
    }
    return own;
}

Json DeskService::state(bool images) {
    auto& d = *desk_;
    const auto screens = d.wsScreens();
    // The first screen's height anchors the conversion of visible frames below; with no screens it
    // is 0.
    const double mainHeight = screens.empty() ? 0 : screens.front().frame.size.height;
    Json displays = Json::array();
    for (const auto id : d.cgActiveDisplays()) {
        Json display{{"id", id}, {"frame", toJson(d.cgDisplayBounds(id))}};
        for (const auto& s : screens) {
            if (s.number == id) {
                // This measures y down from the top of the first screen's height instead of up
                // from its bottom. With mainHeight 900, a visible frame at y 0 with height 875
                // becomes y 25.
                display["visibleFrame"] =
                    toJson(corvane::Rect{s.visibleFrame.origin.x,
                                         mainHeight - s.visibleFrame.origin.y - s.visibleFrame.size.height,
                                         s.visibleFrame.size.width, s.visibleFrame.size.height});
                display["name"] = s.localizedName;
                display["scale"] = s.backingScaleFactor;
            }
        }
        // A display with no UUID gets an empty string.
        display["uuid"] = d.cgDisplayUUID(id).value_or("");
        display["spaces"] = d.spaces(id);
        display["currentSpace"] = d.currentSpace(id) ? Json(*d.currentSpace(id)) : Json(nullptr);
        displays.push_back(display);
    }
    // ownWindows takes lock_ itself, so it is called outside the block below, where lock_ is held
    // only long enough to copy hung_.
    const std::set<cg::WindowNumber> own = ownWindows();
    std::set<Pid> hung;
    {
        std::lock_guard held(lock_);
        hung = hung_;
    }
    Json apps = Json::array();
    for (const auto& a : d.wsRunningApplications()) {
        Json app = toJson(a);
        app["hung"] = hung.count(a.pid) > 0;
        apps.push_back(app);
    }
    Json announcements = Json::array();
    for (const auto& a : d.announcements()) {
        announcements.push_back(Json{{"pid", a.pid}, {"text", a.text}, {"priority", a.priority}});
    }
    Json windows = Json::array();
    for (const auto n : d.windowOrder()) {
        if (d.hasWindow(n)) {
            // Numbers in windowOrder that no longer name a window are skipped. Contents, with
            // images only when asked for, are merged into own windows only.
            Json window = windowJson(d.window(n), own.count(n) > 0);
            if (own.count(n)) {
                window.update(windowContentsJson(n, images));
            }
            windows.push_back(std::move(window));
        }
    }
    return Json{{"displays", displays},
                {"applications", apps},
                {"windows", windows},
                {"pointer", toJson(d.cgPointerLocation())},
                {"trusted", d.axIsProcessTrusted(false)},
                {"announcements", announcements},
                {"beeps", d.beeps()},
                {"keys", keyFatesJson(d)}};
}

void DeskService::addControlHandlers() {
    auto& d = desk_;
    auto& h = handlers_;
    h["state"] = [this](Peer&, const Json& r) {
        // images is optional, and a missing key means false.
        return Json{{"state", state(r.contains("images") && boolAt(r, "images"))}};
    };
    h["window"] = [this, d](Peer&, const Json& r) {
        const cg::WindowNumber n = numberAt(r);
        if (!d->hasWindow(n)) {
            throw WireError("no window " + std::to_string(n));
        }
        const bool own = ownWindows().count(n) > 0;
        Json window = windowJson(d->window(n), own);
        if (own) {
            window.update(windowContentsJson(n, false));
        }
        return Json{{"window", window}};
    };

    // Applications.
    h["addApp"] = [this, d](Peer&, const Json& r) {
        Json given = r;
        if (!given.contains("pid")) {
            // The next pid that no application of the desk has.
            Pid pid = 1000;
            // With running pids 1000 and 1204, the new pid is 1205; with no running applications
            // it is 1000.
            for (const auto& a : d->wsRunningApplications()) {
                pid = std::max(pid, a.pid + 1);
            }
            given["pid"] = pid;
        }
        sim::AppSpec spec = appSpecFromJson(given);
        addApplication(*d, spec);
        // value reads watch with a default of false, so an absent key starts no watch.
        if (given.value("watch", false)) {
            // The application is a real process: when it ends, it quits.
            std::weak_ptr<sim::Desktop> weak = d;
            const Pid pid = spec.pid;
            auto watch = platform::scheduler().watchProcessExit(pid, [weak, pid] {
                // The quit runs on the global queue rather than inside the scheduler's callback.
                platform::dispatch::async(platform::dispatch::globalQueue(), [weak, pid] {
                    if (auto desk = weak.lock()) {
                        desk->quit(pid);
                    }
                });
            });
            // The watch is stored per pid under lock_, and quit below erases it along with the
            // hung mark.
            std::lock_guard held(lock_);
            exitWatches_[pid] = watch;
        }
        return Json{{"pid", spec.pid}};
    };
    h["quit"] = [this, d](Peer&, const Json& r) {
        const Pid pid = knownPidAt(*d, r);
        d->quit(pid);
        std::lock_guard held(lock_);
        exitWatches_.erase(pid);
        // hung_ only feeds the hung field that state reports, so it is cleared here together with
        // the watch.
        hung_.erase(pid);
        return Json::object();
    };
    h["hang"] = [this, d](Peer&, const Json& r) {
        // anyState lets a terminated application still be marked hung; hung_ keeps the mark for
        // state to report.
        const Pid pid = knownPidAt(*d, r, true);
        d->hang(pid);
        std::lock_guard held(lock_);
        hung_.insert(pid);
        return Json::object();
    };
    h["revive"] = [this, d](Peer&, const Json& r) {
        const Pid pid = knownPidAt(*d, r, true);
        d->recover(pid);
        std::lock_guard held(lock_);
        hung_.erase(pid);
        return Json::object();
    };
    h["activate"] = [d](Peer&, const Json& r) { return Json{{"done", d->wsActivate(knownPidAt(*d, r))}}; };
    h["hide"] = [d](Peer&, const Json& r) { return Json{{"done", d->wsHide(knownPidAt(*d, r))}}; };
    h["unhide"] = [d](Peer&, const Json& r) { return Json{{"done", d->wsUnhide(knownPidAt(*d, r))}}; };
    h["trust"] = [d](Peer&, const Json& r) {
        d->setTrusted(boolAt(r, "on"));
        return Json::object();
    };

    // Windows, as their applications would change them.
    auto displayOfSpace = [d](sim::SpaceId space) {
        // Finds the active display that owns a Space. switchSpace uses the result to pick the
        // display, while addWindow and moveToSpace call it only to check the Space and throw
        // WireError when no display has it.
        for (const auto id : d->cgActiveDisplays()) {
            const auto spaces = d->spaces(id);
            if (std::find(spaces.begin(), spaces.end(), space) != spaces.end()) {
                return id;
            }
        }
        throw WireError("no Space " + std::to_string(space));
    };
    h["addWindow"] = [d, displayOfSpace](Peer&, const Json& r) {
        const Pid pid = knownPidAt(*d, r);
        const sim::WindowSpec spec = windowSpecFromJson(r);
        // A given Space must exist on some active display, or WireError is thrown before any
        // window is made.
        if (spec.space) {
            displayOfSpace(*spec.space);
        }
        return Json{{"number", addWindow(*d, pid, spec)}};
    };
    auto existing = [d](const Json& r) {
        // This check is shared by the window handlers below: the number must name a window the
        // desk has.
        const cg::WindowNumber n = numberAt(r);
        if (!d->hasWindow(n)) {
            throw WireError("no window " + std::to_string(n));
        }
        return n;
    };
    h["removeWindow"] = [d, existing](Peer&, const Json& r) {
        d->destroyWindow(existing(r));
        return Json::object();
    };
    h["setFrame"] = [d, existing](Peer&, const Json& r) {
        const cg::WindowNumber n = existing(r);
        // Starting from the current frame means a request with only origin keeps the size, and one
        // with only size keeps the origin.
        auto frame = d->window(n).frame;
        if (r.contains("origin")) {
            frame.origin = pointFromJson(r.at("origin"));
        }
        if (r.contains("size")) {
            frame.size = sizeFromJson(r.at("size"));
        }
        d->setFrameByApp(n, frame);
        return Json::object();
    };
    h["setTitle"] = [d, existing](Peer&, const Json& r) {
        d->setTitle(existing(r), stringAt(r, "title"));
        return Json::object();
    };
    h["raise"] = [d, existing](Peer&, const Json& r) {
        d->raiseByApp(existing(r));
        return Json::object();
    };
    h["minimize"] = [d, existing](Peer&, const Json& r) {
        // existing runs inside whichever branch is taken, so an unknown number throws before
        // either call is made.
        boolAt(r, "on") ? d->minimize(existing(r)) : d->deminimize(existing(r));
        return Json::object();
    };

    // Spaces.
    h["switchSpace"] = [d, displayOfSpace](Peer&, const Json& r) {
        // uintAt reads the Space, and the switch is made on the display that holds it.
        const sim::SpaceId space = uintAt(r, "space");
        d->switchSpace(displayOfSpace(space), space);
        return Json::object();
    };
    h["addSpace"] = [d](Peer&, const Json& r) {
        const auto display = integerAt<cg::DisplayId>(r, "display");
        const auto ids = d->cgActiveDisplays();
        if (std::find(ids.begin(), ids.end(), display) == ids.end()) {
            throw WireError("no display " + std::to_string(display));
        }
        // A display already at maxSpacesPerDisplay or more gets no new Space.
        if (d->spaces(display).size() >= maxSpacesPerDisplay) {
            throw WireError("display " + std::to_string(display) + " has " +
                            std::to_string(maxSpacesPerDisplay) + " Spaces already");
        }
        return Json{{"space", d->addSpace(display)}};
    };
    h["moveToSpace"] = [d, existing, displayOfSpace](Peer&, const Json& r) {
        const sim::SpaceId space = uintAt(r, "space");
        // The Space is checked before the window, so a bad Space is reported even when the window
        // number is also wrong.
        displayOfSpace(space);
        d->moveToSpace(existing(r), space);
        return Json::object();
    };

    // These two calls register the input and launch handlers into the same handlers_ map.
    addControlInputHandlers();
    addControlLaunchHandlers();
    h["disableTaps"] = [d](Peer&, const Json& r) {
        // A missing byUserInput key means the timeout reason.
        d->disableTaps(r.contains("byUserInput") && boolAt(r, "byUserInput") ? cg::tapDisabledByUserInput
                                                                             : cg::tapDisabledByTimeout);
        return Json::object();
    };
    h["postNotification"] = [d](Peer&, const Json& r) {
        d->postNotification(notificationFromString(stringAt(r, "name")));
        return Json::object();
    };
}

} // namespace corvane::desk
