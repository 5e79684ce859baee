// The free functions of platform/cg, forwarded to the installed backend.
#include "platform/Backend.h"

namespace platform::cg {

using corvane::Point;
using corvane::Rect;

// Each function here hands its arguments unchanged to the window-server or input family of the
// installed backend and returns its answer. Unlike the window-contents calls, there is no check
// for a missing family, because both families are reached by reference.
std::optional<cf::Array> windowList(ListOptions options, WindowNumber relativeTo) {
    return windowServerBackend().cgWindowList(options, relativeTo);
}

std::optional<cf::Array> describeWindows(const std::vector<WindowNumber>& numbers) {
    return windowServerBackend().cgDescribeWindows(numbers);
}

std::vector<DisplayId> activeDisplays() {
    return windowServerBackend().cgActiveDisplays();
}
DisplayId mainDisplay() {
    return windowServerBackend().cgMainDisplay();
}
Rect displayBounds(DisplayId display) {
    return windowServerBackend().cgDisplayBounds(display);
}
std::optional<std::string> displayUUID(DisplayId display) {
    return windowServerBackend().cgDisplayUUID(display);
}
std::optional<DisplayId> displayAtPoint(Point point) {
    return windowServerBackend().cgDisplayAtPoint(point);
}

// The backend is the registry of names. lookupPrivateFunctionAs builds on this call and also
// answers nothing when the function it finds has another shape than the one asked for.
std::optional<PrivateFunction> lookupPrivateFunction(std::string_view name) {
    return windowServerBackend().cgLookupPrivateFunction(name);
}

// From here on the input family answers: synthetic events, the pointer's state and event taps.
std::optional<Event> createEvent() {
    return inputBackend().cgCreateEvent();
}
void postEvent(TapLocation location, const Event& event) {
    inputBackend().cgPostEvent(location, event);
}
Point pointerLocation() {
    return inputBackend().cgPointerLocation();
}
std::uint32_t pressedMouseButtons() {
    return inputBackend().cgPressedMouseButtons();
}

// The callback is moved on to the backend rather than copied. A null answer means no tap could be
// made, for example when this process lacks accessibility access.
std::shared_ptr<EventTap> createEventTap(TapLocation location, TapPlacement placement, TapOptions options,
                                         EventMask mask, TapCallback callback) {
    return inputBackend().cgCreateEventTap(location, placement, options, mask, std::move(callback));
}

// The own-window calls go back to the window-server family.
WindowNumber createWindow(WindowLevel level, const Rect& frame) {
    return windowServerBackend().cgCreateWindow(level, frame);
}
void destroyWindow(WindowNumber window) {
    windowServerBackend().cgDestroyWindow(window);
}
void orderWindow(WindowNumber window, WindowOrder order, WindowNumber relativeTo) {
    windowServerBackend().cgOrderWindow(window, order, relativeTo);
}
void orderFrontRegardless(WindowNumber window) {
    windowServerBackend().cgOrderFrontRegardless(window);
}
void orderOut(WindowNumber window) {
    windowServerBackend().cgOrderOut(window);
}
void setWindowLevel(WindowNumber window, WindowLevel level) {
    windowServerBackend().cgSetWindowLevel(window, level);
}
void setWindowAlpha(WindowNumber window, double alpha) {
    windowServerBackend().cgSetWindowAlpha(window, alpha);
}
void setWindowFrame(WindowNumber window, const Rect& frame) {
    windowServerBackend().cgSetWindowFrame(window, frame);
}
std::optional<Rect> windowFrame(WindowNumber window) {
    return windowServerBackend().cgWindowFrame(window);
}
// This is the only own-window call that reports failure: it answers false for a window that is not
// this application's, so a caller can tell when a move had no effect.
bool moveWindow(WindowNumber window, Point topLeft) {
    return windowServerBackend().cgMoveWindow(window, topLeft);
}

} // namespace platform::cg
