/*
 * Tracks a mouse press on a grouped window and keeps the group's tab bar following that window
 * while it is dragged. pressBegan finds the pressed window, records a Press and starts a repeating
 * main-queue timer. On each pressTick the button and the window's frame are read, followStep runs
 * whenever the frame changed, and the timer slows after half a second without movement. pressEnded
 * stops the timer, makes one last follow step if the window moved and settles the group. endMoves
 * clears the press, drag and pending follow or park state when a group or window goes away.
 */
#include "Corvane/engine/Engine.h"

#include "platform/cg/Event.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>

namespace corvane::app {

namespace dispatch = platform::dispatch;
using std::chrono::milliseconds;

namespace {

// How long a press waits for the pressed window to come to the front before ordering the strip behind it.
constexpr milliseconds frontWait{80};
// A press within this far below the window's top edge is in the title-bar band: dragging it parks the tabs.
constexpr double titleBand = 40;
// Poll period while the window moves; idleTick is the slower period used once the window has stood
// still for idleAfterNanos (500 ms).
constexpr milliseconds fastTick{3};
constexpr milliseconds idleTick{30};
constexpr std::uint64_t idleAfterNanos = 500'000'000;
// Delays handed to settle: pressEndSettle after the button is let go, and stepSettle after a
// follow step that no press or group move on the same group owns.
constexpr milliseconds pressEndSettle{20};
constexpr milliseconds stepSettle{300};

} // namespace

void Engine::pressBegan(Point point) {
    dispatch::assertMain();
    auto list = frontWindows();
    // The first window in the list that contains the point is taken as the pressed one. A press on
    // no window, or on a window that is not the awake shown tab of a group, is ignored.
    const auto hit = std::find_if(list.begin(), list.end(),
                                  [point](const core::Win& w) { return w.rect.contains(point); });
    if (hit == list.end()) {
        return;
    }
    const core::Win h = *hit;
    const auto group = std::find_if(groups.begin(), groups.end(), [&h](const core::TabGroup& g) {
        const auto shown = g.activeTab();
        return shown && shown->windowID == h.id && shown->isAwake();
    });
    if (group == groups.end()) {
        return;
    }
    const auto id = group->id;
    // When the pressed window is not yet first in the list, this waits up to frontWait for it to
    // get there and then orders the group's bar against it.
    if (list.front().id != h.id) {
        waitForFront(
            std::move(list), [&h](const core::Win& w) { return w.id == h.id; }, frontWait);
        if (const auto b = bar(id)) {
            b->orderBehind(h.id);
        }
    }
    // strip is true when the press is less than titleBand below the top edge. With minY 100, a
    // press at y 130 gives 140 > 130, which is in the band; a press at y 150 is not. lastMove
    // starts at the press, so the idle countdown starts now.
    press =
        Press{id, h.id, h.rect, h.rect.minY() + titleBand > point.y, false, dispatch::uptimeNanos(), false};
    hiddenFollow.clear();
    stopPressTimer();
    // Any earlier timer is cancelled, and the new one fires its first tick at once.
    armPressTimer(fastTick, true);
}

void Engine::stopPressTimer() {
    if (pressTimer) {
        pressTimer->cancel();
        pressTimer.reset();
    }
}

// The timer is created once, and its handler holds only a weak reference, so ticks after the
// engine is destroyed do nothing. Later calls only reschedule it. With now set, the first tick
// fires immediately and then repeats every period.
void Engine::armPressTimer(std::chrono::nanoseconds period, bool now) {
    if (!pressTimer) {
        pressTimer = dispatch::TimerSource::make(dispatch::mainQueue());
        pressTimer->setHandler([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->pressTick();
            }
        });
        pressTimer->scheduleAfter(now ? std::chrono::nanoseconds(0) : period, period);
        pressTimer->resume();
        return;
    }
    pressTimer->scheduleAfter(now ? std::chrono::nanoseconds(0) : period, period);
}

void Engine::pressTick() {
    if (!press) {
        stopPressTimer();
        return;
    }
    const Press p = *press;
    // Bit 0 of the pressed-button mask is the primary button. Once it is clear, the press ends
    // here on the next tick.
    if ((platform::cg::pressedMouseButtons() & 1U) == 0) {
        pressEnded();
        return;
    }
    const auto info = core::windowInfo(p.window);
    const auto now = dispatch::uptimeNanos();
    // An unreadable or unchanged frame counts as no movement. After 500 ms of that, the timer is
    // slowed once; the slow flag keeps it from being rearmed on every tick.
    if (!info || info->rect == p.last) {
        if (!p.slow && now - p.lastMove > idleAfterNanos) {
            press->slow = true;
            armPressTimer(idleTick, false);
        }
        return;
    }
    if (p.slow) {
        armPressTimer(fastTick, false);
    }
    press->last = info->rect;
    press->lastMove = now;
    press->slow = false;
    // The first real movement starts the drag. When the press was in the title band and followLive
    // is on, the hidden tabs are parked at the window's new frame.
    if (!p.moved) {
        press->moved = true;
        dragging = p.id;
        log("끌기 시작");
        if (const auto gi = groupIndex(p.id); p.strip && followLive && gi) {
            parkHidden(groups[*gi], info->rect);
        }
    }
    followStep(p.id);
}

void Engine::pressEnded() {
    stopPressTimer();
    if (!press) {
        return;
    }
    const Press p = *press;
    // Catches a move made between the last tick and the release, so the bar ends where the window
    // ended.
    if (const auto info = core::windowInfo(p.window); info && info->rect != p.last) {
        press->moved = true;
        dragging = p.id;
        followStep(p.id);
    }
    // moved is read before the press is cleared, so settle runs only for a press that actually
    // moved the window.
    const bool moved = press && press->moved;
    press.reset();
    if (moved) {
        settle(p.id, true, pressEndSettle);
    }
}

// Reads the frame of the group's shown tab, stores it in followed, moves the bar to that frame's
// top-left corner at barWidth, and carries hidden tabs along when followLive is on. Settling is
// left to a press or group move that owns this group, because each of them settles when it ends.
void Engine::followStep(const core::Uuid& id) {
    const auto gi = groupIndex(id);
    if (!gi) {
        // A group that no longer exists ends the drag on it.
        dragging.reset();
        return;
    }
    const core::TabGroup& g = groups[*gi];
    const auto shown = g.activeTab();
    const auto info = shown ? core::windowInfo(shown->windowID) : std::nullopt;
    if (!info) {
        return;
    }
    followed = info->rect;
    if (const auto b = bar(id)) {
        b->move(info->rect.minX(), info->rect.minY(), barWidth(g, info->rect));
    }
    if (followLive) {
        followHidden(id, info->rect);
    }
    if (!(press && press->id == id) && !(groupMove && groupMove->id == id)) {
        settle(id, true, stepSettle);
    }
}

void Engine::endMoves(std::optional<core::Uuid> group, std::optional<std::uint32_t> window) {
    // A window-only call ends the press on that window and returns; a group call also drops every
    // move state held for that group.
    if (window && press && press->window == *window) {
        // The pressed window is gone: the press ends as with the button, settling what moved.
        pressEnded();
    }
    if (!group) {
        return;
    }
    if (press && press->id == *group) {
        stopPressTimer();
        press.reset();
    }
    if (dragging == *group) {
        dragging.reset();
        hiddenFollow.clear();
    }
    if (groupMove && groupMove->id == *group) {
        groupMove.reset();
    }
    if (followWant && followWant->first == *group) {
        followWant.reset();
    }
    if (parkWant && parkWant->first == *group) {
        parkWant.reset();
    }
}

} // namespace corvane::app
