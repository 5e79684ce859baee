/*
 * Implements the rectangle arithmetic declared with Rect, plus comparisons, the coordinate flip
 * and stream output. A Rect may hold a negative width or height. The min and max accessors turn
 * that into the covered extent. contains, intersection and intersects are all built on those
 * accessors, so they work on the standardised extent while the stored origin and size stay
 * untouched.
 */
#include "platform/base/Geometry.h"

#include <algorithm>
#include <cmath>

namespace corvane {

// With a negative width the origin is the right edge: x 10 and width -4 give minX 6 and maxX 10.
double Rect::minX() const {
    return std::min(origin.x, origin.x + size.width);
}
double Rect::minY() const {
    return std::min(origin.y, origin.y + size.height);
}
double Rect::maxX() const {
    return std::max(origin.x, origin.x + size.width);
}
double Rect::maxY() const {
    return std::max(origin.y, origin.y + size.height);
}

Rect Rect::standardized() const {
    return Rect{minX(), minY(), std::abs(size.width), std::abs(size.height)};
}

// A NaN width or height counts as empty, so contains returns false and intersection returns the
// zero rectangle for such a value.
bool Rect::isEmpty() const {
    return size.width == 0 || size.height == 0 || std::isnan(size.width) || std::isnan(size.height);
}

bool Rect::contains(Point p) const {
    if (isEmpty()) {
        return false;
    }
    // Half-open on both axes: a point on the max edge is outside, so two abutting rectangles never
    // both contain it.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::intersects(const Rect& other) const {
    return !intersection(other).isEmpty();
}

// Reading every edge through min and max makes the result standardised even when an input has a
// negative size: [0, 0, 10, 10] with [5, 5, 10, 10] gives [5, 5, 5, 5].
Rect Rect::intersection(const Rect& other) const {
    if (isEmpty() || other.isEmpty()) {
        return Rect{};
    }
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    // Rectangles that only touch along an edge give x1 == x0 and count as disjoint.
    if (x1 <= x0 || y1 <= y0) {
        return Rect{};
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool approxEqual(Point a, Point b, double tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

bool approxEqual(Size a, Size b, double tolerance) {
    return std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

bool approxEqual(const Rect& a, const Rect& b, double tolerance) {
    return approxEqual(a.origin, b.origin, tolerance) && approxEqual(a.size, b.size, tolerance);
}

Size minSize(Size a, Size b) {
    return {std::min(a.width, b.width), std::min(a.height, b.height)};
}
Size maxSize(Size a, Size b) {
    return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

// A top-left y of 100 with height 50 on a 900-high screen gives a bottom-left y of 750, and
// flipping 750 gives 100 again.
Rect flipped(const Rect& r, double mainScreenHeight) {
    return Rect{r.origin.x, mainScreenHeight - r.origin.y - r.size.height, r.size.width, r.size.height};
}

Point flipped(Point p, double mainScreenHeight) {
    return {p.x, mainScreenHeight - p.y};
}

std::ostream& operator<<(std::ostream& os, Point p) {
    return os << "(" << p.x << ", " << p.y << ")";
}
std::ostream& operator<<(std::ostream& os, Size s) {
    return os << "(" << s.width << " x " << s.height << ")";
}
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "[" << r.origin << " " << r.size << "]";
}

} // namespace corvane
