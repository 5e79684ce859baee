/*
 * Tests appkit animations driven by the simulated desktop's virtual clock. A fade helper runs an
 * animation group that moves a panel's alpha over a given duration and counts completions. Tests
 * advance time in steps and check intermediate and final values, and that reduced motion settles
 * values at once but defers the completion. They also check that a newer animation of the same
 * property completes the older group, that window frames and view geometry move over time, and
 * that timing curves run from 0 to 1 and bend as named.
 */
#include "AppkitFixture.h"

#include "platform/appkit/Animation.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;
using appkit::Panel;
using appkit::Rect;

namespace {

class AnimationTest : public AppkitFixture {
protected:
    // completions is captured by reference, so it must outlive the group; each test's local int
    // does.
    void fade(Panel& panel, double to, std::chrono::nanoseconds duration, int& completions) {
        appkit::runAnimationGroup(
            [&](appkit::AnimationContext& context) {
                context.duration = duration;
                context.animateAlpha(panel, to);
            },
            [&completions] { ++completions; });
    }
};

} // namespace

TEST_F(AnimationTest, AFadeRunsOnVirtualTimeAndCompletesAtItsEnd) {
    Panel panel(Rect{0, 0, 300, 200});
    panel.setAlphaValue(0);
    panel.orderFrontRegardless();
    int completions = 0;

    fade(panel, 1.0, 120ms, completions);
    // At 60 ms of 120 ms, alpha lies strictly between 0.2 and 0.8, and the desktop's copy of the
    // window already shows the same value.
    desk->advance(60ms);
    EXPECT_GT(panel.alphaValue(), 0.2);
    EXPECT_LT(panel.alphaValue(), 0.8);
    EXPECT_EQ(completions, 0);
    EXPECT_DOUBLE_EQ(desk->window(panel.windowNumber()).alpha, panel.alphaValue());

    desk->advance(60ms);
    // After the full 120 ms, alpha is exactly 1, the completion has run once and no animation
    // remains.
    EXPECT_DOUBLE_EQ(panel.alphaValue(), 1.0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(appkit::runningAnimations(), 0u);
}

TEST_F(AnimationTest, UnderReducedMotionTheValuesSettleAtOnceAndTheCompletionRunsOnTheNextTurn) {
    desk->setReduceMotion(true);
    Panel panel(Rect{0, 0, 300, 200});
    panel.setAlphaValue(0);
    int completions = 0;

    fade(panel, 1.0, 120ms, completions);
    // Under reduced motion alpha is 1 at once, yet the completion waits until the queue runs.
    EXPECT_DOUBLE_EQ(panel.alphaValue(), 1.0);
    EXPECT_EQ(completions, 0);

    desk->runUntilIdle();
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimationTest, ANewerAnimationTakesThePropertyOverAndTheOlderGroupStillCompletes) {
    Panel panel(Rect{0, 0, 300, 200});
    panel.setAlphaValue(0);
    int shows = 0;
    int hides = 0;

    fade(panel, 1.0, 120ms, shows);
    desk->advance(40ms);
    // Starting the fade to 0 after 40 ms completes the first show group at once. The third fade
    // completes the hide group the same way, and by the end shows counts both show groups.
    fade(panel, 0.0, 120ms, hides);
    EXPECT_EQ(shows, 1);
    desk->advance(40ms);
    fade(panel, 1.0, 120ms, shows);
    EXPECT_EQ(hides, 1);

    desk->advance(200ms);
    EXPECT_DOUBLE_EQ(panel.alphaValue(), 1.0);
    EXPECT_EQ(shows, 2);
}

TEST_F(AnimationTest, AnAnimatedFrameChangeOfAWindowMovesItOverTheResizeTime) {
    appkit::Window window(Rect{100, 100, 400, 300});
    const Rect start = window.frame();
    const Rect end{100, 0, 400, 428};

    window.setFrame(end, true, true);
    // Over 200 ms the height grows from 300 to 428; at 100 ms it is strictly between the two.
    desk->advance(100ms);
    EXPECT_GT(window.frame().height(), start.height());
    EXPECT_LT(window.frame().height(), end.height());

    desk->advance(100ms);
    EXPECT_EQ(window.frame(), end);
}

TEST_F(AnimationTest, ViewsMoveAlongTheirCurveAndAGoneViewEndsItsAnimationQuietly) {
    auto* parent = new QWidget;
    auto* cell = new QWidget(parent);
    cell->setGeometry(0, 0, 100, 30);
    int completions = 0;

    appkit::runAnimationGroup(
        [&](appkit::AnimationContext& context) {
            context.duration = 160ms;
            context.timingCurve = appkit::TimingCurve::easeOut;
            context.animateGeometry(cell, QRect(200, 0, 100, 30));
        },
        [&] { ++completions; });
    desk->advance(80ms);
    // Ease-out: past the middle at half time.
    EXPECT_GT(cell->x(), 100);
    // Deleting the parent also deletes cell while it is animating, and the group must still
    // complete exactly once.
    delete parent;
    desk->advance(200ms);
    EXPECT_EQ(completions, 1);
}

TEST(TimingCurve, CurvesStartAtZeroEndAtOneAndEaseAsNamed) {
    for (auto curve : {appkit::TimingCurve::linear, appkit::TimingCurve::easeIn, appkit::TimingCurve::easeOut,
                       appkit::TimingCurve::easeInOut}) {
        EXPECT_NEAR(appkit::eased(curve, 0.0), 0.0, 1e-6);
        EXPECT_NEAR(appkit::eased(curve, 1.0), 1.0, 1e-6);
    }
    EXPECT_LT(appkit::eased(appkit::TimingCurve::easeIn, 0.5), 0.5);
    EXPECT_GT(appkit::eased(appkit::TimingCurve::easeOut, 0.5), 0.5);
    // easeInOut is symmetric, giving 0.5 at half time.
    EXPECT_NEAR(appkit::eased(appkit::TimingCurve::easeInOut, 0.5), 0.5, 1e-6);
}
