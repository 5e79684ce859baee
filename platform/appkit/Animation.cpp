/*
 * Runs property animations on the main thread from a single timer. runAnimationGroup collects
 * tracks through an AnimationContext; each track is a step callback plus an optional liveness
 * check. It then either applies the tracks at once or hands them to the shared Animator. On each
 * tick the Animator works out eased progress per track, calls the steps, and re-arms the timer for
 * the next frame or the earliest end. Finished tracks count against their group, and the group's
 * completion runs when its last track finishes. Tracks are keyed by object address and property,
 * so a newer animation of a property replaces the older one.
 */
#include "platform/appkit/Animation.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/workspace/Preferences.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <memory>

namespace platform::appkit {

namespace {

using dispatch::Nanos;

// One cubic timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1): x is time, y the progress.
double cubic(double t, double x1, double y1, double x2, double y2) {
    // The curve is searched on its x for the parameter s where x(s) = t. Forty halvings narrow s
    // to a tiny interval, and y(s) gives the progress. easeInOut is symmetric, so t = 0.5 gives
    // 0.5.
    auto bezier = [](double s, double p1, double p2) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (bezier(s, x1, x2) < t) {
            lo = s;
        } else {
            hi = s;
        }
    }
    return bezier(s, y1, y2);
}

struct Group {
    // The number of the group's tracks not yet finished, taken over or dropped.
    std::size_t remaining = 0;
    std::function<void()> completion;
};

struct Running {
    std::string key;
    std::shared_ptr<Group> group;
    std::uint64_t start = 0;
    std::uint64_t duration = 0;
    TimingCurve curve = TimingCurve::linear;
    std::function<void(double)> step;
    // Returns false once the animated object is gone; the track then ends without a final step.
    std::function<bool()> alive;
};

// The running animations and the one timer that drives them (main thread only).
struct Animator {
    std::list<Running> running;
    std::shared_ptr<dispatch::TimerSource> timer;
    std::weak_ptr<Scheduler> scheduler;

    static Animator& shared() {
        static Animator animator;
        return animator;
    }

    // The completion is moved out before it runs, so it runs at most once even if it re-enters the
    // animator.
    static void finish(const std::shared_ptr<Group>& group) {
        if (--group->remaining == 0 && group->completion) {
            auto completion = std::move(group->completion);
            completion();
        }
    }

    // Animations left from another scheduler (an earlier test's clock) never fire: drop them.
    void forgetStale() {
        auto current = schedulerPtr();
        if (scheduler.lock() != current) {
            running.clear();
            timer.reset();
            scheduler = current;
        }
    }

    // A newer animation of the same property takes it over; the older one's group counts it done.
    void takeOver(const std::string& key) {
        std::vector<std::shared_ptr<Group>> done;
        for (auto it = running.begin(); it != running.end();) {
            if (it->key == key) {
                done.push_back(it->group);
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        // The timer is re-armed, or cancelled when nothing is left, before the groups' completions
        // run.
        arm();
        for (const auto& group : done) {
            finish(group);
        }
    }

    void add(Running animation) {
        forgetStale();
        takeOver(animation.key);
        running.push_back(std::move(animation));
        arm();
    }

    void arm() {
        if (running.empty()) {
            if (timer) {
                timer->cancel();
                timer.reset();
            }
            return;
        }
        // The timer fires one frame from now, or sooner if a track ends first. With a 16 ms
        // interval and a track ending 5 ms from now, it fires at 5 ms.
        std::uint64_t next = dispatch::deadlineAfter(animationFrameInterval);
        for (const auto& r : running) {
            next = std::min(next, r.start + r.duration);
        }
        if (!timer) {
            timer = dispatch::TimerSource::make(dispatch::mainQueue());
            timer->setHandler([] { shared().tick(); });
            timer->schedule(next);
            timer->resume();
        } else {
            timer->schedule(next);
        }
    }

    void tick() {
        const std::uint64_t now = dispatch::uptimeNanos();
        std::vector<Running> ended;
        std::vector<std::pair<std::function<void(double)>, double>> steps;
        for (auto it = running.begin(); it != running.end();) {
            if (it->alive && !it->alive()) {
                ended.push_back(std::move(*it));
                it = running.erase(it);
                continue;
            }
            // For example, 150 ms into a 300 ms track gives t = 0.5. A start still in the future
            // gives 0 rather than an unsigned wraparound, and a zero duration gives 1 at once.
            const double t =
                it->duration == 0
                    ? 1.0
                    : std::clamp(double(now - std::min(now, it->start)) / double(it->duration), 0.0, 1.0);
            // Steps are collected and called only after the walk, so a step that starts or
            // replaces animations cannot invalidate the iterator.
            steps.emplace_back(it->step, t >= 1.0 ? 1.0 : eased(it->curve, t));
            if (t >= 1.0) {
                ended.push_back(std::move(*it));
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& [step, progress] : steps) {
            step(progress);
        }
        arm();
        for (const auto& r : ended) {
            finish(r.group);
        }
        // Every tick asks for a redraw so that the stepped values appear.
        scheduleDisplay();
    }
};

// Because the key is address plus property, the same window's frame and alpha animate
// independently, while two frame animations of it collide.
std::string keyOf(const void* object, std::string_view property) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(object)) + ":" + std::string(property);
}

} // namespace

double eased(TimingCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case TimingCurve::linear:
        return t;
    case TimingCurve::easeIn:
        return cubic(t, 0.42, 0.0, 1.0, 1.0);
    case TimingCurve::easeOut:
        return cubic(t, 0.0, 0.0, 0.58, 1.0);
    case TimingCurve::easeInOut:
        return cubic(t, 0.42, 0.0, 0.58, 1.0);
    }
    // Reached only for a value outside the enum's named cases.
    return t;
}

