/*
 * Implements the recording tab bar. Every call is appended to a public vector or counter, while
 * the panel and a skirt are real windows on the simulated desktop, moved, ordered and hidden
 * through cg calls. Visibility is read back from the window server's view rather than stored.
 */
#include "app/engine/RecordingBar.h"

#include "core/windowserver/WindowServerView.h"
#include "platform/cg/OwnWindows.h"

namespace corvane::test {

namespace cg = platform::cg;

namespace {

// Heights of the panel strip and the skirt. The strip ends where the skirt begins.
constexpr double stripHeight = 30;
constexpr double skirtHeight = 28;

// A window with no info counts as hidden.
bool visible(std::uint32_t window) {
    const auto info = core::windowInfo(window);
    return info && info->onScreen;
}

} // namespace

RecordingBar::RecordingBar()
    : panel(cg::createWindow(cg::normalWindowLevel, {0, 0, 200, stripHeight})),
      skirt(cg::createWindow(cg::normalWindowLevel, {0, stripHeight, 200, skirtHeight})) {}

RecordingBar::~RecordingBar() {
    cg::destroyWindow(panel);
    cg::destroyWindow(skirt);
}

void RecordingBar::update(const std::vector<core::Tab>& tabs, int active,
                          const std::vector<std::uint32_t>& paired, bool rows, bool displayNow) {
    Update u{{}, active, paired, rows, displayNow};
    for (const auto& tab : tabs) {
        u.windows.push_back(tab.windowID);
    }
    updates.push_back(u);
}

// place(100, 200, 500) puts the panel at 100,170 500x30 and the skirt at 100,200 500x28.
void RecordingBar::place(double x, double y, double width) {
    places.push_back({x, y, width});
    cg::setWindowFrame(panel, {x, y - stripHeight, width, stripHeight});
    cg::setWindowFrame(skirt, {x, y, width, skirtHeight});
}

Rect RecordingBar::panelFrame() const {
    return cg::windowFrame(panel).value_or(Rect{});
}

bool RecordingBar::panelVisible() const {
    return visible(panel);
}

bool RecordingBar::skirtVisible() const {
    return visible(skirt);
}

void RecordingBar::orderFront() {
    ++fronts;
    cg::orderFrontRegardless(panel);
}

void RecordingBar::orderBehind(std::uint32_t window) {
    behind.push_back(window);
    cg::orderWindow(panel, cg::WindowOrder::below, window);
    // The skirt is then put right below the panel, so the two stay together in the window order.
    cg::orderWindow(skirt, cg::WindowOrder::below, panel);
}

void RecordingBar::orderOut() {
    ++outs;
    // Only windows on screen are ordered out, but outs counts every call.
    if (panelVisible()) {
        cg::orderOut(panel);
    }
    if (skirtVisible()) {
        cg::orderOut(skirt);
    }
}

} // namespace corvane::test
