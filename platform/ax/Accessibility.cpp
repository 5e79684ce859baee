#include "platform/ax/Accessibility.h"

#include "platform/Backend.h"
#include "platform/ax/Observer.h"

namespace platform::ax {

ElementRef application(Pid pid) {
    return backend().axApplication(pid);
}
ElementRef systemWide() {
    return backend().axSystemWide();
}

Result copyAttribute(const ElementRef& element, std::string_view attribute) {
    return backend().axCopyAttribute(element, attribute);
}

Error setAttribute(const ElementRef& element, std::string_view attribute, const cf::Value& value) {
    return backend().axSetAttribute(element, attribute, value);
}

Error performAction(const ElementRef& element, std::string_view action) {
    return backend().axPerformAction(element, action);
}

std::pair<Error, std::uint32_t> windowNumber(const ElementRef& element) {
    return backend().axWindowNumber(element);
}
std::pair<Error, Pid> pid(const ElementRef& element) {
    return backend().axPid(element);
}

Error setMessagingTimeout(const ElementRef& element, float seconds) {
    return backend().axSetMessagingTimeout(element, seconds);
}

bool isProcessTrusted() {
    return backend().axIsProcessTrusted(false);
}
bool isProcessTrustedWithPrompt(bool prompt) {
    return backend().axIsProcessTrusted(prompt);
}

ObserverResult createObserver(Pid pid, ObserverCallback callback) {
    return backend().axCreateObserver(pid, std::move(callback));
}

} // namespace platform::ax
