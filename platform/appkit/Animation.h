#pragma once

#include "platform/base/Geometry.h"

#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

class QWidget;

// Animation groups on the platform clock: a duration, a timing curve and a completion, so virtual time
// drives them in tests. Nothing here uses Qt's timers or animation framework.
//
//   appkit::runAnimationGroup(
//       [&](appkit::AnimationContext& context) {
//           context.duration = 120ms;
//           context.animateAlpha(*panel, 1.0);
//       },
//       [weak] { if (auto self = weak.lock()) self->fadeDone(); });
//
// A property animated again (the same object and property) is taken over by the newer animation; the
// older group still completes when its time is up. With a duration of zero, or while the system asks for
// reduced motion, the values are set at once and the completion runs on the next main-queue turn.
// Main thread only.
namespace platform::appkit {

class Window;

enum class TimingCurve { linear, easeIn, easeOut, easeInOut };
// The eased progress for linear progress `t` in 0...1 (the standard cubic curves).
double eased(TimingCurve curve, double t);

// Frames per second of the animation clock.
inline constexpr std::chrono::nanoseconds animationFrameInterval{16'666'667};
// How long a window's animated frame change takes.
inline constexpr std::chrono::milliseconds windowResizeTime{200};

class AnimationContext {
public:
    std::chrono::nanoseconds duration{std::chrono::milliseconds(250)};
    TimingCurve timingCurve = TimingCurve::easeInOut;

    // A property of an object: `step` gets the eased progress (0...1) on every frame and 1 at the end.
    // `alive` tells whether the object still exists (a gone object's animation ends quietly).
    void animate(const void* object, std::string_view property, std::function<void(double)> step,
                 std::function<bool()> alive = {});
    void animateAlpha(Window& window, double alpha);
    void animateFrame(Window& window, const corvane::Rect& cocoaFrame);
    void animateGeometry(QWidget* widget, const QRect& geometry);

private:
    friend void runAnimationGroup(const std::function<void(AnimationContext&)>&, std::function<void()>);
    struct Track {
        const void* object;
        std::string property;
        std::function<void(double)> step;
        std::function<bool()> alive;
    };
    std::vector<Track> tracks_;
};

void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                       std::function<void()> completion = {});

// Animations still running (for tests and the display pass).
std::size_t runningAnimations();
// Interpolation helpers.
double interpolate(double from, double to, double progress);
corvane::Rect interpolate(const corvane::Rect& from, const corvane::Rect& to, double progress);

} // namespace platform::appkit
