#pragma once

#include "platform/ax/Element.h"
#include "platform/cf/Value.h"

#include <cstdint>
#include <string_view>
#include <utility>

// The accessibility client interface: attributes and actions of other applications' elements by name
// ("AXWindows", "AXPosition", "AXRaise"), with the interface's result codes. Every call is synchronous on
// the caller's thread and may block up to the messaging timeout when the application does not answer.
namespace platform::ax {

using Error = std::int32_t;

inline constexpr Error success = 0;
inline constexpr Error failure = -25200;         // an ordinary failure of this one call
inline constexpr Error illegalArgument = -25201; // e.g. a value of the wrong type for the attribute
inline constexpr Error invalidElement = -25202;  // the element is gone
inline constexpr Error invalidObserver = -25203;
inline constexpr Error cannotComplete = -25204;       // the application did not answer in time
inline constexpr Error attributeUnsupported = -25205; // the element has no such attribute
inline constexpr Error actionUnsupported = -25206;
inline constexpr Error notificationUnsupported = -25207;
inline constexpr Error notificationAlreadyRegistered = -25209;
inline constexpr Error notificationNotRegistered = -25210;
inline constexpr Error apiDisabled = -25211; // access is off, or the application does not answer
inline constexpr Error noValue = -25212;     // the attribute exists but holds nothing now

// Default messaging timeout of an element that was never given one.
inline constexpr float defaultMessagingTimeoutSeconds = 6.0f;

struct Result {
    Error error = success;
    cf::Value value; // null unless error is success
    bool ok() const { return error == success; }
};

ElementRef application(Pid pid);
ElementRef systemWide();

// Attribute values: "AXWindows" an array of elements, "AXPosition" a point, "AXSize" a size, "AXTitle",
// "AXRole", "AXSubrole", "AXDocument" strings, "AXMinimized", "AXFullScreen", "AXMain", "AXFrontmost",
// "AXEnabled", "AXEnhancedUserInterface" booleans, "AXFocusedWindow", "AXFocusedApplication" and the
// "AX…Button" attributes elements.
Result copyAttribute(const ElementRef& element, std::string_view attribute);
Error setAttribute(const ElementRef& element, std::string_view attribute, const cf::Value& value);
// "AXRaise" (windows), "AXPress" (buttons).
Error performAction(const ElementRef& element, std::string_view action);

// The window server's number of a window element: an error, or 0, means the element is not a window.
std::pair<Error, std::uint32_t> windowNumber(const ElementRef& element);
// The process identifier of the element's application.
std::pair<Error, Pid> pid(const ElementRef& element);

// Longest time a call on this element (the system-wide element: on every element without a timeout of its
// own) waits for the application before failing with cannotComplete. 0 restores the default.
Error setMessagingTimeout(const ElementRef& element, float seconds);

// Whether this process may use the interface. With `prompt`, an untrusted process also asks the user once.
bool isProcessTrusted();
bool isProcessTrustedWithPrompt(bool prompt);

} // namespace platform::ax
