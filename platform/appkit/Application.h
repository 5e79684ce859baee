#pragma once

#include "platform/cg/Event.h"
#include "platform/cg/WindowList.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {
class RealScheduler;
}

// The application object of the framework stand-in: the Qt application, the main loop, the windows of
// this process, the key window and the display pass. Main thread only.
namespace platform::appkit {

class Window;

// Makes the Qt application once (offscreen unless QT_QPA_PLATFORM names a platform): every window,
// menu and alert needs it. Closing the last window never quits.
void ensureApplication();

// In production the main queue is Qt's event loop: main-queue work arriving on any thread wakes the Qt
// loop, which drains it. Call once, on the main thread, before QApplication::exec.
void bindMainQueue(RealScheduler& scheduler);
// Runs the main loop until `stop`; answers the exit status handed to `stop`.
int runMainLoop();
void stopMainLoop(int status);

// The display pass: delivers Qt's pending layout and update requests, then renders every window that
// needs it and hands the images to the window server. Runs by itself on the next main-queue turn after
// a change; tests may run it at once.
void displayIfNeeded();
void scheduleDisplay();

// The windows of this process, in creation order.
std::vector<Window*> windows();
Window* keyWindow();
Window* mainWindow();
bool isActive();
// Brings this application forward (activate ignoring other applications).
void activate();

// Input that the window server routes to this application: a mouse event over `window` (0 when the pointer
// is over no window of this application) or a key event (to the key window).
void deliverEvent(cg::WindowNumber window, const cg::Event& event);

// Event previews see every event before the windows do, the one added last first; a preview that answers
// true consumes the event. Open menus and transient popovers use them to close on a click outside and to
// take keys.
using EventPreview = std::function<bool(cg::WindowNumber window, const cg::Event& event)>;
std::uint64_t addEventPreview(EventPreview preview);
void removeEventPreview(std::uint64_t token);
bool isMouseDown(cg::EventType type);

// The system beep. The simulated desktop counts them.
void beep();

// Internal to the windows: registration and key changes.
void registerWindow(Window* window);
void unregisterWindow(Window* window);
void setKeyWindow(Window* window);
// Hands the window's rendered image, and its shadow and click-through settings, to the window server.
void handOverImage(const Window& window);
void handOverAttributes(const Window& window);

} // namespace platform::appkit
