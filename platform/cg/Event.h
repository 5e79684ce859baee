#pragma once

#include "platform/base/Geometry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

// Window-server events: mouse, keys and modifier flags of the login session, and synthetic events that a
// program builds field by field and posts (such as the dock-swipe gesture that changes Spaces).
namespace platform::cg {

using EventType = std::uint32_t;
inline constexpr EventType nullEvent = 0;
inline constexpr EventType leftMouseDown = 1;
inline constexpr EventType leftMouseUp = 2;
inline constexpr EventType rightMouseDown = 3;
inline constexpr EventType rightMouseUp = 4;
inline constexpr EventType mouseMoved = 5;
inline constexpr EventType leftMouseDragged = 6;
inline constexpr EventType rightMouseDragged = 7;
inline constexpr EventType keyDown = 10;
inline constexpr EventType keyUp = 11;
inline constexpr EventType flagsChanged = 12;
inline constexpr EventType scrollWheel = 22;
inline constexpr EventType otherMouseDown = 25;
inline constexpr EventType otherMouseUp = 26;
inline constexpr EventType otherMouseDragged = 27;
// Notices handed to an event tap's callback when the system switched the tap off.
inline constexpr EventType tapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr EventType tapDisabledByUserInput = 0xFFFFFFFF;

// Bit n stands for event type n; types of 64 and above have no bit.
using EventMask = std::uint64_t;
constexpr EventMask maskBit(EventType type) {
    return type < 64 ? EventMask{1} << type : 0;
}

using EventFlags = std::uint64_t;
inline constexpr EventFlags flagCapsLock = 0x10000;
inline constexpr EventFlags flagShift = 0x20000;
inline constexpr EventFlags flagControl = 0x40000;
inline constexpr EventFlags flagOption = 0x80000;
inline constexpr EventFlags flagCommand = 0x100000;

// Numeric field identifiers of an event.
using EventField = std::uint32_t;
inline constexpr EventField fieldMouseClickState = 1;
// The button of a mouse event: 0 left, 1 right, 2 middle (other buttons count on).
inline constexpr EventField fieldMouseButtonNumber = 3;
// Wheel deltas: in lines (axis 1 vertical, axis 2 horizontal), in points for precise devices, and whether
// the device scrolls continuously (a trackpad: its point deltas are precise).
inline constexpr EventField fieldScrollWheelDeltaAxis1 = 11;
inline constexpr EventField fieldScrollWheelDeltaAxis2 = 12;
inline constexpr EventField fieldScrollWheelIsContinuous = 88;
inline constexpr EventField fieldScrollWheelPointDeltaAxis1 = 96;
inline constexpr EventField fieldScrollWheelPointDeltaAxis2 = 97;
inline constexpr EventField fieldKeyboardAutorepeat = 8;
inline constexpr EventField fieldKeyboardKeycode = 9;

// Mouse buttons as pressedMouseButtons() reports them: bit 0 the left button, bit 1 the right one, bit 2
// the middle one.
inline constexpr std::uint32_t leftButtonBit = 1;
inline constexpr std::uint32_t rightButtonBit = 2;
inline constexpr std::uint32_t middleButtonBit = 4;

struct Event {
    EventType type = nullEvent;
    corvane::Point location; // the pointer, in global top-left coordinates
    EventFlags flags = 0;
    std::uint64_t timestamp = 0; // uptime nanoseconds
    std::map<EventField, std::int64_t> integerFields;
    std::map<EventField, double> doubleFields;
    // Bytes that followed the fields in the data an event was made from (see eventFromData).
    std::vector<std::uint8_t> trailingData;

    // A field that was never set reads 0.
    std::int64_t integerField(EventField field) const;
    double doubleField(EventField field) const;
    void setIntegerField(EventField field, std::int64_t value) { integerFields[field] = value; }
    void setDoubleField(EventField field, double value) { doubleFields[field] = value; }

    std::int64_t keyCode() const { return integerField(fieldKeyboardKeycode); }
    bool isAutorepeat() const { return integerField(fieldKeyboardAutorepeat) != 0; }
};

// A new event of no source: the null type, the pointer's location, the current time.
std::optional<Event> createEvent();

// The serialised form of an event: a 4-byte header 00 00 00 02, then the event. The form is this
// platform's own; only the header and appending records at the end are relied on.
std::optional<std::vector<std::uint8_t>> eventData(const Event& event);
// The event of such data; bytes after the event's own records are kept in `trailingData`.
std::optional<Event> eventFromData(std::span<const std::uint8_t> data);

enum class TapLocation { hid, session, annotatedSession };
// Posts the event into the event stream at `location`, as if it came from a device.
void postEvent(TapLocation location, const Event& event);

// The pointer's current location, and the mouse buttons held down now (leftButtonBit, rightButtonBit).
corvane::Point pointerLocation();
std::uint32_t pressedMouseButtons();

} // namespace platform::cg
