/*
 * Keeps a group's hidden windows in step with its shown window and folds the shown window's
 * settled frame back into the group. follow runs on the main queue once a move or resize settles.
 * It waits while the left button is down, a batch is running, or the group is pressed or moved,
 * then fits the shown frame below the bar, updates the group's split or size, lays it out and
 * saves. followHidden and parkHidden push hidden windows' positions and sizes as one batch on a
 * global queue, and followBusy guards them. Requests that arrive during a batch wait in followWant
 * or parkWant until followBatchDone picks them up on the main queue, and hiddenFollow keeps each
 * hidden window's offset, base size and last sent size between batches.
 */
#include "Corvane/engine/Engine.h"

#include "core/log/EventLog.h"
#include "core/model/GroupSizes.h"
#include "core/model/ScreenPlacement.h"
#include "core/model/SplitGeometry.h"
#include "platform/cg/Event.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Screen.h"

#include <cmath>
#include <cstdio>

namespace corvane::app {

namespace dispatch = platform::dispatch;
using core::EventLog;
using std::chrono::milliseconds;

namespace {

// A follow that finds the button down or a batch running looks again this much later.
constexpr milliseconds notYetDelay{50};
// A dragged window still moving is looked at again this much later.
constexpr milliseconds stillMovingDelay{100};
// A window smaller than asked this soon after the engine sized it shrank itself.
constexpr std::uint64_t ownShrinkNanos = 3'000'000'000;
// Hidden windows stay this much smaller than a shrinking shown window, and never below the floor.
constexpr double shrinkMargin = 80;
constexpr double shrinkFloor = 100;
// Parked windows take at most this share of the shown frame on each axis and are centred by the
// same share of the room left over.
constexpr double parkShare = 0.5;

// One hidden window's move: the position to set and, only when it changes, a size that is set
// before the position.
struct FollowJob {
    ax::AXWindow handle;
    Point position;
    std::optional<Size> size;
};

// The size asked for when parking; the position is worked out later from the size the window
// actually took.
struct ParkJob {
    ax::AXWindow handle;
    Size size;
};

// A parked window's offset from the shown frame's origin and its size as read back; both go into
// hiddenFollow.
struct Parked {
    Point off;
    Size size;
};

// Gives the right pane's index only when splitSizes reports a live split; that tab sits beside the
// shown window instead of under it.
std::optional<int> movingPartner(const core::TabGroup& group) {
    return core::splitSizes(group) ? group.rightIndex() : std::nullopt;
}

// The awake tabs other than the shown one whose windows can be moved now: a cached handle, an application
// that answers.
std::vector<std::pair<int, ax::AXWindow>> carried(const Engine& engine, const core::TabGroup& g) {
    std::vector<std::pair<int, ax::AXWindow>> found;
    // With no active tab, index 0 is treated as shown, so tab 0 is still left out of the carried
    // set.
    const int a = g.clampedActive().value_or(0);
    for (int i = 0; i < g.count(); ++i) {
        const auto handle = engine.windows.find(g.tabs[i].windowID);
        if (i != a && g.tabs[i].isAwake() && handle != engine.windows.end() &&
            !engine.isStalled(handle->second.pid)) {
            found.emplace_back(i, handle->second);
        }
    }
    return found;
}

} // namespace

// Settles the group to its shown window's frame. adoptSize lets that size become the group's only
// when a drag just ended or screensUntil has passed.
void Engine::follow(const core::Uuid& id, bool adoptSize) {
    dispatch::assertMain();
    auto gi = groupIndex(id);
    // A group removed since the settle was asked for leaves only its pending work and moves to
    // drop.
    if (!gi) {
        settleWork.erase(id);
        endMoves(id, std::nullopt);
        return;
    }
    // Bit 0 of the pressed buttons is the left button. In any of these cases the same follow is
    // handed back to settle with notYetDelay.
    if ((platform::cg::pressedMouseButtons() & 1U) != 0 || followBusy || (press && press->id == id) ||
        (groupMove && groupMove->id == id)) {
        settle(id, adoptSize, notYetDelay);
        return;
    }
    // This run is the one that was waiting, so its pending entry goes.
    settleWork.erase(id);
    const auto shownIndex = groups[*gi].clampedActive();
    if (!shownIndex) {
        return;
    }
    const int a = *shownIndex;
    // While this group is dragged and the shown frame differs from the last one seen, only the bar
    // moves and the check repeats after stillMovingDelay. The settle goes on once two readings
    // agree or the frame can't be read.
    if (dragging == id) {
        if (const auto info = core::windowInfo(groups[*gi].tabs[a].windowID)) {
            if (!followed || *followed != info->rect) {
                followed = info->rect;
                if (const auto b = bar(id)) {
                    b->move(info->rect.minX(), info->rect.minY(), barWidth(groups[*gi], info->rect));
                }
                settle(id, true, stillMovingDelay);
                return;
            }
        }
    }
    // Hidden-window follow state is dropped here; the next followHidden starts each window again
    // from its layout size.
    hiddenFollow.clear();
    if (followWant && followWant->first == id) {
        followWant.reset();
    }
    const bool dragEnded = dragging == id;
    if (dragEnded) {
        dragging.reset();
    }
    if (platform::workspace::screens().empty()) {
        return;
    }
    const core::Tab t = groups[*gi].tabs[a];
    if (isStalled(t.pid)) {
        return;
    }
    // A minimized or hidden shown tab has no frame to follow, so layout alone brings the group in
    // line.
    if (t.rest == core::Rest::minimized || t.rest == core::Rest::hidden) {
        layout(id, false, 0);
        return;
    }
    const auto handle = windows.find(t.windowID);
    if (handle == windows.end()) {
        layout(id, false, 0);
        return;
    }
    // A full-screen shown window marks every awake tab holding that window as resting full screen,
    // and nothing else changes.
    if (handle->second.isFullScreen()) {
        if (t.isAwake()) {
            const auto window = t.windowID;
            markResting(core::Rest::fullScreen,
                        [window](const core::Tab& o) { return o.windowID == window; });
        }
        return;
    }
    if (t.rest == core::Rest::fullScreen) {
        groups[*gi].tabs[a].rest.reset();
        log("전체 화면에서 나옴");
    }
    auto frame = handle->second.frame();
    // An unreadable or zero-width frame leaves the group as it is.
    if (!frame || frame->width() < 1) {
        return;
    }
    // When relocated offers a new frame for the screen areas and bar height, the rest of follow
    // works from it instead of the window's own.
    if (const auto moved = core::relocated(frame->origin, frame->size, screenAreas(), barHeight)) {
        frame = *moved;
        log("화면 밖 묶음을 주 화면으로");
    }
    const Rect r = core::belowBar(*frame, usableArea(*frame), barHeight);
    // Kept to log only when the settle changed the group.
    const core::TabGroup before = groups[*gi];
    const auto now = dispatch::uptimeNanos();
    const bool adopt = adoptSize && (dragEnded || now >= screensUntil);
    core::TabGroup g = before;
    // With a live split, the right pane's frame is passed to splitSettled, fitted below the bar,
    // but only if its application answers and it is wider than one point. Otherwise q stays empty.
    if (const auto right = movingPartner(g)) {
        std::optional<Rect> q;
        const auto& rt = g.tabs[*right];
        if (const auto rh = windows.find(rt.windowID); rh != windows.end() && !isStalled(rt.pid)) {
            if (const auto seen = rh->second.frame(); seen && seen->width() > 1) {
                q = core::belowBar(*seen, usableArea(*seen), barHeight);
            }
        }
        g = core::splitSettled(g, r, q, adopt);
    } else {
        // want is the size the layout would give the shown tab; s starts as the size the window
        // really has.
        const auto want = core::layoutSizes(g, hiddenMode)[static_cast<std::size_t>(a)];
        Size s = r.size;
        const auto known = snappedCap(t.windowID, want);
        const auto sent = sentAt.find(t.windowID);
        // A window known to snap want down to about its current size keeps want as the group's
        // size rather than the snapped one.
        if (known && approxEqual(*known, r.size)) {
            s = want;
        } else if (!dragEnded && sent != sentAt.end() && now - sent->second < ownShrinkNanos) {
            if (const auto got = core::snappedSize(Rect(g.anchor, want), r)) {
                snapped[t.windowID] = {want, *got};
                char text[160];
                std::snprintf(text, sizeof text,
                              "보이는 탭이 %.0fx%.0f 요청 뒤 스스로 %.0fx%.0f 로 줄임: 묶음 크기는 그대로",
                              want.width, want.height, got->width, got->height);
                log(text);
                s = want;
            }
        }
        // The last argument is true only when tabs don't keep their own sizes.
        g = core::settled(g, Rect(r.origin, s), adopt, !perTabSize);
    }
    g.room = roomAt(g.anchor);
    // The index is looked up afresh before writing; if the group is gone, nothing is stored.
    gi = groupIndex(id);
    if (!gi) {
        return;
    }
    groups[*gi] = g;
    if (g != before) {
        log("맞춤: 자리 " + EventLog::int_(r.minX()) + "," + EventLog::int_(r.minY()) + " 크기 " +
            EventLog::int_(r.width()) + "x" + EventLog::int_(r.height()) + (dragEnded ? " (끌기 끝)" : ""));
    }
    layout(id, false, 0);
    save();
}

// The request is stored in followWant first, so a call made during a batch is replayed by
// followBatchDone. A newer call overwrites an older one, so only the latest frame is applied.
void Engine::followHidden(const core::Uuid& id, const Rect& frame) {
    followWant = {id, frame};
    if (followBusy) {
        return;
    }
    const auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    const core::TabGroup g = groups[*gi];
    const auto sizes = core::layoutSizes(g, hiddenMode);
    const auto partner = movingPartner(g);
    const int a = g.clampedActive().value_or(0);
    std::vector<FollowJob> batch;
    for (const auto& [i, handle] : carried(*this, g)) {
        const auto& tab = g.tabs[i];
        const auto idx = static_cast<std::size_t>(i);
        // The partner is placed under the shown window when the split is stacked, otherwise to its
        // right. Its size is never sent.
        if (i == partner) {
            // The partner rides along only while the shown window is moved, not resized.
            const auto& shown = sizes[static_cast<std::size_t>(a)];
            if (approxEqual(frame.size, shown)) {
                const bool stacked = g.split && g.split->stacked();
                batch.push_back(
                    {handle, stacked ? Point{frame.minX(), frame.maxY()} : Point{frame.maxX(), frame.minY()},
                     std::nullopt});
            }
            continue;
        }
        // A window met for the first time starts at offset 0,0 with its layout size as both base
        // and sent size.
        const auto known = hiddenFollow.find(tab.windowID);
        const HiddenFollow e =
            known != hiddenFollow.end() ? known->second : HiddenFollow{{0, 0}, sizes[idx], sizes[idx]};
        // The room from the window's offset to the shown frame's far edges.
        const Size room{frame.width() - e.off.x, frame.height() - e.off.y};
        Size next = e.sent;
        // A new size is worked out only when the room is smaller than the last sent size: room
        // minus shrinkMargin, at least shrinkFloor, at most base. Example: room 600 wide, sent and
        // base 800 gives 520. Later room 900 is not below 520, so 520 stays.
        if (room.width < e.sent.width || room.height < e.sent.height) {
            next = {std::min(std::max(room.width - shrinkMargin, shrinkFloor), e.base.width),
                    std::min(std::max(room.height - shrinkMargin, shrinkFloor), e.base.height)};
        }
        batch.push_back({handle,
                         {frame.minX() + e.off.x, frame.minY() + e.off.y},
                         next == e.sent ? std::nullopt : std::optional(next)});
        hiddenFollow[tab.windowID] = {e.off, e.base, next};
    }
    // This call serves the stored request, so nothing is left to replay.
    followWant.reset();
    if (batch.empty()) {
        return;
    }
    for (const auto& job : batch) {
        touched.insert(job.handle.id);
    }
    // Stays set until followBatchDone clears it on the main queue; no other batch starts
    // meanwhile.
    followBusy = true;
    // The batch works on copies; only the completion, on the main queue, touches the engine.
    dispatch::async(dispatch::globalQueue(dispatch::QoS::userInteractive),
                    [weak = weak_from_this(), batch = std::move(batch), id, frame] {
                        // Jobs run in parallel, and each sets its size before its position.
                        dispatch::concurrentPerform(batch.size(), [&batch](std::size_t i) {
                            if (batch[i].size) {
                                batch[i].handle.setSize(*batch[i].size);
                            }
                            batch[i].handle.setPosition(batch[i].position);
                        });
                        // The engine is held weakly; if it is gone, the completion does nothing.
                        dispatch::async(dispatch::mainQueue(), [weak, id, frame] {
                            if (auto self = weak.lock()) {
                                self->followBatchDone(id, frame);
                            }
                        });
                    });
}

// Clears followBusy and starts at most one waiting batch: a pending park first, then a follow.
void Engine::followBatchDone(const core::Uuid&, const Rect& applied) {
    followBusy = false;
    if (parkWant) {
        // A drag began while the batch ran: its park goes first, from where the shown window is now.
        const auto [id, asked] = *parkWant;
        parkWant.reset();
        const auto gi = groupIndex(id);
        if (gi && ((press && press->id == id) || (groupMove && groupMove->id == id))) {
            const auto& g = groups[*gi];
            const auto shown = g.activeTab();
            const auto info = shown ? core::windowInfo(shown->windowID) : std::nullopt;
            parkHidden(g, info ? info->rect : asked);
            // The park started a batch, so the waiting follow stays in followWant until that batch
            // ends.
            if (followBusy) {
                return;
            }
        }
    }
    // A waiting frame equal to the one just applied is not replayed.
    if (followWant && followWant->second != applied) {
        const auto [id, frame] = *followWant;
        followHidden(id, frame);
    }
}

// Shrinks each carried hidden tab, except the split partner, to at most half the shown frame and
// centres it there.
void Engine::parkHidden(const core::TabGroup& group, const Rect& frame) {
    if (followBusy) {
        // One batch at a time: the park waits for the running one.
        parkWant = {group.id, frame};
        return;
    }
    const auto sizes = core::layoutSizes(group, hiddenMode);
    const auto partner = movingPartner(group);
    std::vector<ParkJob> batch;
    for (const auto& [i, handle] : carried(*this, group)) {
        if (i == partner) {
            continue;
        }
        // Example: frame 1000x800 with layout size 700x900 gives 500x400. Once the window takes
        // that size, the offset is (1000-500)*0.5=250 and (800-400)*0.5=200.
        const auto& l = sizes[static_cast<std::size_t>(i)];
        batch.push_back(
            {handle,
             {std::min(frame.width() * parkShare, l.width), std::min(frame.height() * parkShare, l.height)}});
    }
    if (batch.empty()) {
        return;
    }
    for (const auto& job : batch) {
        touched.insert(job.handle.id);
    }
    followBusy = true;
    bumpOurs();
    dispatch::async(
        dispatch::globalQueue(dispatch::QoS::userInteractive),
        [weak = weak_from_this(), batch = std::move(batch), id = group.id, frame] {
            // One slot per job, so the parallel writes never share an element.
            std::vector<Parked> results(batch.size());
            dispatch::concurrentPerform(batch.size(), [&](std::size_t i) {
                const auto& job = batch[i];
                job.handle.setSize(job.size);
                const auto read = job.handle.frame();
                // The size read back is used when it is readable and wider than zero, since the
                // application may not take the asked size; otherwise the asked size stands.
                const Size z = read && read->width() > 0 ? read->size : job.size;
                // The offset is rounded and never negative, so a window larger than the frame
                // starts at its origin.
                const Point off{std::round(std::max((frame.width() - z.width) * parkShare, 0.0)),
                                std::round(std::max((frame.height() - z.height) * parkShare, 0.0))};
                job.handle.setPosition({frame.minX() + off.x, frame.minY() + off.y});
                results[i] = {off, z};
            });
            // Built only after every job has finished, from the job order.
            std::vector<std::pair<std::uint32_t, Parked>> parked;
            for (std::size_t i = 0; i < batch.size(); ++i) {
                parked.emplace_back(batch[i].handle.id, results[i]);
            }
            dispatch::async(dispatch::mainQueue(), [weak, id, frame, parked = std::move(parked)] {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                Engine& e = *self;
                e.followBusy = false;
                // A drag that ended meanwhile drops the results; only a park asked for since goes on.
                if (!(e.press && e.press->id == id) && !(e.groupMove && e.groupMove->id == id)) {
                    if (e.parkWant) {
                        e.followBatchDone(id, frame);
                    }
                    return;
                }
                {
                    // Base and sent both become the parked size, so later follows shrink from
                    // there and never above it.
                    for (const auto& [window, p] : parked) {
                        e.hiddenFollow[window] = {p.off, p.size, p.size};
                    }
                    // If nothing waits and the shown window has moved since the park began, a
                    // follow to its current frame is queued so the hidden windows catch up.
                    if (!e.followWant && !e.parkWant) {
                        const auto gi = e.groupIndex(id);
                        const auto shown = gi ? e.groups[*gi].activeTab() : std::nullopt;
                        if (const auto info = shown ? core::windowInfo(shown->windowID) : std::nullopt;
                            info && info->rect != frame) {
                            e.followWant = {id, info->rect};
                        }
                    }
                }
                // Runs whatever park or follow is now waiting.
                e.followBatchDone(id, frame);
            });
        });
}

} // namespace corvane::app
