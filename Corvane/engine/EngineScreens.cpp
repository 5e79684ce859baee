/*
 * Converts screen frames into window-server coordinates and answers frame and room questions with
 * them. Each call reads the screens afresh, flips them against the first screen's height and
 * matches a rectangle to one screen by index.
 */
#include "Corvane/engine/Engine.h"

#include "core/model/ScreenPlacement.h"
#include "platform/workspace/Screen.h"

#include <algorithm>

namespace corvane::app {

namespace {

constexpr double snapReach = 40;

// The screens' frames and visible frames in window-server coordinates.
struct FlippedScreens {
    std::vector<Rect> frames;
    std::vector<Rect> visible;
};

FlippedScreens flippedScreens() {
    const auto screens = platform::workspace::screens();
    // The first screen's height is the flip base. An empty screen list gives empty vectors.
    const double h = screens.empty() ? 0 : screens.front().frame.height();
    FlippedScreens out;
    for (const auto& screen : screens) {
        out.frames.push_back(flipped(screen.frame, h));
        out.visible.push_back(flipped(screen.visibleFrame, h));
    }
    return out;
}

} // namespace

bool Engine::sameFrame(const Rect& a, const Rect& b) {
    return approxEqual(a.standardized(), b.standardized(), frameTolerance);
}

// True when the origins match within frameTolerance but the sizes differ by more than
// frameTolerance and by no more than snapReach (40).
bool Engine::stoppedNear(const Rect& a, const Rect& b) {
    const auto x = a.standardized();
    const auto y = b.standardized();
    return approxEqual(x.origin, y.origin, frameTolerance) && approxEqual(x.size, y.size, snapReach) &&
           !approxEqual(x.size, y.size, frameTolerance);
}

// Returns an empty Rect when r lies on no screen.
Rect Engine::usableArea(const Rect& r) {
    const auto screens = flippedScreens();
    const auto index = core::screenIndex(r, screens.frames);
    return index ? screens.visible[static_cast<std::size_t>(*index)] : Rect{};
}

std::vector<Rect> Engine::screenAreas() {
    return flippedScreens().visible;
}

// The room to the right of the anchor and below it inside its screen's usable area, never less
// than minRoomWidth or minRoomHeight; the height keeps one point back from the bottom edge.
Size Engine::roomAt(Point anchor) {
    const Rect area = usableArea(Rect(anchor, {1, 1}));
    return {std::max(area.maxX() - anchor.x, minRoomWidth),
            std::max(area.maxY() - 1 - anchor.y, minRoomHeight)};
}

} // namespace corvane::app
