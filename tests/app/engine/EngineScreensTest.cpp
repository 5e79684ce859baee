/*
 * Checks the engine's static frame helpers. sameFrame allows a tolerance per edge, and stoppedNear
 * spots a small size change in place. usableArea and screenAreas map rectangles to the usable
 * areas of the simulated desktop's displays, in window-server coordinates. The fixture supplies a
 * 1440x900 main display.
 */
#include "Corvane/engine/Engine.h"

#include "support/DesktopFixture.h"

using corvane::Rect;
using corvane::app::Engine;

namespace {

TEST(EngineFrames, SameFrameAllowsOnePointEverywhere) {
    // Each coordinate is off by exactly 1 and still matches, while 1.01 does not.
    EXPECT_TRUE(Engine::sameFrame(Rect(10, 10, 100, 100), Rect(11, 9, 101, 99)));
    EXPECT_FALSE(Engine::sameFrame(Rect(10, 10, 100, 100), Rect(11.01, 10, 100, 100)));
    // A rectangle with negative width and height is compared by its standardised form: 110-100
    // gives (10,10,100,100).
    EXPECT_TRUE(Engine::sameFrame(Rect(110, 110, -100, -100), Rect(10, 10, 100, 100)));
}

TEST(EngineFrames, StoppedNearIsASmallSizeChangeInPlace) {
    const Rect asked(0, 0, 800, 600);
    // A 10-point width change with the origin kept counts in either order. Growing by 0.5,
    // shrinking by 50, or moving x by 2 does not.
    EXPECT_TRUE(Engine::stoppedNear(asked, Rect(0, 0, 790, 600)));
    EXPECT_TRUE(Engine::stoppedNear(Rect(0, 0, 790, 600), asked));
    EXPECT_FALSE(Engine::stoppedNear(asked, Rect(0, 0, 800.5, 600.5)));
    EXPECT_FALSE(Engine::stoppedNear(asked, Rect(0, 0, 750, 600)));
    EXPECT_FALSE(Engine::stoppedNear(asked, Rect(2, 0, 790, 600)));
}

using EngineScreens = corvane::test::DesktopFixture;

TEST_F(EngineScreens, UsableAreasAreInWindowServerCoordinates) {
    // The main display's usable area is 1440x875 starting at y = 25.
    EXPECT_EQ(Engine::usableArea(Rect(100, 100, 300, 200)), Rect(0, 25, 1440, 875));
    // A display stacked above the main one gets a negative y in these coordinates.
    desk->addDisplay({.frame = {0, -900, 1440, 900}});
    const auto areas = Engine::screenAreas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_LT(areas[1].y(), 0);
    EXPECT_EQ(Engine::usableArea(Rect(100, -500, 300, 200)), areas[1]);
    // A rectangle on no screen gets the nearest one.
    EXPECT_EQ(Engine::usableArea(Rect(3000, 100, 300, 200)), areas[0]);
}

TEST_F(EngineScreens, ARectangleWithANegativeWidthGetsTheAreaOfItsStandardisedForm) {
    desk->addDisplay({.frame = {1440, 0, 1920, 1080}});
    const auto areas = Engine::screenAreas();
    ASSERT_EQ(areas.size(), 2u);
    // Standardised: (1340, 100, 500, 200), its top edge mostly on the second screen.
    EXPECT_EQ(Engine::usableArea(Rect(1840, 100, -500, 200)), areas[1]);
}

TEST(EngineFramesWithoutScreens, AreZeroOrNone) {
    auto desk = platform::sim::Desktop::virtualTime();
    // With no displays the area is an empty Rect and the list is empty.
    EXPECT_EQ(Engine::usableArea(Rect(0, 0, 10, 10)), Rect());
    EXPECT_TRUE(Engine::screenAreas().empty());
    platform::install({});
}

} // namespace
