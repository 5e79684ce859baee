/*
 * Runs the drag input's state machine on one serial queue. A listen-only tap hands each
 * left-button press, drag and release, and each modifier change, to tapEvent, which only queues a
 * block. handle keeps the press's bookkeeping in dragging_ and latest_ and turns it into core
 * events for feed, which passes them to the grouper. Drag samples are limited to one per sample
 * period, and a repeating timer on the same queue sends a held sample, reports ticks and ends a
 * press whose release was missed. Each action the grouper answers is posted to the main queue with
 * the rectangle that previewRect finds in the last window list.
 */
#include "Corvane/input/DragInput.h"

#include <cmath>
#include <limits>
#include <utility>

namespace corvane::app {

namespace cg = platform::cg;
namespace dispatch = platform::dispatch;

namespace {

// Any other event type that reaches tapEvent falls to its default case and is ignored.
constexpr cg::EventMask mouseMask = cg::maskBit(cg::leftMouseDown) | cg::maskBit(cg::leftMouseDragged) |
                                    cg::maskBit(cg::leftMouseUp) | cg::maskBit(cg::flagsChanged);
// Start value of lastDragAt_: now() minus minus infinity is infinite, so the first drag of each
// press passes the period check and is sent at once.
constexpr double never = -std::numeric_limits<double>::infinity();
// The period in seconds (25 ms gives 0.025), so it can be compared with now()'s uptime seconds.
constexpr double samplePeriodSeconds = std::chrono::duration<double>(DragInput::samplePeriod).count();

// A window whose origin moved while its size stayed: dragged by its title bar, not resized by an edge.
bool movedWithoutResize(const corvane::Rect& before, const corvane::Rect& now) {
    // A shift or size change below one point counts as none, so sub-point rounding in reported
    // frames changes nothing. Example: origin (100,50) to (130,50) with an equal size gives true,
    // and a width going from 800 to 801 gives false.
    const bool moved = std::abs(now.x() - before.x()) >= 1 || std::abs(now.y() - before.y()) >= 1;
    const bool sameSize =
        std::abs(now.width() - before.width()) < 1 && std::abs(now.height() - before.height()) < 1;
    return moved && sameSize;
}

// The smallest rectangle holding both: (0,0,10,10) and (5,5,10,10) give (0,0,15,15).
corvane::Rect united(const corvane::Rect& a, const corvane::Rect& b) {
    const double minX = std::min(a.minX(), b.minX());
    const double minY = std::min(a.minY(), b.minY());
    return {minX, minY, std::max(a.maxX(), b.maxX()) - minX, std::max(a.maxY(), b.maxY()) - minY};
}

} // namespace

DragInput::DragInput(Sources sources, Emit emit, std::int32_t ownPID)
    : sources_(std::move(sources)),
      queue_(dispatch::serialQueue("corvane.drag", dispatch::QoS::userInteractive)), ownPID_(ownPID),
      lastDragAt_(never) {
    // Every action is posted rather than called, so the drag queue never waits for the owner;
    // because one serial queue posts them, they arrive in feed's order.
    emit_ = [emit = std::move(emit)](const core::DragAction& action,
                                     const std::optional<corvane::Rect>& rect) {
        dispatch::async(dispatch::mainQueue(), [emit, action, rect] {
            dispatch::assertMain();
            if (emit) {
                emit(action, rect);
            }
        });
    };
}

// The input is built under a shared_ptr before the tap exists, because the tap's closure and
// weak_from_this need shared ownership; the tap is created but not started.
std::shared_ptr<DragInput> DragInput::make(Sources sources, Emit emit, std::int32_t ownPID) {
    std::shared_ptr<DragInput> input(new DragInput(std::move(sources), std::move(emit), ownPID));
    input->tap_ = std::make_unique<EventTap>(
        "끌기", mouseMask, cg::TapOptions::listenOnly,
        [weak = std::weak_ptr(input), queue = input->queue_](cg::EventType type, const cg::Event& event) {
            return tapEvent(weak, queue, type, event);
        });
    return input;
}

// Destroying the tap stops and joins its thread, so no new blocks are queued; blocks already
// queued hold weak references and do nothing once the input is gone.
DragInput::~DragInput() {
    tap_.reset();
    if (timer_) {
        timer_->cancel();
    }
}

// Queued rather than set directly, so the grouper's settings change between events and never while
// one is being handled.
void DragInput::configure(std::optional<core::Modifier> modifier, double hold) {
    dispatch::async(queue_, [weak = weak_from_this(), modifier, hold] {
        if (auto self = weak.lock()) {
            self->grouper_.modifier = modifier;
            self->grouper_.hold = hold;
        }
    });
}

// The reset is queued behind every block the tap queued before stopping, so it runs last.
void DragInput::stop() {
    tap_->stop();
    dispatch::async(queue_, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->reset();
        }
    });
}

