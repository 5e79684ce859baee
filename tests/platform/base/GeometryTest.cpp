/*
 * Tests the rectangle helpers: tolerant comparison, vertical flipping against a height,
 * intersection, containment, standardizing negative sizes and component-wise minimum and maximum
 * of sizes.
 */
#include "platform/base/Geometry.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(Geometry, ApproxEqualAllowsOnePointPerComponent) {
    struct Case {
        Rect a, b;
        bool equal;
    };
    // The tolerance is one unit per component, inclusive: offsets of exactly 1 pass, while 1.01 or
    // 1.5 fail.
    const Case cases[] = {
        {{0, 0, 100, 100}, {1, 1, 101, 99}, true},
        {{0, 0, 100, 100}, {1.01, 0, 100, 100}, false},
        {{0, 0, 100, 100}, {0, 0, 100, 101.5}, false},
        {{-5, -5, 10, 10}, {-4, -6, 11, 9}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(approxEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    }
    // Plain equality has no tolerance; a 0.5 difference already differs.
    EXPECT_NE((Rect{0, 0, 100, 100}), (Rect{0, 0, 100, 100.5}));
}

TEST(Geometry, FlipIsItsOwnInverse) {
    const Rect r{10, 20, 300, 200};
    const Rect f = flipped(r, 900);
    // Flipping maps y to height - y - h: 900 - 20 - 200 = 680. A point has no height, so it maps
    // to 900 - 100 = 800.
    EXPECT_EQ(f, (Rect{10, 680, 300, 200}));
    EXPECT_EQ(flipped(f, 900), r);
    EXPECT_EQ(flipped(Point{5, 100}, 900), (Point{5, 800}));
}

TEST(Geometry, IntersectionAndContainment) {
    const Rect a{0, 0, 100, 100};
    EXPECT_EQ(a.intersection({50, 50, 100, 100}), (Rect{50, 50, 50, 50}));
    EXPECT_TRUE(a.intersection({100, 0, 10, 10}).isEmpty());
    EXPECT_TRUE(a.contains({0, 0}));
    // The minimum edge is inside and the maximum edge outside: x = 100 is not in a 100-wide
    // rectangle at 0.
    EXPECT_FALSE(a.contains({100, 50}));
    // A negative width moves the origin back: 10 + -5 = 5, width 5.
    EXPECT_EQ((Rect{10, 10, -5, -5}).standardized(), (Rect{5, 5, 5, 5}));
    EXPECT_EQ(minSize({10, 50}, {20, 5}), (Size{10, 5}));
    EXPECT_EQ(maxSize({10, 50}, {20, 5}), (Size{20, 50}));
}
