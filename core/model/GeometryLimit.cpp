/*
 * Checks that values taken from outside are finite and no larger than geometryLimit in absolute
 * value, one component at a time.
 */
#include "core/model/GeometryLimit.h"

#include <cmath>

namespace corvane::core {

bool sane(double v) {
    return std::isfinite(v) && std::abs(v) <= geometryLimit;
}
bool sane(Point p) {
    return sane(p.x) && sane(p.y);
}
bool sane(Size s) {
    return sane(s.width) && sane(s.height);
}
bool sane(const Rect& r) {
    return sane(r.origin) && sane(r.size);
}

} // namespace corvane::core
