#include "AppkitFixture.h"

#include "platform/appkit/ProgressIndicator.h"

#include <gtest/gtest.h>

using namespace platform;
using appkit::ProgressIndicator;

namespace {

// The indicator alone in a window, so that what the window server gets is what the user sees.
class ProgressIndicatorTest : public AppkitFixture {
protected:
    void SetUp() override {
        AppkitFixture::SetUp();
        window =
            std::make_unique<appkit::Window>(appkit::Rect{300, 300, 40, 40}, appkit::StyleMask::borderless);
        window->setContentView(&indicator);
        window->orderFrontRegardless();
        desk->runUntilIdle();
    }
    void TearDown() override {
        window.reset();
        AppkitFixture::TearDown();
    }
    QImage shown() {
        desk->runUntilIdle();
        return window->image().copy();
    }

    ProgressIndicator indicator;
    std::unique_ptr<appkit::Window> window;
};

} // namespace

TEST_F(ProgressIndicatorTest, ItTurnsOnThePlatformClockWhileAnimatingAndStandsStillAfter) {
    indicator.startAnimation();
    const QImage first = shown();
    desk->advance(ProgressIndicator::stepTime);
    const QImage second = shown();
    EXPECT_NE(first, second) << "the bright spoke moved on";
    desk->advance(ProgressIndicator::stepTime * (ProgressIndicator::spokes - 1));
    EXPECT_EQ(shown(), first) << "a whole turn brings it back";

    indicator.stopAnimation();
    desk->advance(ProgressIndicator::stepTime * 3);
    EXPECT_EQ(shown(), first);
    EXPECT_FALSE(indicator.isAnimating());
}
