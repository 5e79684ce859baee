#pragma once

#include "ax/ActivateMode.h"
#include "platform/ax/Accessibility.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::ax {

// Every accessibility call into another application gives up after this long.
inline constexpr float axMessagingTimeout = 1.0f; // seconds

// One window of another application as the accessibility interface sees it, tied to the window server's
// number for it. A plain value: copy it and hand it between threads freely.
struct AXWindow {
    platform::ax::ElementRef element;
    std::int32_t pid = 0;
    std::uint32_t id = 0;

    // The handle of a window element; no value when the element has no window number (not a window).
    static std::optional<AXWindow> make(const platform::ax::ElementRef& element, std::int32_t pid);

    static void limitMessaging();
    // False when the code says the application does not answer.
    static bool reached(platform::ax::Error error);
    static bool responds(std::int32_t pid);
    // The application's windows in its own order; no value when it does not answer.
    static std::optional<std::vector<AXWindow>> list(std::int32_t pid);
    static std::vector<AXWindow> all(std::int32_t pid);
    static std::optional<AXWindow> find(std::int32_t pid, std::uint32_t id);
    static std::optional<std::uint32_t> focusedID(std::int32_t pid);

    bool isFullScreen() const;
    bool isMinimized() const;
    // No value: the application does not answer; false: the window is gone.
    std::optional<bool> isAlive() const;
    std::string title() const;
    // The title as title() cleans it; no value when it cannot be read (not even as empty).
    std::optional<std::string> readTitle() const;
    std::string subrole() const;
    bool hasFullScreenButton() const;
    // Top-left coordinates; the zero rectangle when nothing is readable, no value when a reading is insane.
    std::optional<corvane::Rect> frame() const;

    void unminimize() const;
    bool close() const;
    bool raise(ActivateMode activate) const;

    // Frame writes, each with the application's enhanced interface held off (AXWindowFrame.cpp).
    platform::ax::Error setSize(corvane::Size size) const;
    platform::ax::Error setPosition(corvane::Point position) const;
    // False only when the application does not answer.
    bool setFrame(const corvane::Rect& frame) const;
    // setFrame's protocol, keeping the result code.
    platform::ax::Error writeFrame(const corvane::Rect& frame) const;
    // Switches the enhanced interface back on for every application this process holds it off for.
    static void unquiet();

    friend bool operator==(const AXWindow&, const AXWindow&) = default;
};

// One line describing the system-wide focus, for the log.
std::string focusDescription();

} // namespace corvane::ax
