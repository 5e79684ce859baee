/*
 * Turns a group's side-by-side view on, off and between options. Each change edits the group,
 * saves and lays it out again; split reads the group back afterwards to learn whether the layout
 * kept the split. barWidth gives the width the tab bar spans over a split, and activeAfterWake
 * picks the tab to show when a resting tab wakes.
 */
#include "Corvane/engine/Engine.h"

#include "core/common/CorvaneError.h"
#include "core/log/EventLog.h"
#include "core/model/GroupSizes.h"
#include "core/model/SplitGeometry.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>

namespace corvane::app {

using core::CorvaneError;

namespace {

// A split is live when its panes have sizes and the left pane is the shown tab.
std::optional<int> liveRight(const core::TabGroup& group) {
    // A split counts as live only when splitSizes gives a result; the right pane then comes from
    // rightIndex.
    if (!core::splitSizes(group)) {
        return std::nullopt;
    }
    return group.rightIndex();
}

} // namespace

void Engine::split(const core::Uuid& id, int index) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi || !groups[*gi].isValidIndex(index)) {
        throw CorvaneError("없는 탭");
    }
    const core::TabGroup g = groups[*gi];
    const int a = g.clampedActive().value_or(0);
    if (index == g.active) {
        throw CorvaneError("보이는 탭은 이미 왼쪽 칸");
    }
    if (!g.tabs[a].isAwake() || !g.tabs[index].isAwake()) {
        throw CorvaneError("쉬는 탭은 나란히 둘 수 없음");
    }
    if (isStalled(g.tabs[a].pid) || isStalled(g.tabs[index].pid)) {
        throw CorvaneError("앱이 답하지 않아 나누지 않음");
    }
    // The left pane is the shown tab, the right pane is the chosen tab, the size is the group's
    // visible size, no ratio is set, and any rows setting is kept.
    core::Split made(g.tabs[a].windowID, g.tabs[index].windowID, core::visibleSize(g), std::nullopt,
                     g.split ? g.split->rows : std::nullopt);
    if (liveRight(g)) {
        // Only the right pane changes: the view keeps its size and divider.
        made.size = g.split->size;
        made.ratio = g.split->ratio;
    }
    groups[*gi].split = made;
    save();
    layout(id, true, 0);
    const auto again = groupIndex(id);
    // Layout can drop the split when both windows don't fit; that is checked here and reported as
    // an error.
    if (!again || !groups[*again].split) {
        throw CorvaneError("두 창이 나란히 들어갈 자리가 없어 나누지 않음");
    }
    log("나란히 보기: 오른쪽 칸 " + std::to_string(index) + " " + core::EventLog::title(g.tabs[index].title));
}

void Engine::toggleSplit(const core::Uuid& id) {
    const auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    const core::TabGroup g = groups[*gi];
    if (g.split && liveRight(g)) {
        unsplit(id);
        return;
    }
    // The neighbor of the active tab becomes the right pane. A failure is logged here instead of
    // being thrown.
    const auto next = core::neighbor(g, g.active);
    if (!next) {
        return;
    }
    try {
        split(id, *next);
    } catch (const CorvaneError& error) {
        log("나란히 보기 못 함: " + error.description());
    }
}

void Engine::unsplit(const core::Uuid& id) {
    const auto gi = groupIndex(id);
    if (!gi || !groups[*gi].split) {
        return;
    }
    groups[*gi].split.reset();
    save();
    layout(id, true, 0);
    log("나란히 보기 끔");
}

void Engine::setSplitOption(const core::Uuid& id, core::SplitOption option) {
    const auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    // Works on a copy of the group and writes it back whole once the option is applied.
    core::TabGroup g = groups[*gi];
    const auto pair = g.splitPair();
    if (!g.split || !liveRight(g) || !pair) {
        return;
    }
    auto& s = *g.split;
    switch (option.kind) {
    case core::SplitOption::Kind::rows:
        s.rows = option.stacked ? std::optional(true) : std::nullopt;
        break;
    // The panes' windows are swapped and active moves to the former right pane, which now shows on
    // the left. The divider is mirrored, so a ratio of 0.3 becomes 0.7.
    case core::SplitOption::Kind::swap:
        s.right = g.tabs[pair->left].windowID;
        s.left = g.tabs[pair->right].windowID;
        g.active = pair->right;
        if (s.ratio) {
            s.ratio = 1.0 - *s.ratio;
        }
        break;
    case core::SplitOption::Kind::center:
        s.ratio.reset();
        break;
    }
    groups[*gi] = g;
    save();
    layout(id, true, 0);
    log("나란히 보기 " + core::toString(option));
}

double Engine::barWidth(const core::TabGroup& group, const Rect& frame) const {
    const auto r = liveRight(group);
    // With no live split, or with stacked panes, the bar spans only the given frame.
    if (!r || (group.split && group.split->stacked())) {
        return frame.width();
    }
    const auto frames = core::layoutFrames(group, hiddenMode);
    const auto& shown = frames[static_cast<std::size_t>(group.clampedActive().value_or(0))];
    const auto& right = frames[static_cast<std::size_t>(*r)];
    // When the frame has the shown pane's laid-out size, the bar spans both panes, e.g. 600 + 400
    // = 1000. Otherwise it reaches the right pane's right edge and is never narrower than the
    // frame.
    if (approxEqual(frame.size, shown.size)) {
        return frame.width() + right.width();
    }
    return std::max(frame.width(), right.maxX() - frame.minX());
}

int Engine::activeAfterWake(int gi) {
    const auto& group = groups[gi];
    const auto pair = group.splitPair();
    if (!pair) {
        return group.active;
    }
    // Removing the mark consumes it, so only the first wake after the pair went to rest returns to
    // the pair's left pane.
    if (pairWasShown.erase(group.id) > 0) {
        return pair->left;
    }
    return group.shown(group.active);
}

} // namespace corvane::app
