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
        // Made once the fixture has made the application: a widget needs it.
        indicator_ = std::make_unique<ProgressIndicator>();
        window =
            std::make_unique<appkit::Window>(appkit::Rect{300, 300, 40, 40}, appkit::StyleMask::borderless);
        window->setContentView(indicator_.get());
        window->orderFrontRegardless();
        desk->runUntilIdle();
    }
    void TearDown() override {
        window.reset();
        indicator_.reset();
        AppkitFixture::TearDown();
    }
    QImage shown() {
        desk->runUntilIdle();
        return window->image().copy();
    }

    std::unique_ptr<ProgressIndicator> indicator_;
    std::unique_ptr<appkit::Window> window;
};

} // namespace

TEST_F(ProgressIndicatorTest, ItTurnsOnThePlatformClockWhileAnimatingAndStandsStillAfter) {
    indicator_->startAnimation();
    const QImage first = shown();
    desk->advance(ProgressIndicator::stepTime);
    const QImage second = shown();
    EXPECT_NE(first, second) << "the bright spoke moved on";
    desk->advance(ProgressIndicator::stepTime * (ProgressIndicator::spokes - 1));
    EXPECT_EQ(shown(), first) << "a whole turn brings it back";

    indicator_->stopAnimation();
    desk->advance(ProgressIndicator::stepTime * 3);
    EXPECT_EQ(shown(), first);
    EXPECT_FALSE(indicator_->isAnimating());
}
