#pragma once

#include "platform/base/Geometry.h"

namespace corvane::core {

// No coordinate or size beyond this many points, in absolute value, is accepted from a stored file or
// from another application.
inline constexpr double geometryLimit = 100000;

// Finite and within geometryLimit in absolute value (the limit itself passes), for every component.
bool sane(double v);
bool sane(Point p);
bool sane(Size s);
bool sane(const Rect& r);

} // namespace corvane::core
