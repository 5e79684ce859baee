// The window server of the simulated desktop: window list, displays, private functions, posted events,
// event taps and this process's own windows.
#include "platform/cg/DockSwipe.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopState.h"

#include <algorithm>

namespace platform::sim {

namespace {

// The connection id the simulated window server hands out.
constexpr cg::ConnectionId simConnection = 0x5D03;

namespace swipe = cg::dockSwipe;

// Reads four bytes starting at at as a little-endian value, least significant byte first; the
// caller must keep at + 3 inside b. For bytes 01 02 03 04 the result is 0x04030201.
std::uint32_t readLE32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

struct Gesture {
    std::int64_t phase = 0;
    double progress = 0;
};

// The phase and progress of a dock swipe; from the appended raw records where the system reads them.
std::optional<Gesture> dockSwipe(const cg::Event& e, bool rawRecords) {
    // Anything that is not a dock-swipe gesture gives nullopt, so cgPostEvent handles it as
    // ordinary input.
    if (e.integerField(swipe::fieldEventType) != swipe::gestureEventType ||
        e.integerField(swipe::fieldGestureHIDType) != swipe::hidType) {
        return std::nullopt;
    }
    if (!rawRecords) {
        // Without raw records, phase and progress are read straight from the event's fields.
        return Gesture{e.integerField(swipe::fieldPhase), e.doubleField(swipe::fieldProgress)};
    }
    const auto& t = e.trailingData;
    constexpr std::size_t header = swipe::recordHeaderSize;
    // The record must be long enough for header plus body and carry the expected tag in bytes 2
    // and 3. The big-endian length in bytes 0 and 1 must equal the number of bytes after the
    // header; otherwise the event counts as no gesture.
    if (t.size() < header + swipe::recordBodySize || t[2] != swipe::recordTag[0] ||
        t[3] != swipe::recordTag[1] || (static_cast<std::size_t>(t[0]) << 8 | t[1]) != t.size() - header) {
        return std::nullopt;
    }
    // The phase sits in the top byte of the little-endian word, hence the shift by 24.
    const std::int64_t phase = readLE32(t, header + swipe::recordPhaseOffset) >> 24;
    const double progress =
        static_cast<std::int32_t>(readLE32(t, header + swipe::recordProgressOffset)) / swipe::fixedPointOne;
    return Gesture{phase, progress};
}

} // namespace

std::optional<cf::Array> Desktop::cgWindowList(cg::ListOptions options, cg::WindowNumber relativeTo) {
    std::lock_guard held(lock_);
    DesktopState& s = *state_;
    // A simulated failure makes the whole query fail, which is distinct from an empty list.
    if (s.windowListFails) {
        return std::nullopt;
    }
    // Pollers read the same list again and again between changes.
    if (s.listCache && s.listCache->generation == s.generation && s.listCache->options == options &&
        s.listCache->relativeTo == relativeTo) {
        // The cache is reused only while generation is unchanged and the options and relativeTo
        // match exactly.
        return s.listCache->list;
    }
    const bool above = options & cg::listOnScreenAboveWindow;
    const bool below = options & cg::listOnScreenBelowWindow;
    const bool including = options & cg::listIncludingWindow;
    // Asking for windows above or below another implies on-screen only, even without
    // listOnScreenOnly.
    const bool onScreenOnly = (options & cg::listOnScreenOnly) || above || below;
    // The whole order unless the list is relative to a window.
    const std::vector<cg::WindowNumber>* chosen = &s.order;
    std::vector<cg::WindowNumber> relative;
    if (above || below) {
        auto at = std::find(s.order.begin(), s.order.end(), relativeTo);
        // A relativeTo that is not in the order gives an empty list, not a failure.
        if (at == s.order.end()) {
            return cf::Array{};
        }
        if (above) {
            // s.order runs front to back, so the windows above the reference are the ones before
            // it.
            relative.assign(s.order.begin(), at);
        }
        if (including) {
            // The reference window goes between the two halves, so above, including and below
            // together keep the original order.
            relative.push_back(relativeTo);
        }
        if (below) {
            relative.insert(relative.end(), at + 1, s.order.end());
        }
        chosen = &relative;
    } else if (including) {
        // With only listIncludingWindow the list holds just that window, or nothing if no such
        // window exists.
        if (s.windows.count(relativeTo)) {
            relative.push_back(relativeTo);
        }
        chosen = &relative;
    }
    // One walk through the windows by number, then look-ups in a flat copy: a tree look-up per window
    // costs more than the rest of the list.
    std::vector<std::pair<cg::WindowNumber, const SimWindow*>> byNumber;
    byNumber.reserve(s.windows.size());
    // The windows map iterates in key order, so byNumber comes out sorted by number, which the
    // lower_bound below needs.
    for (const auto& [number, window] : s.windows) {
        byNumber.emplace_back(number, &window);
    }
    cf::Array list;
    list.reserve(chosen->size());
    for (cg::WindowNumber n : *chosen) {
        const auto at =
            std::lower_bound(byNumber.begin(), byNumber.end(), n,
                             [](const auto& entry, cg::WindowNumber m) { return entry.first < m; });
        if (at == byNumber.end() || at->first != n) {
            // A number in the order without a window is reported as an error rather than skipped.
            throw std::out_of_range("window list: no window " + std::to_string(n));
        }
        const SimWindow& w = *at->second;
        // Windows on negative layers count as desktop elements.
        if ((options & cg::listExcludeDesktopElements) && w.layer < 0) {
            continue;
        }
        // Visibility is computed once and used both for the filter and as the argument to
        // listEntry.
        const bool shown = s.onScreen(w);
        if (onScreenOnly && !shown) {
            continue;
        }
        list.emplace_back(s.listEntry(w, shown));
    }
    // The list is cached with the generation it was built from, so any later change that bumps
    // generation forces a rebuild.
    s.listCache = DesktopState::ListCache{s.generation, options, relativeTo, list};
    return list;
}

std::optional<cf::Array> Desktop::cgDescribeWindows(const std::vector<cg::WindowNumber>& numbers) {
    std::lock_guard held(lock_);
    const DesktopState& s = *state_;
    if (s.windowListFails) {
        return std::nullopt;
    }
    cf::Array list;
    for (cg::WindowNumber n : numbers) {
        auto it = s.windows.find(n);
        // Unknown numbers are skipped, so the result keeps the request's order but can be shorter
        // than the request.
        if (it != s.windows.end()) {
            list.emplace_back(s.listEntry(it->second));
        }
    }
    return list;
}

std::vector<cg::DisplayId> Desktop::cgActiveDisplays() {
    std::lock_guard held(lock_);
    std::vector<cg::DisplayId> ids;
    for (const auto& d : state_->displays) {
        ids.push_back(d.id);
    }
    return ids;
}

cg::DisplayId Desktop::cgMainDisplay() {
    std::lock_guard held(lock_);
    // With no displays the main display id is 0; otherwise the main display is the first one.
    return state_->displays.empty() ? 0 : state_->displays.front().id;
}

Rect Desktop::cgDisplayBounds(cg::DisplayId display) {
    std::lock_guard held(lock_);
    SimDisplay* d = state_->display(display);
    return d ? d->frame : Rect{};
}

std::optional<std::string> Desktop::cgDisplayUUID(cg::DisplayId display) {
    std::lock_guard held(lock_);
    SimDisplay* d = state_->display(display);
    return d ? std::optional(d->uuid) : std::nullopt;
}

std::optional<cg::DisplayId> Desktop::cgDisplayAtPoint(Point point) {
    std::lock_guard held(lock_);
    // Displays are checked in order, so where frames overlap the first match wins.
    for (const auto& d : state_->displays) {
        if (rectContains(d.frame, point)) {
            return d.id;
        }
    }
    return std::nullopt;
}

std::optional<cg::PrivateFunction> Desktop::cgLookupPrivateFunction(std::string_view name) {
    {
        std::lock_guard held(lock_);
        // Only names listed in privateNames are offered. The lock is dropped before the functions
        // are built; they take it themselves when called.
        if (!state_->privateNames.count(std::string(name))) {
            return std::nullopt;
        }
    }
    // The functions hold only a weak pointer, so once the Desktop is gone they return nothing or a
    // failure code.
    std::weak_ptr<Desktop> weak = weak_from_this();
    auto is = [&](std::string_view suffix) {
        // Each function answers to both the CGS and the SLS spelling of its name.
        return name == "CGS" + std::string(suffix) || name == "SLS" + std::string(suffix);
    };
    if (is("MainConnectionID")) {
        // Returns the same fixed connection id every time and needs no lock.
        return cg::MainConnectionIDFunction([] { return simConnection; });
    }
    if (is("CopyManagedDisplaySpaces")) {
        return cg::CopyManagedDisplaySpacesFunction([weak](cg::ConnectionId) -> std::optional<cf::Value> {
            auto desk = weak.lock();
            if (!desk) {
                return std::nullopt;
            }
            std::lock_guard held(desk->lock_);
            cf::Array displays;
            // Per display, in display order: its uuid, its spaces as id64 dictionaries, and its
            // current space.
            for (const auto& d : desk->state_->displays) {
                cf::Array spaces;
                for (SpaceId space : d.spaces) {
                    spaces.emplace_back(cf::Dictionary{{"id64", space}});
                }
                displays.emplace_back(cf::Dictionary{{"Display Identifier", d.uuid},
                                                     {"Spaces", std::move(spaces)},
                                                     {"Current Space", cf::Dictionary{{"id64", d.current}}}});
            }
            return cf::Value(std::move(displays));
        });
    }
    if (is("CopySpacesForWindows")) {
        return cg::CopySpacesForWindowsFunction(
            [weak](cg::ConnectionId, std::int32_t, const cf::Value& windows) -> std::optional<cf::Value> {
                auto desk = weak.lock();
                const cf::Array* numbers = windows.asArray();
                // A Desktop that is gone, or an argument that is not an array, gives nullopt.
                if (!desk || !numbers) {
                    return std::nullopt;
                }
                std::lock_guard held(desk->lock_);
                cf::Array spaces;
                for (const cf::Value& n : *numbers) {
                    auto number = n.asUInt32();
                    // Entries that are not UInt32 numbers, unknown windows and windows without a
                    // space are skipped, so the result can be shorter than the input.
                    SimWindow* w = number ? desk->state_->window(*number) : nullptr;
                    if (w && w->space) {
                        spaces.emplace_back(*w->space);
                    }
                }
                return cf::Value(std::move(spaces));
            });
    }
    if (is("MoveWindow")) {
        return cg::MoveWindowFunction([weak](cg::ConnectionId, cg::WindowNumber window, Point to) {
            auto desk = weak.lock();
            // Returns 0 on success and 1000 when the Desktop is gone or the window is not one of
            // this process's own.
            return desk && desk->cgMoveWindow(window, to) ? 0 : 1000;
        });
    }
    return std::nullopt;
}

std::optional<cg::Event> Desktop::cgCreateEvent() {
    cg::Event e;
    // The timestamp is taken before the lock; only the pointer location is read under it.
    e.timestamp = nowNanos();
    std::lock_guard held(lock_);
    e.location = state_->pointer;
    return e;
}

void Desktop::cgPostEvent(cg::TapLocation, const cg::Event& event) {
    std::unique_lock held(lock_);
    DesktopState& s = *state_;
    // Every posted event is logged, whether or not it is a gesture.
    s.posted.push_back(event);
    // From rawRecordMajorVersion on, the swipe is read from the trailing raw record instead of
    // from fields.
    const bool rawRecords = s.options.osVersion.major >= swipe::rawRecordMajorVersion;
    auto gesture = dockSwipe(event, rawRecords);
    if (!gesture) {
        held.unlock();
        // feed runs after the lock is released. Only events with a zero gesture-type field and a
        // real event type go through it; the rest are only logged.
        if (event.integerField(swipe::fieldEventType) == 0 && event.type != cg::nullEvent) {
            feed(event);
        }
        return;
    }
    // Only the end of a swipe switches spaces; earlier phases are only logged.
    if (gesture->phase != swipe::phaseEnded) {
        return;
    }
    // Natural scrolling (the default) turns the direction of the raw records round.
    auto natural = s.preferences.find("com.apple.swipescrolldirection");
    // A missing preference counts as natural scrolling, and only an explicit false keeps the raw
    // direction; field-based gestures are never flipped. Example: with raw progress 0.8 and
    // natural scrolling, forward is (true != true), which is false, so the swipe moves to the
    // previous space.
    const bool flipped = rawRecords && (natural == s.preferences.end() || natural->second.asBool() != false);
    const bool forward = (gesture->progress > 0) != flipped;
    SimDisplay* d = nullptr;
    for (auto& candidate : s.displays) {
        // Keeps the first display whose frame contains the pointer; later candidates cannot
        // replace an earlier match.
        d = d ? d : (rectContains(candidate.frame, s.pointer) ? &candidate : nullptr);
    }
    // Falls back to the first display when the pointer is on none.
    d = d ? d : (s.displays.empty() ? nullptr : &s.displays.front());
    if (!d) {
        return;
    }
    // A pending switch counts as the starting space, so two quick swipes move two spaces instead
    // of the same one twice.
    const SpaceId from = d->switching.value_or(d->current);
    auto at = std::find(d->spaces.begin(), d->spaces.end(), from);
    // There is no wrap-around: a swipe past the first or last space, or from a space the display
    // does not list, does nothing.
    if (at == d->spaces.end() || (forward && at + 1 == d->spaces.end()) ||
        (!forward && at == d->spaces.begin())) {
        return;
    }
    const SpaceId to = forward ? *(at + 1) : *(at - 1);
    // The target is recorded at once so further swipes build on it; the actual switch is an effect
    // that runs spaceSwitchDelay later.
    d->switching = to;
    s.out.effects.emplace_back(s.now() + static_cast<std::uint64_t>(s.options.spaceSwitchDelay.count()),
                               [weak = weak_from_this(), id = d->id, to] {
                                   if (auto desk = weak.lock()) {
                                       desk->withState([&](DesktopState& st) {
                                           if (SimDisplay* dd = st.display(id)) {
                                               // The pending marker is cleared only if no later
                                               // swipe replaced it, but the switch to this target
                                               // happens either way.
                                               if (dd->switching == to) {
                                                   dd->switching.reset();
                                               }
                                               st.switchSpace(*dd, to);
                                           }
                                       });
                                   }
                               });
    flush(held);
}

Point Desktop::cgPointerLocation() {
    std::lock_guard held(lock_);
    return state_->pointer;
}

std::uint32_t Desktop::cgPressedMouseButtons() {
    std::lock_guard held(lock_);
    return state_->buttons;
}

// Own windows.

cg::WindowNumber Desktop::cgCreateWindow(cg::WindowLevel level, const Rect& frame) {
    // ownPid never changes after construction.
    return createWindowFor(state_->options.ownPid, level, frame);
}

namespace {
SimWindow* ownWindow(DesktopState& s, cg::WindowNumber number) {
    SimWindow* w = s.window(number);
    // Windows of other processes are treated as absent, so each own-window operation below leaves
    // them untouched.
    return w && w->own ? w : nullptr;
}
} // namespace

void Desktop::cgDestroyWindow(cg::WindowNumber window) {
    withState([&](DesktopState& s) {
        if (ownWindow(s, window)) {
            s.destroy(window);
        }
    });
}

void Desktop::cgOrderWindow(cg::WindowNumber window, cg::WindowOrder order, cg::WindowNumber relativeTo) {
    withState([&](DesktopState& s) {
        SimWindow* w = ownWindow(s, window);
        // Ordering a window relative to itself is ignored.
        if (!w || window == relativeTo) {
            return;
        }
        // Any ordering call orders the window in, even after cgOrderOut.
        w->orderedIn = true;
        auto at = std::find(s.order.begin(), s.order.end(), relativeTo);
        if (relativeTo != cg::nullWindow && at != s.order.end()) {
            // The window is erased first and the reference searched again, because erasing can
            // shift it. Above inserts before the reference (nearer the front), below inserts after
            // it.
            std::erase(s.order, window);
            at = std::find(s.order.begin(), s.order.end(), relativeTo);
            s.order.insert(order == cg::WindowOrder::above ? at : at + 1, window);
        } else if (order == cg::WindowOrder::above) {
            // With no usable reference, above means the very front.
            s.placeInFront(window);
        } else {
            std::erase(s.order, window);
            auto behind = std::find_if(s.order.begin(), s.order.end(),
                                       [&](cg::WindowNumber n) { return s.windows.at(n).layer < w->layer; });
            s.order.insert(behind, window);
        }
    });
}

void Desktop::cgOrderFrontRegardless(cg::WindowNumber window) {
    withState([&](DesktopState& s) {
        if (SimWindow* w = ownWindow(s, window)) {
            w->orderedIn = true;
            s.placeInFront(window);
        }
    });
}

void Desktop::cgOrderOut(cg::WindowNumber window) {
    withState([&](DesktopState& s) {
        if (SimWindow* w = ownWindow(s, window)) {
            // The window stays in the order and in the map; only its ordered-in flag is cleared.
            w->orderedIn = false;
        }
    });
}

void Desktop::cgSetWindowLevel(cg::WindowNumber window, cg::WindowLevel level) {
    withState([&](DesktopState& s) {
        if (SimWindow* w = ownWindow(s, window)) {
            w->layer = level;
            // A level change also brings the window to the front.
            s.placeInFront(window);
        }
    });
}

void Desktop::cgSetWindowAlpha(cg::WindowNumber window, double alpha) {
    withState([&](DesktopState& s) {
        // A NaN alpha is ignored; any other value goes through clampedAlpha.
        if (SimWindow* w = ownWindow(s, window); w && !std::isnan(alpha)) {
            w->alpha = clampedAlpha(alpha);
        }
    });
}

void Desktop::cgSetWindowFrame(cg::WindowNumber window, const Rect& frame) {
    withState([&](DesktopState& s) {
        if (SimWindow* w = ownWindow(s, window); w && isFinite(frame)) {
            // frame and axFrame both get the new origin and a size constrained for this window.
            // Frames that are not finite are ignored.
            w->frame = w->axFrame = Rect{frame.origin, s.constrained(*w, frame.size)};
        }
    });
}

std::optional<Rect> Desktop::cgWindowFrame(cg::WindowNumber window) {
    std::lock_guard held(lock_);
    SimWindow* w = ownWindow(*state_, window);
    // Only own windows report a frame; any other number gives nullopt.
    return w ? std::optional(w->frame) : std::nullopt;
}

bool Desktop::cgMoveWindow(cg::WindowNumber window, Point topLeft) {
    std::lock_guard held(lock_);
    SimWindow* w = ownWindow(*state_, window);
    if (!w) {
        return false;
    }
    w->frame.origin = w->axFrame.origin = topLeft;
    // Bumps generation so that a cached window list is not reused after the move.
    ++state_->generation;
    return true;
}

// Event taps.

std::shared_ptr<cg::EventTap> Desktop::cgCreateEventTap(cg::TapLocation, cg::TapPlacement placement,
                                                        cg::TapOptions options, cg::EventMask mask,
                                                        cg::TapCallback callback) {
    return createEventTapFor(state_->options.ownPid, placement, options, mask, std::move(callback));
}

std::shared_ptr<cg::EventTap> Desktop::createEventTapFor(Pid owner, cg::TapPlacement placement,
                                                         cg::TapOptions options, cg::EventMask mask,
                                                         cg::TapCallback callback) {
    std::lock_guard held(lock_);
    // Without trust, or with an empty callback, no tap is made and nullptr is returned.
    if (!state_->trusted || !callback) {
        return nullptr;
    }
    auto tap = std::make_shared<SimEventTap>(TapIdentity{owner, state_->nextTap++}, options, mask,
                                             std::move(callback));
    // The list holds weak pointers, so taps live only as long as their callers keep them; dead
    // entries are pruned each time a tap is created.
    std::erase_if(state_->taps, [](const std::weak_ptr<void>& t) { return t.expired(); });
    // headInsert puts the new tap before all others; any other placement appends it.
    if (placement == cg::TapPlacement::headInsert) {
        state_->taps.push_front(tap);
    } else {
        state_->taps.push_back(tap);
    }
    return tap;
}

} // namespace platform::sim
