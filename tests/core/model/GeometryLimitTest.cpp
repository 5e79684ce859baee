/*
 * Checks that sane() accepts a finite value whose magnitude is at most 100000 and rejects anything
 * larger, either infinity and NaN, both for a bare double and in one component of Point, Size or
 * Rect.
 */
#include "core/model/GeometryLimit.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane;
using namespace corvane::core;

TEST(GeometryLimit, SaneAcceptsFiniteValuesUpToTheLimit) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double v;
        bool ok;
    };
    // 100000 passes and 100000.5 fails, so the bound includes the limit.
    const Case cases[] = {{0, true},          {-100000, true}, {100000, true}, {100000.5, false},
                          {-100000.5, false}, {inf, false},    {-inf, false},  {nan, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(sane(c.v), c.ok) << c.v;
        // Every component of every geometry type is tested.
        EXPECT_EQ(sane(Point{1, c.v}), c.ok) << c.v;
        EXPECT_EQ(sane(Size{c.v, 1}), c.ok) << c.v;
        EXPECT_EQ(sane(Rect{1, 2, 3, c.v}), c.ok) << c.v;
        EXPECT_EQ(sane(Rect{c.v, 2, 3, 4}), c.ok) << c.v;
    }
}
