#pragma once

#include "Corvane/input/EventTap.h"
#include "Corvane/input/Shared.h"
#include "core/decide/DragGrouper.h"
#include "platform/base/Geometry.h"
#include "platform/dispatch/Dispatch.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::app {

// Turns the user's mouse gestures into the drag grouper's input: a listen-only tap queues every press, drag,
// release and modifier change on the serial drag queue, which keeps the press's bookkeeping, samples the
// windows through the sources and feeds the grouper; every action it answers goes to the owner on the main
// queue, in order. Never swallows an event, never calls another application or the engine itself.
class DragInput : public std::enable_shared_from_this<DragInput> {
public:
    // Called on the drag queue. Points and rectangles are window-server coordinates.
    struct Sources {
        // The drag targets on screen, front to back.
        std::function<std::vector<core::ScreenWindow>()> windows;
        // The front-most target containing the point, with its process.
        std::function<std::optional<Shared::Hit>(corvane::Point)> windowAt;
        // One window's frame as the window server reports it now.
        std::function<std::optional<corvane::Rect>(std::uint32_t)> frame;
    };
    // Runs on the main queue with one action and the rectangle it concerns.
    using Emit = std::function<void(const core::DragAction&, const std::optional<corvane::Rect>&)>;

    // Samples go to the grouper at most this often; the poll timer runs at the same period.
    static constexpr std::chrono::milliseconds samplePeriod{25};
    static constexpr std::chrono::milliseconds timerLeeway{5};
    static constexpr double defaultHoldSeconds = 0.4;

    // `ownPID` is this process: a press on its own windows (the strip panels) drags nothing.
    static std::shared_ptr<DragInput> make(Sources sources, Emit emit, std::int32_t ownPID);
    ~DragInput();
    DragInput(const DragInput&) = delete;
    DragInput& operator=(const DragInput&) = delete;

    // The settings' required modifier and hold time, applied in order with the events.
    void configure(std::optional<core::Modifier> modifier, double hold);
    // Stops the tap, then drops the press in progress (hiding an open preview).
    void stop();
    // The mouse tap; its owner starts it.
    EventTap& tap() { return *tap_; }
    const platform::dispatch::Queue& queue() const { return queue_; }

    // What the tap hands the drag queue.
    enum class Kind { down, dragged, up, flags };
    // One event on the drag queue. Public for benchmarks; the tap is the ordinary caller.
    void handle(Kind kind, corvane::Point location, const core::ModifierSet& mods);

private:
    struct Dragging {
        std::uint32_t id = 0;
        corvane::Rect rect;
    };
    struct Sample {
        corvane::Point point;
        core::ModifierSet mods;
    };

    DragInput(Sources sources, Emit emit, std::int32_t ownPID);

    static bool tapEvent(const std::weak_ptr<DragInput>& weak, const platform::dispatch::Queue& queue,
                         platform::cg::EventType type, const platform::cg::Event& event);
    void sendDrag();
    void finish();
    void tick();
    void feed(const core::DragEvent& event);
    std::optional<corvane::Rect> previewRect(const core::DragAction& action) const;
    void startTimer();
    void cancelTimer();
    void reset();
    double now() const;

    // Fixed.
    Sources sources_;
    platform::dispatch::Queue queue_;
    std::unique_ptr<EventTap> tap_;
    std::int32_t ownPID_ = 0;
    bool useTimer_ = true;
    Emit emit_;

    // Drag queue only.
    core::DragGrouper grouper_{defaultHoldSeconds, std::nullopt};
    std::optional<Dragging> dragging_;
    std::optional<Sample> latest_;
    double lastDragAt_;
    std::vector<core::ScreenWindow> lastWindows_;
    std::shared_ptr<platform::dispatch::TimerSource> timer_;
};

} // namespace corvane::app
