/*
 * Wraps the accessibility elements of one process's windows, each with a non-zero window number.
 * The helpers read an attribute into a type and give no value on any error or on a value of the
 * wrong type. reached splits errors in two: only a disabled API or an unfinished call means the
 * process was not reached, and any other error counts as an answer. Queries read the element
 * afresh on every call. Actions set attributes or perform presses and mostly drop the result.
 */
#include "ax/AXWindow.h"

#include "core/log/EventLog.h"
#include "core/model/GeometryLimit.h"
#include "platform/workspace/Workspace.h"

namespace corvane::ax {

namespace pax = platform::ax;

namespace {

std::optional<bool> readBool(const pax::ElementRef& element, std::string_view attribute) {
    const auto result = pax::copyAttribute(element, attribute);
    return result.ok() ? result.value.asBool() : std::nullopt;
}

std::optional<std::string> readString(const pax::ElementRef& element, std::string_view attribute) {
    const auto result = pax::copyAttribute(element, attribute);
    return result.ok() ? result.value.asString() : std::nullopt;
}

std::optional<pax::ElementRef> readElement(const pax::ElementRef& element, std::string_view attribute) {
    const auto result = pax::copyAttribute(element, attribute);
    return result.ok() ? result.value.asElement() : std::nullopt;
}

// The window number of an element; no value for an error or 0 (not a window).
std::optional<std::uint32_t> windowNumberOf(const pax::ElementRef& element) {
    const auto [error, number] = pax::windowNumber(element);
    // A zero number is treated as not a window, so list skips such elements.
    if (error != pax::success || number == 0) {
        return std::nullopt;
    }
    return number;
}

} // namespace

std::optional<AXWindow> AXWindow::make(const pax::ElementRef& element, std::int32_t pid) {
    const auto number = windowNumberOf(element);
    if (!number) {
        return std::nullopt;
    }
    return AXWindow{element, pid, *number};
}

void AXWindow::limitMessaging() {
    // Set on the system-wide element rather than on one window.
    pax::setMessagingTimeout(pax::systemWide(), axMessagingTimeout);
}

bool AXWindow::reached(pax::Error error) {
    // Errors such as an invalid element or an unsupported attribute still count as reached: the
    // process answered.
    return error != pax::apiDisabled && error != pax::cannotComplete;
}

bool AXWindow::responds(std::int32_t pid) {
    // Any attribute answer, including an error that still counts as reached, means the process
    // responds.
    return reached(pax::copyAttribute(pax::application(pid), "AXRole").error);
}

std::optional<std::vector<AXWindow>> AXWindow::list(std::int32_t pid) {
    const auto result = pax::copyAttribute(pax::application(pid), "AXWindows");
    // Gives no value only when the process was not reached; an unreadable or non-array value gives
    // an empty list.
    if (!reached(result.error)) {
        return std::nullopt;
    }
    std::vector<AXWindow> windows;
    const auto* entries = result.ok() ? result.value.asArray() : nullptr;
    if (entries == nullptr) {
        return windows;
    }
    for (const auto& entry : *entries) {
        if (const auto element = entry.asElement()) {
            if (auto window = make(*element, pid)) {
                windows.push_back(*window);
            }
        }
    }
    return windows;
}

std::vector<AXWindow> AXWindow::all(std::int32_t pid) {
    // Callers that cannot tell an unreachable process from one with no windows get an empty list
    // for both.
    return list(pid).value_or(std::vector<AXWindow>{});
}

std::optional<AXWindow> AXWindow::find(std::int32_t pid, std::uint32_t id) {
    for (const auto& window : all(pid)) {
        if (window.id == id) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> AXWindow::focusedID(std::int32_t pid) {
    const auto focused = readElement(pax::application(pid), "AXFocusedWindow");
    return focused ? windowNumberOf(*focused) : std::nullopt;
}

bool AXWindow::isFullScreen() const {
    return readBool(element, "AXFullScreen").value_or(false);
}

bool AXWindow::isMinimized() const {
    return readBool(element, "AXMinimized").value_or(false);
}

std::optional<bool> AXWindow::isAlive() const {
    const auto error = pax::copyAttribute(element, "AXRole").error;
    if (!reached(error)) {
        return std::nullopt;
    }
    // Three states: no value when the process is unreachable, false for an invalid element, true
    // otherwise.
    return error != pax::invalidElement;
}

std::string AXWindow::title() const {
    return readTitle().value_or("");
}

std::optional<std::string> AXWindow::readTitle() const {
    const auto text = readString(element, "AXTitle");
    // The raw title is passed through core::plainTitle before it is returned.
    return text ? std::optional(core::plainTitle(*text)) : std::nullopt;
}

std::string AXWindow::subrole() const {
    return readString(element, "AXSubrole").value_or("");
}

bool AXWindow::hasFullScreenButton() const {
    const auto fullScreen = pax::copyAttribute(element, "AXFullScreenButton");
    // A present, non-null full-screen button is enough. Otherwise the answer depends on whether
    // the zoom button is enabled, and is false when it is missing or unreadable.
    if (fullScreen.ok() && !fullScreen.value.isNull()) {
        return true;
    }
    const auto zoom = readElement(element, "AXZoomButton");
    return zoom ? readBool(*zoom, "AXEnabled").value_or(false) : false;
}

std::optional<corvane::Rect> AXWindow::frame() const {
    corvane::Point position;
    corvane::Size size;
    if (const auto read = pax::copyAttribute(element, "AXPosition"); read.ok()) {
        // Each part keeps its default when it is unreadable, and core::sane then decides whether
        // the combined rect is returned.
        position = read.value.asPoint().value_or(position);
    }
    if (const auto read = pax::copyAttribute(element, "AXSize"); read.ok()) {
        size = read.value.asSize().value_or(size);
    }
    const corvane::Rect rect{position, size};
    return core::sane(rect) ? std::optional<corvane::Rect>(rect) : std::nullopt;
}

void AXWindow::unminimize() const {
    pax::setAttribute(element, "AXMinimized", false);
}

bool AXWindow::close() const {
    const auto button = readElement(element, "AXCloseButton");
    // True only when the close button exists and pressing it succeeds.
    return button && pax::performAction(*button, "AXPress") == pax::success;
}

bool AXWindow::raise(ActivateMode activate) const {
    // If the process is not reached, it stops before raising. Any other failure still goes on to
    // raise and returns true.
    if (!reached(pax::setAttribute(element, "AXMain", true))) {
        return false;
    }
    pax::performAction(element, "AXRaise");
    switch (activate) {
    case ActivateMode::none:
        break;
    case ActivateMode::ns:
        // Activates only when a running application is found for the pid.
        if (platform::workspace::runningApplication(pid)) {
            platform::workspace::activate(pid);
        }
        break;
    case ActivateMode::axFront:
        pax::setAttribute(pax::application(pid), "AXFrontmost", true);
        break;
    }
    return true;
}

std::string focusDescription() {
    const auto app = readElement(pax::systemWide(), "AXFocusedApplication");
    if (!app) {
        return "focus 없음";
    }
    const auto [pidError, pid] = pax::pid(*app);
    // Pid and window number fall back to 0 when unreadable, giving for example "focus pid 0 window
    // 0".
    const std::int32_t appPid = pidError == pax::success ? pid : 0;
    std::uint32_t number = 0;
    if (const auto focused = readElement(*app, "AXFocusedWindow")) {
        number = windowNumberOf(*focused).value_or(0);
    }
    return "focus pid " + std::to_string(appPid) + " window " + std::to_string(number);
}

} // namespace corvane::ax
