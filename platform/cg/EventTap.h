#pragma once

#include "platform/cg/Event.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::dispatch {
class RunLoopSource;
}

// Event taps: a callback that sees the session's events of the types in its mask before any application.
// An active tap may swallow an event (the callback answers nothing) or pass it on; a listen-only tap only
// watches. The callback runs on the run loop its source was added to, one event at a time.
namespace platform::cg {

enum class TapPlacement { headInsert, tailAppend };
enum class TapOptions { active, listenOnly };

// Answers the event to pass on, or nothing to swallow it (a listen-only tap's answer is ignored).
// Also called with tapDisabledByTimeout / tapDisabledByUserInput when the system switched the tap off.
using TapCallback = std::function<std::optional<Event>(EventType type, const Event& event)>;

class EventTap {
public:
    virtual ~EventTap() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // The source to add to the run loop that serves the callback.
    virtual std::shared_ptr<dispatch::RunLoopSource> runLoopSource() = 0;
    // The tap sees no more events; it cannot be enabled again.
    virtual void invalidate() = 0;
};

// A new tap, enabled. Null when it cannot be made (this process lacks accessibility access).
std::shared_ptr<EventTap> createEventTap(TapLocation location, TapPlacement placement, TapOptions options,
                                         EventMask mask, TapCallback callback);

} // namespace platform::cg
