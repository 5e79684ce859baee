#pragma once

#include "platform/ax/Observer.h"
#include "platform/base/Geometry.h"
#include "platform/workspace/EventMonitor.h"
#include "platform/workspace/Notifications.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::app {

// Turns what the system tells about other applications' windows (accessibility observers, workspace
// notifications, the global mouse monitor) into one stream of events for one handler, on the main thread.
class WindowWatch : public std::enable_shared_from_this<WindowWatch> {
public:
    struct Event {
        enum class Kind {
            ax,
            launched,
            terminated,
            activated,
            hidden,
            shown,
            mouseDown,
            screens,
            space,
            wake,
            mouseDragged,
            mouseUp
        };
        Kind kind = Kind::wake;
        std::string name;                                // ax: the notification
        std::int32_t pid = 0;                            // ax and the application events
        std::optional<platform::ax::ElementRef> element; // ax: the element the notification is about
        corvane::Point point;                            // mouseDown: the pointer, top-left coordinates

        static Event axNotification(std::string name, std::int32_t pid, platform::ax::ElementRef element);
        static Event application(Kind kind, std::int32_t pid);
        static Event mouseDownAt(corvane::Point point);
        static Event plain(Kind kind);
        friend bool operator==(const Event&, const Event&) = default;
    };

    static constexpr std::array<std::string_view, 7> appNotifications{
        "AXWindowCreated", "AXFocusedWindowChanged", "AXMainWindowChanged",   "AXWindowMoved",
        "AXWindowResized", "AXWindowMiniaturized",   "AXWindowDeminiaturized"};
    static constexpr std::array<std::string_view, 2> windowNotifications{"AXUIElementDestroyed",
                                                                         "AXTitleChanged"};

    // Left mouse down, up and dragged.
    static constexpr std::uint64_t mouseMask = 70;

    static std::shared_ptr<WindowWatch> make();
    // Removes every registration and observer it made.
    ~WindowWatch();

    std::function<void(const Event&)> handler;

    // Registers the notifications and the mouse monitor; once, after `handler` is set.
    void start();
    // The accessibility observer of one application, made once per process identifier.
    void watch(std::int32_t pid);
    // Removes the per-window notifications of one window from its application's observer.
    void unwatchWindow(const platform::ax::ElementRef& window, std::int32_t pid);
    void unwatch(std::int32_t pid);
    // Removes every registration, the mouse monitor and every observer; the owner calls it when it stops.
    void stop();

    // The application's observer, for adding per-window notifications.
    std::shared_ptr<platform::ax::Observer> observer(std::int32_t pid) const;
    std::size_t tokenCount() const { return tokens_.size(); }

private:
    WindowWatch() = default;
    void send(const Event& event);

    std::map<std::int32_t, std::shared_ptr<platform::ax::Observer>> observers_;
    std::vector<platform::workspace::ObserverToken> tokens_;
    std::optional<platform::workspace::MonitorToken> mouse_;
};

std::string_view toString(WindowWatch::Event::Kind kind);

} // namespace corvane::app
