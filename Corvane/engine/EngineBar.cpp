/*
 * Keeps each group's tab bar in step with the group and builds diagnostic text about groups.
 * syncBar pushes a copy of the group's tabs to the bar and places the bar at the shown window's
 * frame, widened by the right pane. It then orders the bar behind the rearmost pane, or orders it
 * out when the shown tab is asleep, unknown to the window server or off screen. refreshBar only
 * pushes the bar's contents. describeGroup works out each tab's expected size, then joins barLine
 * and one tabLine per tab.
 */
#include "Corvane/engine/Engine.h"

#include "core/log/EventLog.h"
#include "core/model/SplitGeometry.h"

#include <algorithm>
#include <cmath>

namespace corvane::app {

using core::EventLog;

namespace {

// Window IDs of the split pair, left then right; empty when the group has no pair.
std::vector<std::uint32_t> pairedWindows(const core::TabGroup& g) {
    if (const auto pair = g.splitPair()) {
        return {g.tabs[pair->left].windowID, g.tabs[pair->right].windowID};
    }
    return {};
}

// A group with no split counts as not stacked.
bool stacked(const core::TabGroup& g) {
    return g.split && g.split->stacked();
}

std::string rectText(const Rect& r) {
    return EventLog::int_(r.x()) + "," + EventLog::int_(r.y()) + " " + EventLog::int_(r.width()) + "x" +
           EventLog::int_(r.height());
}

std::string sizeText(Size s) {
    return EventLog::int_(s.width) + "x" + EventLog::int_(s.height);
}

} // namespace

// Zero when stacked or when there is no right pane; otherwise the right pane's laid-out width, so
// the bar can span both panes side by side.
double Engine::barExtraWidth(const core::TabGroup& group) const {
    const auto right = core::rightPane(group);
    if (stacked(group) || !right) {
        return 0;
    }
    return core::layoutSizes(group, hiddenMode)[static_cast<std::size_t>(*right)].width;
}

void Engine::refreshBar(const core::Uuid& id, const core::TabGroup& group) {
    if (const auto b = bar(id)) {
        b->update(group.tabs, group.active, pairedWindows(group), stacked(group), true);
    }
}

void Engine::syncBar(const core::Uuid& id) {
    const auto gi = groupIndex(id);
    const auto b = bar(id);
    if (gi && b && !groups[*gi].tabs.empty()) {
        // A copy, so nothing below reads through a reference into groups.
        const core::TabGroup g = groups[*gi];
        // Tabs are non-empty here, so value_or(0) always names a real tab.
        const auto& t = g.tabs[g.clampedActive().value_or(0)];
        const auto right = core::rightPane(g);
        b->update(g.tabs, g.active, pairedWindows(g), stacked(g), false);
        const auto info = t.isAwake() ? core::windowInfo(t.windowID) : std::nullopt;
        if (info && info->onScreen) {
            Rect frame = info->rect;
            const auto handle = windows.find(t.windowID);
            // The handle's own frame is consulted only when the listed frame is over a point from
            // the anchor, the app is not stalled and a handle exists. It wins if it is wider than
            // one point and off by more than one in x, y or width.
            if ((std::abs(frame.x() - g.anchor.x) > 1 || std::abs(frame.y() - g.anchor.y) > 1) &&
                !isStalled(t.pid) && handle != windows.end()) {
                // The window list can lag behind a window the engine has just moved.
                if (const auto own = handle->second.frame();
                    own && own->width() > 1 &&
                    (std::abs(own->x() - frame.x()) > 1 || std::abs(own->y() - frame.y()) > 1 ||
                     std::abs(own->width() - frame.width()) > 1)) {
                    frame = *own;
                }
            }
            // Example: a 600-wide shown window with a 400-wide right pane gives a 1000-wide bar at
            // the window's origin.
            b->place(frame.x(), frame.y(), frame.width() + barExtraWidth(g));
            std::uint32_t behind = t.windowID;
            if (right) {
                const auto rightWindow = g.tabs[*right].windowID;
                const auto list = core::currentWindows();
                // From the back: the rearmost of the two panes.
                const auto rear = std::find_if(list.rbegin(), list.rend(), [&](const core::Win& win) {
                    return win.id == rightWindow || win.id == t.windowID;
                });
                if (rear != list.rend()) {
                    behind = rear->id;
                }
            }
            b->orderBehind(behind);
        } else {
            b->orderOut();
        }
    }
    // Listeners are notified on every call, even when the group or bar is missing.
    if (onChange) {
        onChange();
    }
}

std::string Engine::barLine(const TabBar& b) const {
    const auto panel = b.panelFrame();
    std::string text = " 막대 " + EventLog::int_(panel.x()) + "," + EventLog::int_(panel.y()) + " " +
                       EventLog::int_(panel.width()) + " (창 서버 ";
    const auto info = core::windowInfo(b.panelNumber());
    // Falls back to a fixed text when the server has no record of the panel.
    return text + (info ? serverText(*info) : "없음") + ")";
}

std::string Engine::serverText(const core::WindowInfo& record) {
    return EventLog::int_(record.rect.x()) + "," + EventLog::int_(record.rect.y()) + " " +
           EventLog::int_(record.rect.width()) + (record.onScreen ? "" : " 안 보임");
}

std::string Engine::tabLine(int index, const core::Tab& tab, const core::TabGroup& group,
                            const std::vector<Rect>& frames, const std::vector<Size>& expected,
                            std::optional<int> right) const {
    std::string text = std::string("  ") + (index == group.active ? "*" : " ") + std::to_string(index) + " " +
                       std::to_string(tab.windowID);
    const auto info = core::windowInfo(tab.windowID);
    if (!info) {
        return text + " 창 없음";
    }
    text += " " + EventLog::title(tab.title) + " " + rectText(info->rect) + " 제 " + sizeText(tab.size);
    if (tab.minSize) {
        text += " 최소 " + sizeText(*tab.minSize);
    }
    if (right == index) {
        text += " 오른쪽 칸";
    }
    const auto i = static_cast<std::size_t>(index);
    // A resting tab shows its rest. An awake one shows the expected size and origin only when it
    // matches neither the expected frame nor the snapped size that expectedSize gives.
    if (tab.rest) {
        text += "  쉼(" + core::toString(*tab.rest) + ")";
    } else if (!sameFrame(info->rect, Rect(frames[i].origin, expected[i])) &&
               !sameFrame(info->rect, Rect(frames[i].origin, expectedSize(tab.windowID, expected[i])))) {
        text += "  ← 기대 " + sizeText(expected[i]) + " @" + EventLog::int_(frames[i].x()) + "," +
                EventLog::int_(frames[i].y());
    }
    return text;
}

std::string Engine::describeGroup(int gi) const {
    const core::TabGroup& g = groups[gi];
    const auto frames = core::layoutFrames(g, hiddenMode);
    const auto right = core::rightPane(g);
    const int a = g.clampedActive().value_or(0);
    // An empty group leaves cap empty, and frames is never indexed.
    const auto cap = g.tabs.empty() ? std::nullopt : snappedCap(g.tabs[a].windowID, frames[a].size);
    std::vector<Size> expected;
    for (int i = 0; i < g.count(); ++i) {
        const auto size = frames[i].size;
        // The right pane keeps its full layout size; other tabs are fitted to the active window's
        // cap when there is one.
        expected.push_back(i == right || !cap ? size : core::fit(size, *cap));
    }
    const auto b = bar(g.id);
    std::string text = "묶음 " + std::to_string(gi) + " " + g.id.toString().substr(0, 8) + " 자리 " +
                       EventLog::int_(g.anchor.x) + "," + EventLog::int_(g.anchor.y) + (b ? barLine(*b) : "");
    for (int i = 0; i < g.count(); ++i) {
        text += "\n" + tabLine(i, g.tabs[i], g, frames, expected, right);
    }
    return text;
}

} // namespace corvane::app