bool DragInput::tapEvent(const std::weak_ptr<DragInput>& weak, const dispatch::Queue& queue,
                         cg::EventType type, const cg::Event& event) {
    Kind kind;
    corvane::Point location;
    core::ModifierSet mods;
    // Presses carry no modifiers and flag changes carry no location; both stay
    // default-constructed.
    switch (type) {
    case cg::leftMouseDown:
        kind = Kind::down;
        location = event.location;
        break;
    case cg::leftMouseDragged:
        kind = Kind::dragged;
        location = event.location;
        mods = EventTap::modifiers(event.flags);
        break;
    case cg::leftMouseUp:
        kind = Kind::up;
        location = event.location;
        mods = EventTap::modifiers(event.flags);
        break;
    case cg::flagsChanged:
        kind = Kind::flags;
        mods = EventTap::modifiers(event.flags);
        break;
    default:
        return false;
    }
    // Only a queued block: the tap thread touches no field and takes no lock, so the system never waits.
    if (!weak.expired()) {
        dispatch::async(queue, [weak, kind, location, mods = std::move(mods)] {
            if (auto self = weak.lock()) {
                self->handle(kind, location, mods);
            }
        });
    }
    // False passes every event on.
    return false;
}

void DragInput::handle(Kind kind, corvane::Point location, const core::ModifierSet& mods) {
    switch (kind) {
    case Kind::down: {
        // A new press starts clean: the timer, the held sample and the tracked window of an
        // earlier press whose release was lost are dropped.
        cancelTimer();
        latest_.reset();
        dragging_.reset();
        auto hit = sources_.windowAt ? sources_.windowAt(location) : std::nullopt;
        // A press on empty space or on this process's windows still feeds a windowless down, and
        // because dragging_ stays empty its drags and release are not tracked.
        if (!hit || hit->pid == ownPID_) {
            feed(core::DragEvent::down(std::nullopt));
            return;
        }
        // Only a groupable window that is in no group is tracked. Its rect at press time is what
        // movedWithoutResize later compares the window's frames against.
        if (hit->window.groupable && !hit->window.group) {
            dragging_ = Dragging{hit->window.id, hit->window.rect};
        }
        feed(core::DragEvent::down(hit->window));
        return;
    }
    case Kind::dragged:
        if (!dragging_) {
            return;
        }
        // Only the newest sample is held; an unsent earlier one is overwritten.
        latest_ = Sample{location, mods};
        if (useTimer_ && !timer_) {
            startTimer();
        }
        // With a 25 ms period, a drag 10 ms after the last send is only held and goes out with the
        // timer or a later drag; a drag 30 ms after is sent at once.
        if (now() - lastDragAt_ >= samplePeriodSeconds) {
            sendDrag();
        }
        return;
    case Kind::up:
        if (!dragging_) {
            feed(core::DragEvent::up());
            return;
        }
        // The release point becomes the final sample and is sent before the up, so the grouper
        // sees where the drag ended.
        latest_ = Sample{location, mods};
        sendDrag();
        finish();
        return;
    case Kind::flags:
        if (!dragging_) {
            return;
        }
        // A held, unsent sample takes the new modifiers as well, so it is not sent with the old
        // ones.
        if (latest_) {
            latest_->mods = mods;
        }
        feed(core::DragEvent::modifiers(mods, now()));
        return;
    }
}