double interpolate(double from, double to, double progress) {
    return from + (to - from) * progress;
}

corvane::Rect interpolate(const corvane::Rect& from, const corvane::Rect& to, double progress) {
    return {interpolate(from.x(), to.x(), progress), interpolate(from.y(), to.y(), progress),
            interpolate(from.width(), to.width(), progress),
            interpolate(from.height(), to.height(), progress)};
}

void AnimationContext::animate(const void* object, std::string_view property,
                               std::function<void(double)> step, std::function<bool()> alive) {
    tracks_.push_back({object, std::string(property), std::move(step), std::move(alive)});
}

void AnimationContext::animateAlpha(Window& window, double alpha) {
    // The window number is captured rather than the Window, so each frame looks the window up
    // again and skips it once it is gone.
    const auto number = window.windowNumber();
    const double from = window.alphaValue();
    animate(
        &window, "alphaValue",
        [number, from, alpha](double p) {
            if (auto* w = Window::withNumber(number)) {
                w->setAlphaValue(interpolate(from, alpha, p));
            }
        },
        [number] { return Window::withNumber(number) != nullptr; });
}

void AnimationContext::animateFrame(Window& window, const corvane::Rect& cocoaFrame) {
    const auto number = window.windowNumber();
    const auto from = window.frame();
    animate(
        &window, "frame",
        [number, from, cocoaFrame](double p) {
            if (auto* w = Window::withNumber(number)) {
                w->setFrame(interpolate(from, cocoaFrame, p), false);
            }
        },
        [number] { return Window::withNumber(number) != nullptr; });
}

void AnimationContext::animateGeometry(QWidget* widget, const QRect& geometry) {
    QPointer<QWidget> guard(widget);
    const QRect from = widget->geometry();
    animate(
        widget, "geometry",
        [guard, from, geometry](double p) {
            if (guard) {
                // Each interpolated edge is rounded to the nearest whole pixel.
                guard->setGeometry(QRect(int(std::lround(interpolate(from.x(), geometry.x(), p))),
                                         int(std::lround(interpolate(from.y(), geometry.y(), p))),
                                         int(std::lround(interpolate(from.width(), geometry.width(), p))),
                                         int(std::lround(interpolate(from.height(), geometry.height(), p)))));
            }
        },
        [guard] { return !guard.isNull(); });
}

void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                       std::function<void()> completion) {
    dispatch::assertMain();
    AnimationContext context;
    changes(context);
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    // A group runs instantly when its duration is zero or negative, reduced motion is on, or
    // nothing was animated.
    const bool instant = context.duration <= Nanos{0} || workspace::reduceMotion() || context.tracks_.empty();
    if (instant) {
        for (auto& track : context.tracks_) {
            if (!track.alive || track.alive()) {
                track.step(1.0);
            }
        }
        // Settled values take over any animation still running towards older ones.
        auto& animator = Animator::shared();
        animator.forgetStale();
        for (const auto& track : context.tracks_) {
            animator.takeOver(keyOf(track.object, track.property));
        }
        if (group->completion) {
            // The completion is posted rather than run here, so it always runs after
            // runAnimationGroup returns, just as an animated group's would.
            dispatch::async(dispatch::mainQueue(), std::move(group->completion));
        }
        scheduleDisplay();
        return;
    }
    // Every track that finishes, is taken over or is dropped as dead counts down this number.
    group->remaining = context.tracks_.size();
    // All tracks of the group share a single start time.
    const std::uint64_t start = dispatch::uptimeNanos();
    for (auto& track : context.tracks_) {
        Animator::shared().add({keyOf(track.object, track.property), group, start,
                                std::uint64_t(context.duration.count()), context.timingCurve,
                                std::move(track.step), std::move(track.alive)});
    }
}

std::size_t runningAnimations() {
    // Dropping stale animations first means the count reads zero after the scheduler changes.
    Animator::shared().forgetStale();
    return Animator::shared().running.size();
}

} // namespace platform::appkit
