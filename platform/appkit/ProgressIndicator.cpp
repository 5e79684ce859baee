/*
 * Draws an indeterminate spinner as a ring of spokes and turns it with a main-queue timer. The
 * spoke at `phase_` is drawn at full opacity, and the ones behind it fade. startAnimation creates
 * the timer; each tick moves the phase on by one and asks for a repaint. stopAnimation, which the
 * destructor also calls, cancels and drops the timer, so `isAnimating` reads false again.
 */
#include "platform/appkit/ProgressIndicator.h"

#include "platform/appkit/Appearance.h"
#include "platform/appkit/SystemColor.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/TimerSource.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace platform::appkit {

namespace {
// The faintest spoke's share of the brightest one's opacity.
constexpr double trailFloor = 0.2;
} // namespace

ProgressIndicator::ProgressIndicator(int side) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName({});
}

ProgressIndicator::~ProgressIndicator() {
    stopAnimation();
}

void ProgressIndicator::startAnimation() {
    dispatch::assertMain();
    // A start while a timer already exists does nothing, so only one timer ever advances the
    // phase.
    if (timer_) {
        return;
    }
    timer_ = dispatch::TimerSource::make(dispatch::mainQueue());
    // The handler holds only a weak pointer to the widget's flag, so a tick that runs once the
    // flag has gone with the widget touches nothing.
    std::weak_ptr<bool> alive = alive_;
    timer_->setHandler([this, alive] {
        if (alive.lock()) {
            // The phase wraps within 0…11; for example, 11 becomes 0.
            phase_ = (phase_ + 1) % spokes;
            update();
        }
    });
    // The first tick comes one step after the start, then one every 83 ms, so twelve steps make a
    // full turn in about a second.
    timer_->scheduleAfter(stepTime, stepTime);
    timer_->resume();
}

void ProgressIndicator::stopAnimation() {
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
}

void ProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = systemColor(SystemColor::secondaryLabel).resolved(this);
    const double side = std::min(width(), height());
    const double outer = side / 2;
    const double inner = outer * 0.45;
    // For the small 16-point side, this gives 16 / 9 ≈ 1.78, and the width never drops below 1.5.
    const double thickness = std::max(1.5, side / 9);
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < spokes; ++i) {
        // Spokes behind the bright one fade along the turn.
        const int behind = (phase_ - i + spokes) % spokes;
        QColor colour = base;
        // For example, with phase 3 the spoke at i = 5 is 10 behind, giving 1 − 0.8 × 10 / 11 ≈
        // 0.27 of the base alpha. The spoke just behind the bright one (11 behind) gets exactly
        // the 0.2 floor.
        colour.setAlphaF(float(base.alphaF() * (1.0 - (1.0 - trailFloor) * behind / (spokes - 1))));
        painter.setPen(QPen(colour, thickness, Qt::SolidLine, Qt::RoundCap));
        // Subtracting π/2 points spoke 0 straight up, and with y down, higher indices go
        // clockwise.
        const double angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // Each spoke runs from 45% of the radius to half a stroke short of the edge, so its round
        // cap stays inside the widget.
        painter.drawLine(direction * inner, direction * (outer - thickness / 2));
    }
}

} // namespace platform::appkit
