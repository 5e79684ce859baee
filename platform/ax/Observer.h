#pragma once

#include "platform/ax/Accessibility.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Accessibility observers: notifications of one application ("AXWindowCreated", "AXWindowMoved", …, and per
// window "AXUIElementDestroyed", "AXTitleChanged"), delivered on the main run loop while the observer is
// added to it. Deliveries stop when the observer is removed from the run loop or destroyed.
namespace platform::ax {

// The element the notification is about and the notification's name.
using ObserverCallback = std::function<void(const ElementRef& element, const std::string& notification)>;

class Observer {
public:
    virtual ~Observer() = default;
    virtual Pid pid() const = 0;
    // Registers a notification for an element of the observer's application (or the application itself).
    virtual Error addNotification(const ElementRef& element, std::string_view notification) = 0;
    virtual Error removeNotification(const ElementRef& element, std::string_view notification) = 0;
    virtual void addToMainRunLoop() = 0;
    virtual void removeFromMainRunLoop() = 0;
};

struct ObserverResult {
    Error error = success;
    std::shared_ptr<Observer> observer; // null unless error is success
};

ObserverResult createObserver(Pid pid, ObserverCallback callback);

} // namespace platform::ax
