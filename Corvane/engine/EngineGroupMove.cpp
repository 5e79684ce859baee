/*
 * Moves a tab group's shown window to follow a drag. The begin phase records the window's starting
 * rectangle and cancels pending settle work for the group. Each later phase turns the drag delta
 * into a target origin that is rounded to whole points and kept below the bar strip.
 * applyGroupMove runs one move step at a time: it moves the window on a background queue, waits
 * briefly for it to arrive, moves the bar panel to match, and reports back on the main queue.
 * groupMoveStepDone clears the busy flag and starts the next step, so targets that arrive during a
 * step collapse into the newest one.
 */
#include "Corvane/engine/Engine.h"

#include "platform/dispatch/Dispatch.h"

#include <cmath>

namespace corvane::app {

namespace dispatch = platform::dispatch;
using std::chrono::milliseconds;

namespace {

// How long a move step waits for the window server to show the window where it was put.
constexpr milliseconds arriveWait{40};
// Pause between window reads while waiting for the window to arrive.
constexpr milliseconds arrivePoll{1};
// Difference, in points on each axis, that still counts as arrived.
constexpr double arriveSlack = 0.5;
// Delay given to settle once the drag has ended.
constexpr milliseconds moveEndSettle{20};

// The nearest whole point, halves upward: a drag moves a window by the same whole points on every display,
// also on those left of or above the main one, where coordinates are negative.
double wholePoint(double v) {
    // Adding a half and flooring sends halves toward positive infinity on both sides of zero: 2.5
    // becomes 3 and -3.5 becomes -3, where std::round would give -4.
    return std::floor(v + 0.5);
}

} // namespace

void Engine::moveGroup(const core::Uuid& id, core::DragPhase phase, Point delta) {
    dispatch::assertMain();
    if (phase == core::DragPhase::began) {
        // A second begin during a move is ignored, so the first drag's start rectangle stays in
        // use.
        if (groupMove) {
            return;
        }
        const auto gi = groupIndex(id);
        const auto shown = gi ? groups[*gi].activeTab() : std::nullopt;
        // Without an awake shown tab in a responsive application, no move state is made, and the
        // later phases for this id return early.
        if (!shown || !shown->isAwake() || isStalled(shown->pid)) {
            return;
        }
        const auto info = core::windowInfo(shown->windowID);
        if (!info) {
            return;
        }
        // Pending settle work is cancelled so that it cannot reposition the group in the middle of
        // the drag.
        if (const auto pending = settleWork.find(id); pending != settleWork.end()) {
            pending->second->cancel();
            settleWork.erase(pending);
        }
        // Deltas are measured from this start rectangle and are not added to one another.
        groupMove = GroupMove{id, info->rect, std::nullopt, false, false};
        dragging = id;
        hiddenFollow.clear();
        if (followLive) {
            parkHidden(groups[*gi], info->rect);
        }
        return;
    }
    if (!groupMove || groupMove->id != id) {
        return;
    }
    // Example: a start origin of (100, 50) with a delta of (30.4, -80) gives an origin of (130.4,
    // -30).
    const Rect r =
        Rect({groupMove->start.x() + delta.x, groupMove->start.y() + delta.y}, groupMove->start.size);
    const Rect area = usableArea(r);
    // The top is kept at least barHeight below the usable area's top. Continuing the example with
    // area.minY() = 25 and barHeight = 28 gives y = max(-30, 53) = 53 and x = 130.
    groupMove->want = Point{wholePoint(r.minX()), wholePoint(std::max(r.minY(), area.minY() + barHeight))};
    // Each phase overwrites this flag, so the last call decides whether applyGroupMove finishes
    // the move.
    groupMove->ended = phase == core::DragPhase::ended;
    applyGroupMove();
}

void Engine::applyGroupMove() {
    // While a step is in flight the new target waits in want, and groupMoveStepDone picks it up.
    if (!groupMove || groupMove->busy) {
        return;
    }
    const auto id = groupMove->id;
    const auto gi = groupIndex(id);
    const auto shown = gi ? groups[*gi].activeTab() : std::nullopt;
    const auto handle = shown ? windows.find(shown->windowID) : windows.end();
    if (groupMove->want && handle != windows.end()) {
        const Point to = *groupMove->want;
        // The target is cleared before dispatch, so only a newer target causes another step.
        groupMove->want.reset();
        groupMove->busy = true;
        bumpOurs();
        const auto b = bar(id);
        const auto panel = b ? std::optional(b->panelNumber()) : std::nullopt;
        // The weak pointer keeps the callback from reaching a destroyed engine. The window handle
        // and the bar mover are copied into the closure for the background thread.
        dispatch::async(dispatch::globalQueue(dispatch::QoS::userInteractive),
                        [weak = weak_from_this(), window = handle->second, to, panel,
                         moveBar = barFactory_.moveWindow, id] {
                            window.setPosition(to);
                            // The loop stops once both coordinates are within arriveSlack of the
                            // target or arriveWait has passed. On a timeout, seen holds the last
                            // reading, so the bar follows where the window really is.
                            const auto deadline = dispatch::deadlineAfter(arriveWait);
                            std::optional<Rect> seen;
                            while (true) {
                                const auto info = core::windowInfo(window.id);
                                if (!info) {
                                    // The window is gone: the bar stays where it is.
                                    seen.reset();
                                    break;
                                }
                                seen = info->rect;
                                if ((std::abs(seen->minX() - to.x) <= arriveSlack &&
                                     std::abs(seen->minY() - to.y) <= arriveSlack) ||
                                    dispatch::uptimeNanos() >= deadline) {
                                    break;
                                }
                                dispatch::sleep(arrivePoll);
                            }
                            // The bar moves only when the window was read, the group has a bar
                            // panel, and a mover is set.
                            if (seen && panel && moveBar) {
                                moveBar(*panel, seen->minX(), seen->minY());
                            }
                            // The main-queue callback is posted even when the window vanished, so
                            // busy is always cleared.
                            dispatch::async(dispatch::mainQueue(), [weak, id] {
                                if (auto self = weak.lock()) {
                                    self->groupMoveStepDone(id);
                                }
                            });
                        });
        return;
    }
    // If the drag has ended or the group is gone, the move is dropped and settled. Otherwise the
    // state is kept until the next delta arrives.
    if (groupMove->ended || !gi) {
        groupMove.reset();
        settle(id, true, moveEndSettle);
    }
}

void Engine::groupMoveStepDone(const core::Uuid& id) {
    // A step that finishes after its move was reset or replaced by another drag does nothing.
    if (!groupMove || groupMove->id != id) {
        return;
    }
    groupMove->busy = false;
    followStep(id);
    applyGroupMove();
}

} // namespace corvane::app
