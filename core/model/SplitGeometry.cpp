/*
 * Computes where the two panes of a split view go and folds observed pane frames back into the
 * group. splitSizes derives both pane sizes from the stored split, the room and the tabs'
 * minimums. rightPane and layoutFrames build on it, and splitSettled compares the frames read from
 * the windows with layoutFrames to move the group or reshape the split. All comparison is done in
 * axis coordinates, where the split runs along x, so stacked splits reuse the side-by-side rules.
 * paneBehind checks the on-screen order for a pane hidden behind another window.
 */
#include "core/model/SplitGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::core {

namespace {

// Two frames count as the same pane frame within this many points.
constexpr double paneTolerance = 1.0;

// Rectangles in axis coordinates: for a stacked split x and y (and width and height) trade places, so
// one set of rules serves both layouts.
Rect toAxis(const Rect& r, bool stacked) {
    // Swapping is its own inverse, which is why toAxis also converts the anchor back.
    return stacked ? Rect{r.y(), r.x(), r.height(), r.width()} : r;
}
Point toAxis(Point p, bool stacked) {
    return stacked ? Point{p.y, p.x} : p;
}
Size fromAxis(double along, double across, bool stacked) {
    return stacked ? Size{across, along} : Size{along, across};
}
double along(Size s, bool stacked) {
    return stacked ? s.height : s.width;
}
double across(Size s, bool stacked) {
    return stacked ? s.width : s.height;
}

} // namespace

std::optional<PaneSizes> splitSizes(const TabGroup& group) {
    const auto right = group.rightIndex();
    // A split is not live without a stored split or a right tab index.
    if (!group.split || !right) {
        return std::nullopt;
    }
    const Split& split = *group.split;
    const bool stacked = split.stacked();
    const double minAlong = stacked ? minPaneHeight : minPaneWidth;

    // The left pane and every awake hidden tab take the left pane's size.
    double leftNeedAlong = minAlong;
    // Every awake tab other than the right one, the shown tab included, raises the left pane's
    // need. Along the axis the floor is minPaneWidth or minPaneHeight.
    double leftNeedAcross = 0;
    for (int i = 0; i < group.count(); ++i) {
        const Tab& tab = group.tabs[static_cast<std::size_t>(i)];
        if (i != *right && tab.isAwake() && tab.minSize) {
            leftNeedAlong = std::max(leftNeedAlong, along(*tab.minSize, stacked));
            leftNeedAcross = std::max(leftNeedAcross, across(*tab.minSize, stacked));
        }
    }
    const auto& rightMin = group.tabs[static_cast<std::size_t>(*right)].minSize;
    // The right pane needs the same axis floor and only its own tab's minimum.
    const double rightNeedAlong = std::max(minAlong, rightMin ? along(*rightMin, stacked) : 0.0);
    const double rightNeedAcross = rightMin ? across(*rightMin, stacked) : 0.0;

    constexpr double unbounded = std::numeric_limits<double>::infinity();
    const double roomAlong = group.room ? along(*group.room, stacked) : unbounded;
    const double roomAcross = group.room ? across(*group.room, stacked) : unbounded;
    // A room too short for both needs disables the split: a room 500 wide against two panes of at
    // least 300 gives nothing.
    if (roomAlong < leftNeedAlong + rightNeedAlong) {
        return std::nullopt;
    }

    // The total keeps the stored extent unless the needs exceed it, and never exceeds the room.
    const double total =
        std::min(roomAlong, std::max(along(split.size, stacked), leftNeedAlong + rightNeedAlong));
    // Side by side, stored 1000 wide with no minimums: ratio 0.3 gives left 300 and right 700.
    // Ratio 0.1 gives a share of 100, raised to 300. Ratio 0.8 gives 800, lowered to 700 so the
    // right pane keeps 300.
    const double share = std::round(split.ratio.value_or(0.5) * total);
    const double leftAlong = std::min(total - rightNeedAlong, std::max(share, leftNeedAlong));
    const double rightAlong = total - leftAlong;
    // Both panes share one cross extent: the largest of the stored and needed extents, capped by
    // the room.
    const double acrossExtent =
        std::min(roomAcross, std::max({across(split.size, stacked), leftNeedAcross, rightNeedAcross}));
    return PaneSizes{fromAxis(leftAlong, acrossExtent, stacked), fromAxis(rightAlong, acrossExtent, stacked)};
}

// A right index alone is not enough; the room must also hold both panes.
std::optional<int> rightPane(const TabGroup& group) {
    if (!splitSizes(group)) {
        return std::nullopt;
    }
    return group.rightIndex();
}

