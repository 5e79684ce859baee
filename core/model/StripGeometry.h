#pragma once

#include <algorithm>
#include <optional>
#include <vector>

namespace corvane::core {

// The tab strip's fixed measures, in points.
struct TabStripMetrics {
    // Narrowest regular tab before the strip overflows.
    double minTabWidth = 100;
    double maxTabWidth = 220;
    double arrowWidth = 24;
    double plusWidth = 32;
    // Margin at the left end and before the plus button.
    double edge = 4;
    // Distance a press must travel to become a drag.
    double dragSlop = 4;
    // Distance below the strip at which a dragged tab detaches.
    double detachDistance = 24;
    double pinnedWidth = 40;
    friend bool operator==(const TabStripMetrics&, const TabStripMetrics&) = default;
};

// Positions and widths of the strip's parts. x values are in the strip's coordinates (0 at its left edge);
// scroll offsets and content x are within the regular tabs' content (0 at its start).
struct TabStripLayout {
    // A width that is not a finite number lays out an empty strip.
    TabStripLayout(int count, double width, int pinned, const TabStripMetrics& metrics = {});

    // Regular (unpinned) tabs; never negative.
    int count = 0;
    double tabWidth = 0;
    // The regular tabs do not fit at minTabWidth and scroll between arrows.
    bool overflow = false;
    double tabsX = 0;
    // The visible viewport when overflowing.
    double tabsWidth = 0;
    // 0 when not overflowing.
    double arrowWidth = 0;
    double plusX = 0;
    double plusWidth = 0;
    double pinnedX = 0;
    // 0 without pinned tabs.
    double pinnedTabWidth = 0;

    double contentWidth() const { return count * tabWidth; }
    double maxScroll() const { return std::max(contentWidth() - tabsWidth, 0.0); }
    // Where the buttons begin: the plus button follows the last tab unless the strip overflows.
    double buttonsX() const;

    // The offset within [0, maxScroll]; NaN gives 0 and infinities give the nearer end.
    double clamp(double scroll) const;
    // The offset that shows the regular tab at `index` whole.
    double scroll(double scroll, int revealing) const;
    // The regular tab under a content x, within [0, count - 1]; NaN gives 0.
    int slot(double atContentX) const;

    friend bool operator==(const TabStripLayout&, const TabStripLayout&) = default;
};

enum class TabDragMode { reorder, detach };

// The index `tracked` refers to after the tab at `from` moved to `to`, or was removed when `to` is none.
int tabSlot(int tracked, int from, std::optional<int> to);

// The list with the element at `from` moved to `to`. An out-of-range `from` leaves the list unchanged; `to`
// is clamped to the list's indices.
template <class T> std::vector<T> reordered(std::vector<T> list, int from, int to) {
    const int n = static_cast<int>(list.size());
    if (from < 0 || from >= n) {
        return list;
    }
    to = std::clamp(to, 0, n - 1);
    T moving = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(moving));
    return list;
}

// Whether a press on a tab has travelled far enough to become a drag.
bool startsTabDrag(double dx, double dy, const TabStripMetrics& metrics = {});

// `belowBar` is positive below the strip's bottom edge. A tab detaches only well below the strip and comes
// back as soon as the pointer returns to it.
TabDragMode nextTabDragMode(TabDragMode mode, double belowBar, const TabStripMetrics& metrics = {});

} // namespace corvane::core
