#pragma once

#include "core/store/Modifier.h"
#include "platform/cg/EventTap.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::dispatch {
class RunLoop;
class RunLoopSource;
class Thread;
} // namespace platform::dispatch

namespace corvane::app {

// One event tap of the login session, served by a thread of its own ("Corvane 입력 " + name) with its own
// run loop. The handler runs on that thread and answers true to swallow an event.
class EventTap {
public:
    using Handler = std::function<bool(platform::cg::EventType, const platform::cg::Event&)>;

    EventTap(std::string name, platform::cg::EventMask mask, platform::cg::TapOptions options,
             Handler handler);
    // Stops the tap, so that its thread never outlives it.
    ~EventTap();
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

    // True when the tap runs (also when it already ran); returns once the tap thread serves the tap.
    bool start();
    void stop();

    // The event to pass on, or nothing to swallow it; switches the tap back on after the system switched
    // it off. Called on the tap thread.
    std::optional<platform::cg::Event> handle(platform::cg::EventType type, const platform::cg::Event& event);

    static core::ModifierSet modifiers(platform::cg::EventFlags flags);

    const std::string& name() const { return name_; }
    // How often the tap was switched on again; never reset.
    int reenables() const;
    bool isRunning() const;

private:
    std::string name_;
    platform::cg::EventMask mask_;
    platform::cg::TapOptions options_;
    Handler handler_;

    mutable std::mutex lock_; // guards the four fields below
    std::shared_ptr<platform::cg::EventTap> port_;
    std::shared_ptr<platform::dispatch::RunLoopSource> source_;
    std::shared_ptr<platform::dispatch::RunLoop> runLoop_;
    int reenables_ = 0;

    // Main thread only (start and stop).
    std::shared_ptr<platform::dispatch::Thread> thread_;
};

} // namespace corvane::app
