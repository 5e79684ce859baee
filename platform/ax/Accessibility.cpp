/*
 * Forwards each call of the accessibility client interface to the process's accessibility backend,
 * passing every argument through unchanged and returning its result as is. No state is kept here,
 * so thread use and blocking follow whatever the backend does.
 */
#include "platform/ax/Accessibility.h"

#include "platform/Backend.h"
#include "platform/ax/Observer.h"

namespace platform::ax {

ElementRef application(Pid pid) {
    return accessibilityBackend().axApplication(pid);
}
ElementRef systemWide() {
    return accessibilityBackend().axSystemWide();
}

Result copyAttribute(const ElementRef& element, std::string_view attribute) {
    return accessibilityBackend().axCopyAttribute(element, attribute);
}

Error setAttribute(const ElementRef& element, std::string_view attribute, const cf::Value& value) {
    return accessibilityBackend().axSetAttribute(element, attribute, value);
}

Error performAction(const ElementRef& element, std::string_view action) {
    return accessibilityBackend().axPerformAction(element, action);
}

std::pair<Error, std::uint32_t> windowNumber(const ElementRef& element) {
    return accessibilityBackend().axWindowNumber(element);
}
std::pair<Error, Pid> pid(const ElementRef& element) {
    return accessibilityBackend().axPid(element);
}

Error setMessagingTimeout(const ElementRef& element, float seconds) {
    return accessibilityBackend().axSetMessagingTimeout(element, seconds);
}

// Equivalent to isProcessTrustedWithPrompt(false): the check never asks the user.
bool isProcessTrusted() {
    return accessibilityBackend().axIsProcessTrusted(false);
}
bool isProcessTrustedWithPrompt(bool prompt) {
    return accessibilityBackend().axIsProcessTrusted(prompt);
}

// The callback is moved into the backend, which then holds the only copy.
ObserverResult createObserver(Pid pid, ObserverCallback callback) {
    return accessibilityBackend().axCreateObserver(pid, std::move(callback));
}

} // namespace platform::ax