std::vector<Rect> layoutFrames(const TabGroup& group, HiddenMode mode) {
    const std::vector<Size> sizes = layoutSizes(group, mode);
    const auto partner = rightPane(group);
    std::vector<Rect> frames;
    frames.reserve(sizes.size());
    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
        Point origin = group.anchor;
        // A live split has a valid active index, so the left pane's size is there.
        if (i == partner) {
            const Size leftSize = sizes[static_cast<std::size_t>(group.active)];
            // Only the right pane is offset, by the left pane's extent along the split axis.
            if (group.split->stacked()) {
                origin.y += leftSize.height;
            } else {
                origin.x += leftSize.width;
            }
        }
        frames.push_back(Rect{origin, sizes[static_cast<std::size_t>(i)]});
    }
    return frames;
}

TabGroup splitSettled(const TabGroup& group, const Rect& left, std::optional<Rect> right, bool adoptSize) {
    const auto partner = rightPane(group);
    if (!partner) {
        // Without a live split, only the anchor follows the left frame.
        return anchoredAt(group, left.origin);
    }
    const bool stacked = group.split->stacked();
    // Only the active and right entries are used, and these do not depend on the mode.
    const std::vector<Rect> frames = layoutFrames(group, HiddenMode::park);
    const Rect L = toAxis(left, stacked);
    const std::optional<Rect> R = right ? std::optional<Rect>(toAxis(*right, stacked)) : std::nullopt;
    const Rect EL = toAxis(frames[static_cast<std::size_t>(group.active)], stacked);
    const Rect ER = toAxis(frames[static_cast<std::size_t>(*partner)], stacked);
    const auto resized = [](const Rect& seen, const Rect& expected) {
        return !approxEqual(seen.size, expected.size, paneTolerance);
    };

    Point anchor;
    struct NewSplit {
        double total, across, leftAlong;
    };
    std::optional<NewSplit> reshaped;
    // Left pane where expected: if the right pane is also where expected, or was not read, nothing
    // moved.
    if (approxEqual(L, EL, paneTolerance)) {
        if (!R || approxEqual(*R, ER, paneTolerance)) {
            anchor = EL.origin;
        } else if (adoptSize && resized(*R, ER)) {
            anchor = {EL.minX(), R->minY()};
            reshaped = NewSplit{R->maxX() - EL.minX(), R->height(), R->minX() - EL.minX()};
        } else {
            // The right pane was moved: the group follows it.
            anchor = {R->minX() - EL.width(), R->minY()};
        }
    } else if (adoptSize && resized(L, EL)) {
        // The right pane's far edge stays where it was expected.
        anchor = L.origin;
        // With the right pane expected to end at 1000 and the left pane seen at 100 with width
        // 350, the total is 900 and the ratio 350/900.
        reshaped = NewSplit{ER.maxX() - L.minX(), L.height(), L.width()};
    } else {
        // The left pane moved, or its resize is not adopted: the group follows the left pane and
        // the split keeps its shape.
        anchor = L.origin;
    }

    TabGroup out = anchoredAt(group, toAxis(anchor, stacked));
    // Degenerate shapes are dropped: a share of zero or of the whole total, or a cross extent of
    // one point or less, keeps the old split while the anchor still moves.
    if (reshaped && reshaped->leftAlong > 0 && reshaped->total > reshaped->leftAlong &&
        reshaped->across > 1) {
        const Split& old = *group.split;
        // Only size and ratio change; the pane windows and the orientation are kept.
        out.split = Split(old.left, old.right, fromAxis(reshaped->total, reshaped->across, stacked),
                          reshaped->leftAlong / reshaped->total, old.rows);
    }
    return out;
}

std::optional<std::uint32_t> paneBehind(const std::vector<WindowFrame>& order, std::uint32_t left,
                                        std::uint32_t right) {
    if (order.empty()) {
        return std::nullopt;
    }
    std::uint32_t covered = 0;
    // Applies only when one pane is front-most; the other pane is then the candidate.
    if (order.front().id == left) {
        covered = right;
    } else if (order.front().id == right) {
        covered = left;
    } else {
        return std::nullopt;
    }
    const auto it =
        std::find_if(order.begin(), order.end(), [&](const WindowFrame& w) { return w.id == covered; });
    // A pane directly behind the front one, or absent from the order, has nothing covering it.
    if (it == order.end() || it - order.begin() <= 1) {
        return std::nullopt;
    }
    // Only windows between the front pane and the candidate are checked, and any intersection with
    // the candidate's frame counts.
    const bool overlapped =
        std::any_of(order.begin() + 1, it, [&](const WindowFrame& w) { return w.rect.intersects(it->rect); });
    return overlapped ? std::optional<std::uint32_t>(covered) : std::nullopt;
}

} // namespace corvane::core
