#include "Corvane/engine/Engine.h"

#include "core/ScreenPlacement.h"
#include "platform/workspace/Screen.h"

#include <cmath>

namespace corvane::app {

namespace {

constexpr double sameTolerance = 1;
constexpr double snapReach = 40;

// The screens' frames and visible frames in window-server coordinates.
struct FlippedScreens {
    std::vector<core::Rect> frames;
    std::vector<core::Rect> visible;
};

FlippedScreens flippedScreens() {
    const auto screens = platform::workspace::screens();
    const double h = screens.empty() ? 0 : screens.front().frame.height();
    FlippedScreens out;
    for (const auto& screen : screens) {
        out.frames.push_back(core::flipped(screen.frame, h));
        out.visible.push_back(core::flipped(screen.visibleFrame, h));
    }
    return out;
}

} // namespace

bool Engine::sameFrame(const core::Rect& a, const core::Rect& b) {
    const auto x = a.standardized();
    const auto y = b.standardized();
    return std::abs(x.minX() - y.minX()) <= sameTolerance && std::abs(x.minY() - y.minY()) <= sameTolerance &&
           std::abs(x.width() - y.width()) <= sameTolerance &&
           std::abs(x.height() - y.height()) <= sameTolerance;
}

bool Engine::stoppedNear(const core::Rect& a, const core::Rect& b) {
    const auto x = a.standardized();
    const auto y = b.standardized();
    const double dw = std::abs(x.width() - y.width());
    const double dh = std::abs(x.height() - y.height());
    return std::abs(x.minX() - y.minX()) <= sameTolerance && std::abs(x.minY() - y.minY()) <= sameTolerance &&
           dw <= snapReach && dh <= snapReach && (dw > sameTolerance || dh > sameTolerance);
}

core::Rect Engine::usableArea(const core::Rect& r) {
    const auto screens = flippedScreens();
    const auto index = core::screenIndex(r, screens.frames);
    return index ? screens.visible[static_cast<std::size_t>(*index)] : core::Rect{};
}

std::vector<core::Rect> Engine::screenAreas() {
    return flippedScreens().visible;
}

} // namespace corvane::app
