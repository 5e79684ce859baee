/*
 * Geometric helpers that place groups on displays and decide how a group reacts when a window is
 * moved, resized or spread across Spaces. A screen is picked by its overlap with a window's top
 * edge. Frames are pushed below the strip line or carried between areas, with fitInside doing the
 * final clamp. settled folds a window's observed frame back into the group's anchor and tab sizes.
 * None of these functions modifies its arguments; each returns a new value.
 */
#include "core/model/ScreenPlacement.h"

#include "core/model/GroupSizes.h"

#include <algorithm>
#include <cmath>

namespace corvane::core {

namespace {

// belowBar never makes a frame shorter than this.
constexpr double shortestFrameHeight = 100;
// A window whose size is within this of the expected one has not been resized.
constexpr double resizeTolerance = 1.0;

double area(const Rect& r) {
    // Standardising first keeps the area non-negative for rectangles given with a negative width
    // or height.
    const Rect s = r.standardized();
    return s.width() * s.height();
}

double squaredGap(const Rect& a, const Rect& b) {
    // Each axis gap is zero when the rectangles overlap on that axis. A display 10 points to the
    // right and 20 below gives 500.
    const double gx = std::max({b.minX() - a.maxX(), a.minX() - b.maxX(), 0.0});
    const double gy = std::max({b.minY() - a.maxY(), a.minY() - b.maxY(), 0.0});
    return gx * gx + gy * gy;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

} // namespace

Point groupAnchor(const Rect& first, double visibleTop, double barHeight) {
    return {first.minX(), std::max(first.minY(), visibleTop + barHeight)};
}

std::optional<int> screenIndex(const Rect& window, const std::vector<Rect>& frames) {
    if (frames.empty()) {
        return std::nullopt;
    }
    // The window's top edge, one point high. A rectangle given with a negative width or height counts as
    // its standardised form, as the platform's own rectangles do.
    const Rect w = window.standardized();
    // The width is at least 1, so a zero-width window still has an edge to intersect.
    const Rect top{w.minX(), w.minY(), std::max(1.0, w.width()), 1};
    // The first display is the starting best, so without displays beyond it the result is 0.
    std::size_t best = 0;
    for (std::size_t k = 1; k < frames.size(); ++k) {
        const double candidate = area(top.intersection(frames[k]));
        const double current = area(top.intersection(frames[best]));
        // Ties in overlap, zero overlap included, go to the display with the smaller gap. Ties in
        // both keep the earlier display.
        if (candidate > current ||
            (candidate == current && squaredGap(top, frames[k]) < squaredGap(top, frames[best]))) {
            best = k;
        }
    }
    return static_cast<int>(best);
}

Rect belowBar(const Rect& frame, const Rect& area, double barHeight) {
    const double top = area.minY() + barHeight;
    if (frame.minY() >= top) {
        return frame;
    }
    Rect out{frame.x(), top, frame.width(), frame.height()};
    // Only a frame that would run past the area's bottom is shortened. With area 0..900 and bar
    // 30, a frame 1000 high gets 870. With area bottom 120, the 90 left is raised to 100.
    if (top + frame.height() > area.maxY()) {
        out.size.height = std::max(shortestFrameHeight, area.maxY() - top);
    }
    return out;
}

TabGroup settled(const TabGroup& group, const Rect& frame, bool adoptSize, bool oneSize) {
    // The group moves to the frame's origin whether or not the size is adopted.
    TabGroup out = anchoredAt(group, frame.origin);
    const auto shown = out.clampedActive();
    if (!adoptSize || !shown) {
        return out;
    }
    // Same expected size as layoutSizes gives the shown tab without a split. A frame within one
    // point of it is not a resize.
    const Size expected = atLeast(visibleSize(out), out.tabs[static_cast<std::size_t>(*shown)].minSize);
    if (approxEqual(frame.size, expected, resizeTolerance)) {
        return out;
    }
    // With oneSize every tab takes the new size before the shown tab's own fields are set.
    if (oneSize) {
        out = sized(out, frame.size);
    }
    Tab& tab = out.tabs[static_cast<std::size_t>(*shown)];
    tab.size = frame.size;
    tab.original.size = frame.size;
    // A minimum larger than the adopted size is lowered to it, so the shown tab's minimum never
    // exceeds its size.
    if (tab.minSize) {
        tab.minSize = minSize(*tab.minSize, frame.size);
    }
    return out;
}

TabGroup sized(const TabGroup& group, Size size) {
    TabGroup out = group;
    for (auto& tab : out.tabs) {
        tab.size = size;
    }
    return out;
}

std::optional<Rect> relocated(Point anchor, Size size, const std::vector<Rect>& areas, double barHeight) {
    if (areas.empty()) {
        return std::nullopt;
    }
    // The group's rectangle includes the strip above the anchor. Any overlap with any area means
    // the group is still reachable.
    const Rect withStrip{anchor.x, anchor.y - barHeight, size.width, size.height + barHeight};
    if (std::any_of(areas.begin(), areas.end(), [&](const Rect& a) { return withStrip.intersects(a); })) {
        return std::nullopt;
    }
    const Rect& first = areas.front();
    // Placed just below the strip line of the first area and shrunk to fit it: area 0,0 1440x900,
    // bar 30 and size 2000x1000 give 0,30 1440x870.
    return Rect{first.minX(), first.minY() + barHeight, std::min(first.width(), size.width),
                std::min(first.height() - barHeight, size.height)};
}

Rect fitInside(const Rect& frame, const Rect& area) {
    const Size size = minSize(frame.size, area.size);
    // After shrinking, x is raised to the area's left edge, then lowered so the right edge fits.
    // With area 0..1000, a frame 300 wide at 900 gets x 700.
    const double x = std::min(area.maxX() - size.width, std::max(frame.minX(), area.minX()));
    const double y = std::min(area.maxY() - size.height, std::max(frame.minY(), area.minY()));
    return Rect{{x, y}, size};
}

std::vector<Rect> usableAreas(const std::vector<Rect>& displays, const std::vector<Rect>& visible) {
    std::vector<Rect> out;
    out.reserve(displays.size());
    for (const Rect& display : displays) {
        // Visible frames are matched by containment, and the first match in `visible` wins.
        const auto it =
            std::find_if(visible.begin(), visible.end(), [&](const Rect& v) { return inside(v, display); });
        out.push_back(it != visible.end() ? *it : display);
    }
    return out;
}

Rect movedToScreen(const Rect& frame, const Rect& from, const Rect& to, double barHeight) {
    // The scales are the ratio of the two areas' sizes, 1 for an empty source area. They move the
    // position only; the size is not scaled.
    const double sx = from.width() > 0 ? to.width() / from.width() : 1;
    const double sy = from.height() > 0 ? to.height() / from.height() : 1;
    // Works on the frame with its strip, so the strip also lands inside the target, then removes
    // the strip again.
    const Rect withStrip{frame.minX(), frame.minY() - barHeight, frame.width(), frame.height() + barHeight};
    // From an area at 0 that is 1000 wide to one at 2000 that is 2000 wide, a strip edge at x 100
    // maps to 2000 + 200 = 2200.
    const double x = std::round(sx * (withStrip.minX() - from.minX()) + to.minX());
    const double y = std::round((withStrip.minY() - from.minY()) * sy + to.minY());
    const Rect placed = fitInside(Rect{x, y, withStrip.width(), withStrip.height()}, to);
    return Rect{placed.minX(), placed.minY() + barHeight, placed.width(), placed.height() - barHeight};
}

std::vector<std::uint32_t> splitAway(const TabGroup& group, const std::set<std::uint32_t>& here) {
    std::vector<std::uint32_t> inHere;
    std::vector<std::uint32_t> elsewhere;
    for (const Tab& tab : group.tabs) {
        // Only awake tabs count; resting windows belong to neither part.
        if (tab.isAwake()) {
            (here.contains(tab.windowID) ? inHere : elsewhere).push_back(tab.windowID);
        }
    }
    if (inHere.empty() || elsewhere.empty()) {
        return {};
    }
    // Three windows here and one elsewhere returns the one.
    if (inHere.size() != elsewhere.size()) {
        return inHere.size() < elsewhere.size() ? inHere : elsewhere;
    }
    // For equal parts, the part that holds the shown window stays.
    const auto shown = group.activeTab();
    const bool shownHere = shown && std::find(inHere.begin(), inHere.end(), shown->windowID) != inHere.end();
    return shownHere ? elsewhere : inHere;
}

std::optional<int> frontWhileFullScreen(const TabGroup& group, const std::vector<std::uint32_t>& order) {
    const auto shown = group.activeTab();
    // Applies only while the shown window is in full screen and does not appear in `order`.
    if (!shown || shown->rest != Rest::fullScreen || order.empty() ||
        std::find(order.begin(), order.end(), shown->windowID) != order.end()) {
        return std::nullopt;
    }
    // The first window in `order` that belongs to an awake tab wins, so front-to-back order
    // decides, not tab position.
    for (std::uint32_t window : order) {
        for (int i = 0; i < group.count(); ++i) {
            const Tab& tab = group.tabs[static_cast<std::size_t>(i)];
            if (tab.isAwake() && tab.windowID == window) {
                return i;
            }
        }
    }
    return std::nullopt;
}

} // namespace corvane::core
