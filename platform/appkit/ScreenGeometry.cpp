/*
 * Converts rectangles and points between the framework's bottom-left coordinates and the window
 * server's top-left ones by flipping about the first screen's height. It also picks a backing
 * scale for a rectangle from the screen that overlaps it most.
 */
#include "platform/appkit/ScreenGeometry.h"

#include "platform/workspace/Screen.h"

namespace platform::appkit {

using corvane::flipped;
using corvane::Point;
using corvane::Rect;

namespace {
constexpr double defaultScale = 2.0;
}

double mainScreenHeight() {
    auto all = workspace::screens();
    // The first screen in the list is taken as the main one.
    return all.empty() ? 0.0 : all.front().frame.height();
}

Rect toServer(const Rect& cocoa) {
    return flipped(cocoa, mainScreenHeight());
}

// Both directions call the same flip with the same height.
Rect toCocoa(const Rect& server) {
    return flipped(server, mainScreenHeight());
}

Point toServer(Point cocoa) {
    return flipped(cocoa, mainScreenHeight());
}

Point toCocoa(Point server) {
    return flipped(server, mainScreenHeight());
}

double backingScale(const Rect& server) {
    // Screen frames are in framework coordinates, so the rectangle is converted before the overlap
    // is measured.
    const Rect cocoa = toCocoa(server);
    double best = 0;
    double scale = defaultScale;
    for (const auto& screen : workspace::screens()) {
        const Rect overlap = screen.frame.intersection(cocoa);
        const double area = overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
        // The comparison is strict, so on equal overlap the earlier screen wins. A rectangle that
        // touches no screen keeps the default of 2.
        if (area > best) {
            best = area;
            scale = screen.backingScaleFactor;
        }
    }
    return scale;
}

} // namespace platform::appkit