void DragInput::sendDrag() {
    if (!latest_ || !dragging_) {
        return;
    }
    // Taking the sample out means the same sample is never sent twice.
    const Sample sample = *std::exchange(latest_, std::nullopt);
    const double t = now();
    lastDragAt_ = t;
    // The list is kept for previewRect, which looks up rectangles in it.
    lastWindows_ = sources_.windows ? sources_.windows() : std::vector<core::ScreenWindow>{};
    const auto frame = sources_.frame ? sources_.frame(dragging_->id) : std::nullopt;
    const bool moved = frame && movedWithoutResize(dragging_->rect, *frame);
    feed(core::DragEvent::drag(sample.point, t, sample.mods, moved, lastWindows_));
}

void DragInput::finish() {
    feed(core::DragEvent::up());
    cancelTimer();
    dragging_.reset();
    latest_.reset();
    // Lets the next press's first drag pass the period check at once.
    lastDragAt_ = never;
}

void DragInput::tick() {
    // With no tracked press the timer has nothing to do and cancels itself.
    if (!dragging_) {
        cancelTimer();
        return;
    }
    // The tap can miss a release (switched off for a moment): the button state tells.
    if (useTimer_ && !(cg::pressedMouseButtons() & cg::leftButtonBit)) {
        finish();
        return;
    }
    if (latest_) {
        sendDrag();
        return;
    }
    // With no sample held, a tick still gives the grouper the time while the pointer stands still.
    feed(core::DragEvent::tick(now()));
}

void DragInput::feed(const core::DragEvent& event) {
    // One event may yield several actions, and each is emitted with its own rectangle.
    for (const auto& action : grouper_.handle(event)) {
        emit_(action, previewRect(action));
    }
}

// A window target gives that window's rect from the last list, or none; a group target gives the
// union of the listed windows with that key, or none if there are none; a Group action for the
// tracked window gives its press-time rect.
std::optional<corvane::Rect> DragInput::previewRect(const core::DragAction& action) const {
    if (const auto* preview = std::get_if<core::DragAction::Preview>(&action.value)) {
        if (const auto* window = std::get_if<core::DropTarget::Window>(&preview->target.value)) {
            for (const auto& w : lastWindows_) {
                if (w.id == window->id) {
                    return w.rect;
                }
            }
            return std::nullopt;
        }
        const int key = std::get<core::DropTarget::Group>(preview->target.value).key;
        std::optional<corvane::Rect> area;
        for (const auto& w : lastWindows_) {
            if (w.group == key) {
                // Windows (0,0,100,100) and (50,0,100,100) with the same key give (0,0,150,100).
                area = area ? united(*area, w.rect) : w.rect;
            }
        }
        return area;
    }
    if (const auto* group = std::get_if<core::DragAction::Group>(&action.value)) {
        if (dragging_ && dragging_->id == group->dragged) {
            return dragging_->rect;
        }
    }
    return std::nullopt;
}

void DragInput::startTimer() {
    // The timer runs on the drag queue, so tick is ordered with the events. It first fires after
    // one period and then once per period, and its weak capture keeps it from holding the input
    // alive.
    timer_ = dispatch::TimerSource::make(queue_);
    timer_->setHandler([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->tick();
        }
    });
    timer_->scheduleAfter(samplePeriod, std::chrono::nanoseconds(samplePeriod), timerLeeway);
    timer_->resume();
}

void DragInput::cancelTimer() {
    // timer_ is cleared before the cancel, so a second call does nothing.
    if (auto timer = std::exchange(timer_, nullptr)) {
        timer->cancel();
    }
}

void DragInput::reset() {
    cancelTimer();
    dragging_.reset();
    latest_.reset();
    // A windowless down, the same event a press on empty space feeds, rather than an up.
    feed(core::DragEvent::down(std::nullopt));
}

double DragInput::now() const {
    return uptimeSeconds();
}

} // namespace corvane::app
