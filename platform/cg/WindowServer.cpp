// The free functions of platform/cg, forwarded to the installed backend.
#include "platform/Backend.h"

namespace platform::cg {

using corvane::Point;
using corvane::Rect;

std::optional<cf::Array> windowList(ListOptions options, WindowNumber relativeTo) {
    return backend().cgWindowList(options, relativeTo);
}

std::optional<cf::Array> describeWindows(const std::vector<WindowNumber>& numbers) {
    return backend().cgDescribeWindows(numbers);
}

std::vector<DisplayId> activeDisplays() {
    return backend().cgActiveDisplays();
}
DisplayId mainDisplay() {
    return backend().cgMainDisplay();
}
Rect displayBounds(DisplayId display) {
    return backend().cgDisplayBounds(display);
}
std::optional<std::string> displayUUID(DisplayId display) {
    return backend().cgDisplayUUID(display);
}
std::optional<DisplayId> displayAtPoint(Point point) {
    return backend().cgDisplayAtPoint(point);
}

std::optional<PrivateFunction> lookupPrivateFunction(std::string_view name) {
    return backend().cgLookupPrivateFunction(name);
}

std::optional<Event> createEvent() {
    return backend().cgCreateEvent();
}
void postEvent(TapLocation location, const Event& event) {
    backend().cgPostEvent(location, event);
}
Point pointerLocation() {
    return backend().cgPointerLocation();
}
std::uint32_t pressedMouseButtons() {
    return backend().cgPressedMouseButtons();
}

std::shared_ptr<EventTap> createEventTap(TapLocation location, TapPlacement placement, TapOptions options,
                                         EventMask mask, TapCallback callback) {
    return backend().cgCreateEventTap(location, placement, options, mask, std::move(callback));
}

WindowNumber createWindow(WindowLevel level, const Rect& frame) {
    return backend().cgCreateWindow(level, frame);
}
void destroyWindow(WindowNumber window) {
    backend().cgDestroyWindow(window);
}
void orderWindow(WindowNumber window, WindowOrder order, WindowNumber relativeTo) {
    backend().cgOrderWindow(window, order, relativeTo);
}
void orderFrontRegardless(WindowNumber window) {
    backend().cgOrderFrontRegardless(window);
}
void orderOut(WindowNumber window) {
    backend().cgOrderOut(window);
}
void setWindowLevel(WindowNumber window, WindowLevel level) {
    backend().cgSetWindowLevel(window, level);
}
void setWindowAlpha(WindowNumber window, double alpha) {
    backend().cgSetWindowAlpha(window, alpha);
}
void setWindowFrame(WindowNumber window, const Rect& frame) {
    backend().cgSetWindowFrame(window, frame);
}
std::optional<Rect> windowFrame(WindowNumber window) {
    return backend().cgWindowFrame(window);
}
bool moveWindow(WindowNumber window, Point topLeft) {
    return backend().cgMoveWindow(window, topLeft);
}

} // namespace platform::cg
