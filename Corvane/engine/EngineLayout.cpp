/*
 * Places each window of a tab group into the frames the group model computes, and learns from
 * where the windows actually stop. layout picks the order of placement. With a right pane, it is
 * placed and raised first, then the shown tab, then the rest. With no pane and no change, hidden
 * tabs go first and the shown one last. Windows that arrive late feed learnMinSize, and split
 * panes that stop elsewhere feed acceptPaneSizes; either can trigger a re-run, limited by depth.
 * recordSnap and fitHidden keep, per window, the size it actually took for a requested size, and
 * shrink hidden windows larger than the shown one's taken size. relayoutAll resizes every group to
 * its shown tab and lays each one out.
 */
#include "Corvane/engine/Engine.h"

#include "core/log/EventLog.h"
#include "core/model/ScreenPlacement.h"
#include "core/model/SplitGeometry.h"
#include "platform/dispatch/Dispatch.h"

#include <cstdio>

namespace corvane::app {

namespace dispatch = platform::dispatch;
using core::EventLog;

namespace {

// Slack of the minimum-size rule for a split's panes, which stop a little off more often.
constexpr double paneMinSlack = 40;
// Minimum-size slack for windows that are not split panes.
constexpr double plainMinSlack = 1;
// A hidden window larger than the shown one's stopped-at size by more than this is fitted inside it.
constexpr double capSlack = 0.5;

// Fills a fixed 256-byte buffer, and snprintf cuts off longer text. A negative n means the format
// has no integer conversion, so no integer is passed.
std::string printed(const char* format, double a, double b, double c, double d, int n = -1) {
    char text[256];
    if (n < 0) {
        std::snprintf(text, sizeof text, format, a, b, c, d);
    } else {
        std::snprintf(text, sizeof text, format, a, b, c, d, n);
    }
    return text;
}

} // namespace

void Engine::layout(const core::Uuid& id, bool raise, int depth) {
    dispatch::assertMain();
    auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    // A split that is broken, or whose right index yields no split sizes, is dropped and saved
    // before frames are computed, so the group lays out as a plain one.
    if (auto& stored = groups[*gi];
        stored.split && (stored.splitBroken() || (stored.rightIndex() && !core::splitSizes(stored)))) {
        stored.split.reset();
        log("나란히 보기 풀림");
        save();
    }
    // g is a copy because stalls and learning below can change groups. For the same reason the
    // index is looked up again after placement.
    const core::TabGroup g = groups[*gi];
    const auto frames = core::layoutFrames(g, hiddenMode);
    const auto right = core::rightPane(g);
    const auto rightWindow = right ? std::optional(g.tabs[*right].windowID) : std::nullopt;
    const auto prior = lastRight.find(id);
    // A right pane the last layout did not show counts as a change too, so a new pair comes to the front.
    const bool changed =
        prior != lastRight.end() ? std::optional(prior->second) != rightWindow : rightWindow.has_value();
    // A raise is forced whenever the right pane changed, even if the caller asked for no raise.
    const bool mustRaise = raise || changed;
    if (rightWindow) {
        lastRight[id] = *rightWindow;
    } else {
        lastRight.erase(id);
    }
    const auto snapshot = snapshotRects(g);
    // Falls back to the first tab when clampedActive gives nothing.
    const int a = g.clampedActive().value_or(0);
    // The size the shown window last stopped at for this requested size; hidden windows are capped
    // to it.
    const auto shownCap = snappedCap(g.tabs[a].windowID, frames[a].size);
    bumpOurs();
    std::set<std::uint32_t> late;
    const auto ids = windowIDs(g);
    std::vector<int> others;
    for (int i = 0; i < g.count(); ++i) {
        // Comparing with an empty right is always unequal, so without a split every tab except the
        // shown one is collected.
        if (i != a && i != right) {
            others.push_back(i);
        }
    }
    const auto placeOthers = [&](const std::vector<int>& which) {
        layoutSplit(which, g, snapshot, right, frames, shownCap, late);
    };
    const auto placeShown = [&] {
        const auto& t = g.tabs[a];
        const auto handle = windows.find(t.windowID);
        if (!t.isAwake() || handle == windows.end() || isStalled(t.pid)) {
            return;
        }
        const auto w = t.windowID;
        std::map<std::uint32_t, Rect> pending;
        const auto seen = snapshot.find(w);
        const Rect snappedFrame(frames[a].origin, expectedSize(w, frames[a].size));
        // The frame is written only when the window was touched, is missing from the snapshot, or
        // sits at neither the requested nor the expected snapped frame.
        if (touched.count(w) > 0 || seen == snapshot.end() ||
            (!sameFrame(seen->second, frames[a]) && !sameFrame(seen->second, snappedFrame))) {
            const auto error = handle->second.writeFrame(frames[a]);
            // A write that does not reach the application stalls it. An invalid element is not
            // waited on. Any other result is waited for at its snapped frame.
            if (!ax::AXWindow::reached(error)) {
                stall(t.pid);
            } else if (error != platform::ax::invalidElement) {
                pending[w] = snappedFrame;
            }
        }
        std::optional<std::uint32_t> front;
        if (mustRaise) {
            // An application that does not answer is never waited for.
            if (!isStalled(t.pid)) {
                if (handle->second.raise(activate)) {
                    sentAt[w] = dispatch::uptimeNanos();
                    front = w;
                } else {
                    stall(t.pid);
                }
            }
            refreshBar(id, g);
            if (const auto b = bar(id)) {
                b->orderFront();
            }
        }
        // waitSync returns the windows not yet at their expected frame; they are collected for
        // learning minimum sizes.
        const auto notYet = waitSync(pending, front, ids);
        late.insert(notYet.begin(), notYet.end());
    };
    // Hidden tabs are placed before the shown one, so the shown window ends up on top.
    if (!right && !changed) {
        placeOthers(others);
        placeShown();
    } else if (right) {
        placeOthers({*right});
        const auto& r = g.tabs[*right];
        if (const auto handle = windows.find(r.windowID);
            mustRaise && handle != windows.end() && !isStalled(r.pid)) {
            // The right pane is raised and waited for before the shown tab raises, so the pair
            // comes forward with the shown window in front.
            if (handle->second.raise(activate)) {
                waitSync({}, r.windowID, ids);
            } else {
                stall(r.pid);
            }
        }
        placeShown();
        placeOthers(others);
    } else {
        placeShown();
        placeOthers(others);
    }
    // Marks are cleared only for this group's windows; other groups keep theirs.
    for (const auto w : ids) {
        touched.erase(w);
    }
    bumpOurs();
    // The group may have been removed while placing, for example through a stall, so it is looked
    // up again.
    gi = groupIndex(id);
    if (!gi) {
        return;
    }
    fitHidden(*gi);
    // At most two re-runs; only the last one places the bar and arms the recheck.
    if ((learnMinSize(*gi, late) && depth < 2) || (depth < 2 && acceptPaneSizes(*gi))) {
        layout(id, false, depth + 1);
    } else {
        syncBar(id);
        scheduleRecheck(id);
    }
}

void Engine::recordSnap(std::uint32_t window, const Rect& want, const Rect& seen) {
    const auto got = core::snappedSize(want, seen);
    if (!got) {
        snapped.erase(window);
        return;
    }
    // A size equal to the current record is stored at once; a different one must be confirmed by a
    // fresh frame read before it replaces the record.
    if (snappedCap(window, want.size) == got) {
        snapped[window] = {want.size, *got};
        return;
    }
    if (const auto handle = windows.find(window); handle != windows.end()) {
        // A reading one point wide or less is treated as unusable, and the record is dropped.
        if (const auto own = handle->second.frame(); own && own->width() > 1) {
            if (const auto confirmed = core::snappedSize(want, *own)) {
                snapped[window] = {want.size, *confirmed};
                return;
            }
        }
    }
    snapped.erase(window);
}

void Engine::fitHidden(int gi) {
    const core::TabGroup g = groups[gi];
    const int a = g.clampedActive().value_or(0);
    // Nothing is fitted unless the shown tab is awake and its application is responsive.
    if (g.tabs.empty() || !g.tabs[a].isAwake() || isStalled(g.tabs[a].pid)) {
        return;
    }
    const auto snapshot = snapshotRects(g);
    for (int i = 0; i < g.count(); ++i) {
        const auto& tab = g.tabs[i];
        const auto seen = snapshot.find(tab.windowID);
        if (!tab.isAwake() || !tab.minSize || seen == snapshot.end()) {
            continue;
        }
        // A window seen smaller than its minimum has proved the minimum wrong.
        if (const auto lower = core::relaxedMinSize(*tab.minSize, seen->second.size)) {
            // Only the stored group changes. The sizes below still come from the copy g, so a
            // lowered minimum takes effect on the next layout.
            groups[gi].tabs[i].minSize = *lower;
        }
    }
    const auto sizes = core::layoutSizes(g, hiddenMode);
    const auto shown = g.tabs[a].windowID;
    const auto seenShown = snapshot.find(shown);
    if (seenShown == snapshot.end()) {
        return;
    }
    const auto want = sizes[a];
    // The cap before recording, compared later to log only a new or changed cap.
    const auto before = snappedCap(shown, want);
    recordSnap(shown, Rect(g.anchor, want), seenShown->second);
    const auto cap = snappedCap(shown, want);
    const auto right = core::rightPane(g);
    std::vector<int> toFit;
    for (int i = 0; i < g.count(); ++i) {
        const auto& tab = g.tabs[i];
        const auto seen = snapshot.find(tab.windowID);
        if (i == a || i == right || !tab.isAwake() || isStalled(tab.pid) || seen == snapshot.end()) {
            continue;
        }
        const auto& r = seen->second;
        // Example: with a cap of 800x600, a hidden window at 801x600 is fitted, while one at
        // 800.4x600 is left and only its snap is recorded.
        if (cap && (r.width() > cap->width + capSlack || r.height() > cap->height + capSlack)) {
            toFit.push_back(i);
            continue;
        }
        const auto k = cap ? core::fit(sizes[i], *cap) : sizes[i];
        recordSnap(tab.windowID, Rect(g.anchor, k), r);
    }
    if (!cap || toFit.empty()) {
        return;
    }
    bumpOurs();
    std::vector<std::pair<ax::AXWindow, Rect>> jobs;
    for (const int i : toFit) {
        if (const auto handle = windows.find(g.tabs[i].windowID); handle != windows.end()) {
            jobs.emplace_back(handle->second, Rect(g.anchor, core::fit(sizes[i], *cap)));
        }
    }
    applyFrames(jobs);
    // The log is written only when the cap is new or different from the one before recording.
    if (!before || *before != *cap) {
        log(printed("보이는 탭이 %.0fx%.0f 요청에 %.0fx%.0f 로 멈춤: 숨은 탭 %d개를 그 안으로", want.width,
                    want.height, cap->width, cap->height, static_cast<int>(toFit.size())));
    }
}

bool Engine::learnMinSize(int gi, const std::set<std::uint32_t>& late) {
    if (late.empty()) {
        return false;
    }
    const auto now = dispatch::uptimeNanos();
    // While screensUntil lies ahead, nothing is learned. The relearn set keeps one relayout per
    // group scheduled for screensUntil plus relearnAfter, and false stops an immediate re-run.
    if (now < screensUntil) {
        const auto id = groups[gi].id;
        if (relearn.insert(id).second) {
            later(std::chrono::nanoseconds(screensUntil - now) + relearnAfter,
                  [id](Engine& e) { e.relearnLayout(id); });
        }
        return false;
    }
    const core::TabGroup g = groups[gi];
    const auto sizes = core::layoutSizes(g, hiddenMode);
    const auto right = core::rightPane(g);
    bool learned = false;
    for (int i = 0; i < g.count(); ++i) {
        const auto& tab = g.tabs[i];
        const auto handle = windows.find(tab.windowID);
        if (late.count(tab.windowID) == 0 || !tab.isAwake() || isStalled(tab.pid) ||
            handle == windows.end()) {
            continue;
        }
        const auto own = handle->second.frame();
        if (!own) {
            continue;
        }
        // Split panes, the active tab and the right pane, get the wider slack; all other windows
        // get one point.
        const double slack = right && (i == g.active || i == *right) ? paneMinSlack : plainMinSlack;
        if (const auto min =
                core::learnedMinSize(sizes[i], own->size, tab.minSize, tab.original.size, slack)) {
            groups[gi].tabs[i].minSize = *min;
            // Counts each learned minimum.
            ++relayouts;
            log("최소 크기 " + tab.bundleID + " " + EventLog::int_(min->width) + "x" +
                EventLog::int_(min->height));
            learned = true;
        }
    }
    if (learned) {
        // The group is saved once, however many minimums were learned.
        save();
    }
    return learned;
}

void Engine::relayoutAll() {
    dispatch::assertMain();
    for (auto& group : groups) {
        if (const auto shown = group.activeTab()) {
            // Each group is first resized to its shown tab's size.
            group = core::sized(group, shown->size);
        }
    }
    // The ids are copied first, because layout can remove groups and shift the vector.
    std::vector<core::Uuid> ids;
    for (const auto& group : groups) {
        ids.push_back(group.id);
    }
    for (const auto& id : ids) {
        layout(id, false, 0);
    }
    save();
}

bool Engine::acceptPaneSizes(int gi) {
    const core::TabGroup g = groups[gi];
    const auto ri = g.rightIndex();
    if (!core::splitSizes(g) || !ri) {
        return false;
    }
    const int a = g.clampedActive().value_or(0);
    const auto& leftTab = g.tabs[a];
    const auto& rightTab = g.tabs[*ri];
    const auto leftHandle = windows.find(leftTab.windowID);
    const auto rightHandle = windows.find(rightTab.windowID);
    if (isStalled(leftTab.pid) || isStalled(rightTab.pid) || leftHandle == windows.end() ||
        rightHandle == windows.end()) {
        return false;
    }
    const auto leftFrame = leftHandle->second.frame();
    const auto rightFrame = rightHandle->second.frame();
    // A pane one point wide or less gives no usable size.
    if (!leftFrame || !rightFrame || leftFrame->width() <= 1 || rightFrame->width() <= 1) {
        return false;
    }
    const auto frames = core::layoutFrames(g, hiddenMode);
    // At least one pane must have stopped near its planned frame before the actual sizes are taken
    // as boundaries.
    if (!stoppedNear(*leftFrame, frames[a]) && !stoppedNear(*rightFrame, frames[*ri])) {
        return false;
    }
    const auto settled = core::splitSettled(g, *leftFrame, *rightFrame, true);
    // An unchanged result returns false, so layout does not re-run for nothing.
    if (settled == g) {
        return false;
    }
    groups[gi] = settled;
    log(printed("칸의 창이 %.0fx%.0f · %.0fx%.0f 에서 멈춤: 그 크기를 경계로 받음", leftFrame->width(),
                leftFrame->height(), rightFrame->width(), rightFrame->height()));
    save();
    return true;
}

} // namespace corvane::app
