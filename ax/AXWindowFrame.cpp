// Frame writes of AXWindow: each runs inside the quiet protocol of QuietApps.
#include "ax/AXWindow.h"
#include "ax/QuietApps.h"
#include "core/windowserver/WindowServerView.h"

#include <array>
#include <cmath>
#include <functional>

namespace corvane::ax {

namespace pax = platform::ax;

namespace {

pax::Error writeSize(const pax::ElementRef& element, corvane::Size size) {
    return pax::setAttribute(element, "AXSize", size);
}

pax::Error writePosition(const pax::ElementRef& element, corvane::Point position) {
    return pax::setAttribute(element, "AXPosition", position);
}

// Shrinking writes the size first and growing the position first, so that the window never has to
// stick out of its screen on the way; then one fix-up of each when the window did not take the frame.
pax::Error applyFrame(const AXWindow& window, const corvane::Rect& target) {
    corvane::Rect current = target;
    if (const auto info = core::windowInfo(window.id)) {
        current = info->rect;
    } else if (const auto frame = window.frame()) {
        current = *frame;
    }
    const bool shrinks = current.width() >= target.width() && current.height() >= target.height();
    const std::function<pax::Error()> size = [&] { return writeSize(window.element, target.size); };
    const std::function<pax::Error()> position = [&] { return writePosition(window.element, target.origin); };
    for (const auto& write : shrinks ? std::array{size, position} : std::array{position, size}) {
        // A window that is gone takes no further write.
        if (const pax::Error result = write(); !AXWindow::reached(result) || result == pax::invalidElement) {
            return result;
        }
    }
    const auto after = window.frame();
    if (!after) {
        return pax::success;
    }
    corvane::Point origin = after->origin;
    if (std::abs(after->width() - target.width()) > corvane::frameTolerance ||
        std::abs(after->height() - target.height()) > corvane::frameTolerance) {
        writeSize(window.element, target.size);
        const auto again = window.frame();
        origin = again ? again->origin : target.origin;
    }
    if (origin.x != target.x() || origin.y != target.y()) {
        writePosition(window.element, target.origin);
    }
    return pax::success;
}

} // namespace

pax::Error AXWindow::setSize(corvane::Size size) const {
    return quietly(pid, [&] { return writeSize(element, size); });
}

pax::Error AXWindow::setPosition(corvane::Point position) const {
    return quietly(pid, [&] { return writePosition(element, position); });
}

pax::Error AXWindow::writeFrame(const corvane::Rect& frame) const {
    return quietly(pid, [&] { return applyFrame(*this, frame); });
}

bool AXWindow::setFrame(const corvane::Rect& frame) const {
    return reached(writeFrame(frame));
}

void AXWindow::unquiet() {
    unquietAll();
}

} // namespace corvane::ax
