#pragma once

#include "platform/cf/Value.h"
#include "platform/cg/Event.h"
#include "platform/cg/WindowList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What this application's own windows show and the input that reaches them: the window server keeps each
// own window's latest image (and shows it at the window's frame, with its alpha, in its order), whether it
// has a shadow and lets clicks through, and a description of what it shows (a menu's items, an alert's
// buttons) for accessibility clients and the desk's control. Also announcements to accessibility clients
// and the system beep.
namespace platform::cg {

// Premultiplied 32-bit ARGB pixels in native byte order, rows without padding (width * 4 bytes each).
struct WindowImage {
    std::uint32_t width = 0; // pixels
    std::uint32_t height = 0;
    double scale = 1.0; // pixels per point
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;

    bool isValid() const { return pixels && pixels->size() == std::size_t(width) * height * 4; }
};

// Hands over the window's latest content, replacing the previous image. An image whose size does not match
// its pixels, or a window that is not this application's, is ignored.
void setWindowImage(WindowNumber window, WindowImage image);
std::optional<WindowImage> windowImage(WindowNumber window);
void setWindowHasShadow(WindowNumber window, bool shadow);
// A click-through window: the pointer goes to the windows underneath.
void setWindowIgnoresMouseEvents(WindowNumber window, bool ignores);
// A dictionary describing the content ("role", "title", "items" with "title", "enabled" and "frame"...).
void setWindowDescription(WindowNumber window, const cf::Value& description);

// Input on this application's windows, on the main queue: mouse events over them (with window 0 once the
// pointer has moved off them, so that they can see it leave), and key events while this application is
// active (window 0). A later handler replaces the earlier one; an empty one ends the delivery.
using OwnWindowInput = std::function<void(WindowNumber window, const Event& event)>;
void setOwnWindowInputHandler(OwnWindowInput handler);

// What an own window declares to accessibility clients, asked for on the main queue on behalf of a client
// outside this application: a dictionary ("role", "label", "frame" in window-server coordinates, "actions",
// "children"...), null for a window the provider does not know. A later provider replaces the earlier one.
using AccessibilityProvider = std::function<cf::Value(WindowNumber window)>;
void setAccessibilityProvider(AccessibilityProvider provider);

// Asks accessibility clients to speak `text`; priority 10 low, 50 medium, 90 high.
void postAnnouncement(const std::string& text, int priority);
void beep();

} // namespace platform::cg
