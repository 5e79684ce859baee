/*
 * Notices when a group's shown window has left its laid-out frame and puts it back. settle keeps
 * one pending follow per group on the main queue. recheckPlace compares the shown window's origin
 * with its layout frame and re-settles within a per-group budget. checkAfterSwitch also compares
 * size, falls back to the engine's own handle frame, and relayouts once per distinct wrong frame.
 * The checks return early during a drag or press, and recheckPlace and checkAfterSwitch also
 * return early before oursUntil.
 */
#include "Corvane/engine/Engine.h"

#include "core/log/EventLog.h"
#include "core/model/SplitGeometry.h"
#include "platform/dispatch/Dispatch.h"

#include <cmath>

namespace corvane::app {

namespace dispatch = platform::dispatch;
using core::EventLog;

namespace {

std::string rectText(const Rect& r) {
    return EventLog::int_(r.minX()) + "," + EventLog::int_(r.minY()) + " " + EventLog::int_(r.width()) + "x" +
           EventLog::int_(r.height());
}

} // namespace

// Cancels any pending item for the group first; the weak pointer makes the item do nothing once
// the engine is gone.
void Engine::settle(const core::Uuid& id, bool adoptSize, std::chrono::nanoseconds delay) {
    if (const auto pending = settleWork.find(id); pending != settleWork.end()) {
        pending->second->cancel();
    }
    std::weak_ptr<Engine> weak = weak_from_this();
    auto item = dispatch::WorkItem::make([weak, id, adoptSize] {
        if (auto self = weak.lock()) {
            self->follow(id, adoptSize);
        }
    });
    settleWork[id] = item;
    dispatch::asyncAfter(dispatch::mainQueue(), delay, item);
}

void Engine::scheduleRecheck(const core::Uuid& id) {
    later(recheckDelay, [id](Engine& e) { e.recheckPlace(id); });
}

void Engine::recheckPlace(const core::Uuid& id) {
    const auto now = dispatch::uptimeNanos();
    const auto gi = groupIndex(id);
    if (!gi || dragging || press || now < oursUntil) {
        return;
    }
    const core::TabGroup& g = groups[*gi];
    const auto t = g.activeTab();
    if (!t || t->rest || isStalled(t->pid)) {
        return;
    }
    const auto info = core::windowInfo(t->windowID);
    if (!info || info->rect.width() <= 1) {
        return;
    }
    const auto& seen = info->rect;
    const auto target = core::layoutFrames(g, hiddenMode)[static_cast<std::size_t>(g.active)];
    // Within one point on both axes counts as in place; size is not compared here.
    if (std::abs(seen.minX() - target.minX()) <= 1 && std::abs(seen.minY() - target.minY()) <= 1) {
        return;
    }
    // Example with a budget of 3: the fourth drift inside recheckWindow defers. Once the window
    // has passed, the count restarts from the current time.
    auto budget = recheck.count(id) ? recheck[id] : Recheck{0, now};
    const auto elapsed = now - budget.since;
    const auto window = static_cast<std::uint64_t>(recheckWindow.count());
    if (elapsed > window) {
        budget = Recheck{0, now};
    } else if (budget.count >= recheckBudget) {
        // insert succeeds only once per group, so only one deferral is outstanding. It waits out
        // the rest of the window, but at least recheckDeferMin.
        if (recheckLater.insert(id).second) {
            const auto wait = std::max<std::chrono::nanoseconds>(recheckDeferMin,
                                                                 std::chrono::nanoseconds(window - elapsed));
            later(wait, [id](Engine& e) {
                e.recheckLater.erase(id);
                e.scheduleRecheck(id);
            });
        }
        return;
    }
    recheck[id] = Recheck{budget.count + 1, budget.since};
    log("보이는 탭이 제자리에 없음(" + EventLog::int_(seen.minX()) + "," + EventLog::int_(seen.minY()) +
        ", 원래 " + EventLog::int_(target.minX()) + "," + EventLog::int_(target.minY()) + "): 다시 맞춤");
    settle(id, false, std::chrono::nanoseconds(0));
}

void Engine::checkAfterSwitch(const core::Uuid& id) {
    const auto gi = groupIndex(id);
    if (!gi || dragging || press || groupMove || dispatch::uptimeNanos() < oursUntil) {
        return;
    }
    const core::TabGroup& g = groups[*gi];
    const auto t = g.activeTab();
    if (!t || t->rest || isStalled(t->pid)) {
        return;
    }
    const auto w = t->windowID;
    const auto info = core::windowInfo(w);
    if (!info || info->rect.width() <= 1) {
        return;
    }
    const auto target = core::layoutFrames(g, hiddenMode)[static_cast<std::size_t>(g.active)];
    const Rect snappedTarget(target.origin, expectedSize(w, target.size));
    const auto fits = [&](const Rect& r) { return sameFrame(r, target) || sameFrame(r, snappedTarget); };
    std::optional<Rect> own;
    bool inPlace = fits(info->rect);
    if (!inPlace) {
        const auto handle = windows.find(w);
        own = handle == windows.end() ? std::nullopt : handle->second.frame();
        // No handle, or a handle frame one point wide or less, counts as in place.
        inPlace = !own || own->width() <= 1 || fits(*own);
    }
    if (inPlace) {
        misplaced.erase(w);
        return;
    }
    // own is set here, since inPlace would be true without it; the same wrong frame is acted on
    // only once.
    if (const auto known = misplaced.find(w); known != misplaced.end() && known->second == *own) {
        return;
    }
    misplaced[w] = *own;
    log("전환 뒤 보이는 탭이 묶음 자리 · 크기가 아님(" + rectText(*own) + ", 원래 " + rectText(target) +
        "): 되돌림");
    layout(id, false, 0);
}

void Engine::relearnLayout(const core::Uuid& id) {
    // Cleared even when the relayout is skipped.
    relearn.erase(id);
    if (!groupIndex(id) || dragging || press) {
        return;
    }
    layout(id, false, 0);
}

} // namespace corvane::app
