#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// Global hot keys: a key combination the application owns system-wide, whatever application is active.
namespace platform::system {

// Modifier bits of a hot key, as the hot-key registry numbers them.
inline constexpr std::uint32_t hotKeyCommand = 0x0100;
inline constexpr std::uint32_t hotKeyShift = 0x0200;
inline constexpr std::uint32_t hotKeyOption = 0x0800;
inline constexpr std::uint32_t hotKeyControl = 0x1000;

// Status of a registration: 0, or the registry's error.
using HotKeyStatus = std::int32_t;
inline constexpr HotKeyStatus hotKeyOK = 0;
// Another application holds the combination.
inline constexpr HotKeyStatus hotKeyTaken = -9878;

// A four-character code ("ZARN") as the registry stores it.
constexpr std::uint32_t fourCharCode(const char (&text)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

struct HotKeyID {
    std::uint32_t signature = 0; // four characters, "ZARN"
    std::uint32_t id = 0;
    friend bool operator==(const HotKeyID&, const HotKeyID&) = default;
};

struct HotKeyRegistration {
    HotKeyStatus status = hotKeyOK;
    // Set when status is hotKeyOK.
    std::optional<std::uint64_t> reference;
};

// Runs on the main thread for each press of any of the application's hot keys.
using HotKeyHandler = std::function<void(const HotKeyID& id)>;
// Installs the application's hot-key handler (once; a second call replaces it).
void installHotKeyHandler(HotKeyHandler handler);
HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, const HotKeyID& id);
// An unknown or removed reference does nothing.
void unregisterHotKey(std::uint64_t reference);

} // namespace platform::system
