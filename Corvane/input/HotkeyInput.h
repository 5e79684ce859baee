#pragma once

#include "Corvane/input/EventTap.h"
#include "Corvane/input/HotkeySnapshot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace corvane::app {

// The tab-switching shortcuts: an active tap decides every key press at once, on its own thread, against the
// snapshot the main thread last published, swallows the presses it acts on together with their key-ups, and
// hands each switch to the main queue, where a press that a newer one overtook is dropped.
class HotkeyInput {
public:
    // Runs on the main thread with the group key, the tab index, whether split view is toggled and the press
    // time (uptime nanoseconds).
    using Handler = std::function<void(int key, int index, bool toggle, std::uint64_t at)>;

    explicit HotkeyInput(Handler handler);
    HotkeyInput(const HotkeyInput&) = delete;
    HotkeyInput& operator=(const HotkeyInput&) = delete;

    // The key tap; its owner starts and stops it.
    EventTap& tap() { return *tap_; }

    // The hub's access to the shared state: fn runs under the lock and must neither block nor call out.
    void withState(const std::function<void(HotkeyState&)>& fn);
    HotkeyState state() const;

private:
    // The state and its lock, shared with the tap's handler and the queued deliveries, so neither needs the
    // input itself to stay alive.
    struct Locked {
        std::mutex lock;
        HotkeyState state;
    };
    struct Press {
        int key = 0;
        int index = 0;
        bool toggle = false;
        std::uint64_t at = 0;
    };

    static bool tapEvent(const std::shared_ptr<Locked>& locked, const Handler& handler,
                         platform::cg::EventType type, const platform::cg::Event& event);
    static void deliver(const std::shared_ptr<Locked>& locked, const Handler& handler, int sequence,
                        const Press& press);

    std::shared_ptr<Locked> state_;
    // The handler given at creation lives in the tap's handler.
    std::unique_ptr<EventTap> tap_;
};

} // namespace corvane::app
