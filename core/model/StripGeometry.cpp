/*
 * Lays out a tab strip from left to right (edge margin, pinned tabs, regular tabs with scroll
 * arrows when they overflow, then the plus button) and answers scroll and hit-test questions
 * against that layout. The constructor fills every field once; clamp, scroll, slot and buttonsX
 * only read them. tabSlot keeps a remembered index pointing at the same tab through a move or
 * removal, and the two drag helpers decide when a press becomes a drag and when a dragged tab
 * detaches.
 */
#include "core/model/StripGeometry.h"

#include <cmath>

namespace corvane::core {

TabStripLayout::TabStripLayout(int count, double width, int pinned, const TabStripMetrics& m) {
    // Worked example with the default metrics, width 500 and 2 pinned tabs: plusWidth 32, avail
    // 464, plusX 464, pinnedX 4, pinnedTotal 80, tabsX 84, space 380.
    const double w = std::isfinite(width) ? std::max(width, 0.0) : 0.0;
    plusWidth = std::min(w, m.plusWidth);
    // avail is the right end of the tabs' area: the plus button and one edge margin are taken off,
    // never going below 0.
    const double avail = std::max(w - m.edge - plusWidth, 0.0);
    plusX = avail;
    pinnedX = std::min(avail, m.edge);
    // Negative pinned counts act as none; the pinned run may not reach past avail.
    const double pinnedTotal = std::min(avail - pinnedX, std::max(pinned, 0) * m.pinnedWidth);
    // Pinned tabs shrink together when they do not fit.
    pinnedTabWidth = pinned > 0 ? pinnedTotal / pinned : 0;
    tabsX = pinnedX + pinnedTotal;
    this->count = std::max(count, 0);
    if (this->count == 0) {
        return;
    }
    const double space = avail - tabsX;
    // With space 380, three tabs fit (300) at min(126.67, 220) each; four need 400, so the strip
    // overflows at 100 per tab, with arrows of 24 and a viewport from 108 that is 332 wide.
    if (this->count * m.minTabWidth > space) {
        overflow = true;
        tabWidth = m.minTabWidth;
        // A viewport narrower than two full arrows splits its space between them.
        arrowWidth = std::min(space / 2, m.arrowWidth);
        // One arrow on each side of the tabs' viewport.
        tabsX += arrowWidth;
        tabsWidth = space - 2 * arrowWidth;
    } else {
        tabWidth = std::min(space / this->count, m.maxTabWidth);
        tabsWidth = this->count * tabWidth;
    }
}

double TabStripLayout::buttonsX() const {
    return overflow ? plusX : std::min(tabsX + tabsWidth, plusX);
}

double TabStripLayout::clamp(double s) const {
    if (std::isnan(s)) {
        return 0;
    }
    return std::min(std::max(s, 0.0), maxScroll());
}

// When the offset is past the tab's start, the tab is aligned to the left; when its end lies
// beyond the viewport, it is aligned to the right. Example: tabWidth 100, viewport 332, tab 5 at
// offset 0 gives 600 − 332 = 268.
double TabStripLayout::scroll(double s, int revealing) const {
    const double start = revealing * tabWidth;
    double wanted = s;
    if (s > start) {
        wanted = start;
    } else if (start + tabWidth > s + tabsWidth) {
        wanted = start + tabWidth - tabsWidth;
    }
    return clamp(wanted);
}

int TabStripLayout::slot(double x) const {
    if (count <= 0 || !(tabWidth > 0)) {
        return 0;
    }
    // Clamped as a double first: converting a NaN, an infinity or a huge quotient to int is undefined.
    const double index = std::floor(x / tabWidth);
    if (std::isnan(index) || index < 0) {
        return 0;
    }
    return static_cast<int>(std::min(index, static_cast<double>(count - 1)));
}

// Example: moving from 1 to 3 turns 2 into 1 and 3 into 2; moving from 3 to 1 turns 1 into 2.
int tabSlot(int a, int from, std::optional<int> to) {
    if (!to) {
        // Removing the tracked tab itself leaves the index pointing at its successor.
        return from < a ? a - 1 : a;
    }
    if (a == from) {
        return *to;
    }
    if (from < a && a <= *to) {
        return a - 1;
    }
    if (*to <= a && a < from) {
        return a + 1;
    }
    return a;
}

bool startsTabDrag(double dx, double dy, const TabStripMetrics& m) {
    // Squared lengths avoid a square root; exactly dragSlop away is still a press.
    return dx * dx + dy * dy > m.dragSlop * m.dragSlop;
}

TabDragMode nextTabDragMode(TabDragMode mode, double belowBar, const TabStripMetrics& m) {
    // Leaving reorder takes more than detachDistance below the strip, but any height at or above
    // its edge returns to reorder.
    if (mode == TabDragMode::reorder) {
        return belowBar > m.detachDistance ? TabDragMode::detach : TabDragMode::reorder;
    }
    return belowBar > 0 ? TabDragMode::detach : TabDragMode::reorder;
}

} // namespace corvane::core
