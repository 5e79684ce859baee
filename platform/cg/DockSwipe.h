#pragma once

#include "platform/cg/Event.h"

#include <cstddef>
#include <cstdint>

// The window server's layout of a dock-swipe gesture event, the synthetic event that changes Spaces: its
// fields and, since rawRecordMajorVersion, the raw records appended to the serialised event. The code that
// builds the gesture and the simulated window server that reads it both take the layout from here.
namespace platform::cg::dockSwipe {

// Event fields.
inline constexpr EventField fieldEventType = 55;
inline constexpr EventField fieldGestureHIDType = 110;
inline constexpr EventField fieldMotion = 123;
inline constexpr EventField fieldProgress = 124;
inline constexpr EventField fieldGestureTime = 125;
inline constexpr EventField fieldVelocityX = 129;
inline constexpr EventField fieldVelocityY = 130;
inline constexpr EventField fieldPhase = 132;
inline constexpr EventField fieldPhaseNew = 134;
inline constexpr EventField fieldFingers = 138;
inline constexpr EventField fieldAbsoluteTime = 169;

// Values of fieldEventType and fieldGestureHIDType.
inline constexpr std::int64_t gestureEventType = 30;
inline constexpr std::int64_t gestureEndEventType = 29;
inline constexpr std::int64_t hidType = 23;

// The phase that ends the gesture (the Space changes then).
inline constexpr std::uint8_t phaseEnded = 4;

// Since this major version the window server reads phase and progress from the raw records.
inline constexpr int rawRecordMajorVersion = 27;

// The raw records: a header (body length big-endian in two bytes, then the tag), then a little-endian body.
inline constexpr std::size_t recordHeaderSize = 4;
inline constexpr std::uint8_t recordTag[2] = {0x10, 0x6D};
inline constexpr std::size_t recordBodySize = 68;
inline constexpr std::size_t recordBodySizeWithVelocity = 96;
// Where the body holds the phase (in the top byte of a 32-bit word) and the progress (16.16 fixed point).
inline constexpr std::size_t recordPhaseOffset = 36;
inline constexpr std::size_t recordProgressOffset = 64;
inline constexpr double fixedPointOne = 65536;

} // namespace platform::cg::dockSwipe
