/*
 * Decides shortcut keys on the key tap's thread and delivers tab switches on the main queue.
 * tapEvent reads and updates the shared HotkeyState under its lock: it decides a key-down against
 * the snapshot, moves the snapshot's active index for a switch at once and gives it a sequence
 * number, and marks each swallowed key so its key-up is swallowed too. deliver runs the handler
 * only for the newest sequence and decrements inFlight in every case, which publishFront reads.
 */
#include "Corvane/input/HotkeyInput.h"

#include "platform/dispatch/Dispatch.h"

#include <optional>
#include <utility>

namespace corvane::app {

namespace cg = platform::cg;
namespace dispatch = platform::dispatch;

namespace {

constexpr cg::EventMask keyMask = cg::maskBit(cg::keyDown) | cg::maskBit(cg::keyUp);

} // namespace

HotkeyInput::HotkeyInput(Handler handler) : state_(std::make_shared<Locked>()) {
    tap_ = std::make_unique<EventTap>(
        "단축키", keyMask, cg::TapOptions::active,
        [locked = state_, handler = std::move(handler)](cg::EventType type, const cg::Event& event) {
            return tapEvent(locked, handler, type, event);
        });
}

void HotkeyInput::withState(const std::function<void(HotkeyState&)>& fn) {
    std::lock_guard guard(state_->lock);
    fn(state_->state);
}

HotkeyState HotkeyInput::state() const {
    std::lock_guard guard(state_->lock);
    return state_->state;
}

bool HotkeyInput::tapEvent(const std::shared_ptr<Locked>& locked, const Handler& handler, cg::EventType type,
                           const cg::Event& event) {
    const auto code = static_cast<std::uint16_t>(event.keyCode());
    const bool isRepeat = event.isAutorepeat();
    const auto mods = EventTap::modifiers(event.flags);
    bool swallow = false;
    std::optional<Press> press;
    int sequence = 0;
    {
        std::lock_guard guard(locked->lock);
        HotkeyState& state = locked->state;
        if (type == cg::keyDown) {
            auto& snapshot = state.snapshot;
            std::optional<core::FrontGroup> front;
            if (snapshot.frontGroup) {
                front = core::FrontGroup{snapshot.frontGroup->count, snapshot.frontGroup->active};
            }
            const auto action =
                core::hotkeyAction(code, mods, isRepeat, snapshot.settings, snapshot.frontBundleID, front);
            if (const auto* select = std::get_if<core::HotkeyAction::Select>(&action.value)) {
                // Moving active before the main thread acts lets a quick second press step on from
                // the new tab instead of the old one.
                snapshot.frontGroup->active = select->index;
                press = Press{snapshot.frontGroup->key, select->index, false, 0};
            } else if (std::holds_alternative<core::HotkeyAction::ToggleSplit>(action.value)) {
                press = Press{snapshot.frontGroup->key, snapshot.frontGroup->active, true, 0};
            }
            if (press) {
                ++state.inFlight;
                ++state.issued;
            }
            // Anything but Pass is swallowed, including decisions that hand over no press.
            swallow = !std::holds_alternative<core::HotkeyAction::Pass>(action.value);
            if (swallow) {
                state.swallowed.insert(code);
            } else {
                // A key passed on this time clears any earlier mark, so its key-up passes as well.
                state.swallowed.erase(code);
            }
        } else {
            // A key-up is swallowed only when its key-down was, and the mark is removed.
            swallow = state.swallowed.erase(code) > 0;
        }
        sequence = state.issued;
    }
    if (press) {
        press->at = dispatch::uptimeNanos();
        dispatch::async(dispatch::mainQueue(), [locked, handler, sequence, press = *press] {
            deliver(locked, handler, sequence, press);
        });
    }
    return swallow;
}

void HotkeyInput::deliver(const std::shared_ptr<Locked>& locked, const Handler& handler, int sequence,
                          const Press& press) {
    dispatch::assertMain();
    bool newest = false;
    {
        std::lock_guard guard(locked->lock);
        // With presses 1 and 2 issued before either is delivered, delivery 1 sees issued 2 and is
        // skipped, and delivery 2 runs the handler.
        newest = locked->state.issued == sequence;
    }
    if (newest && handler) {
        handler(press.key, press.index, press.toggle, press.at);
    }
    std::lock_guard guard(locked->lock);
    // Every delivery lowers inFlight, newest or not, so it returns to zero once the queue drains.
    --locked->state.inFlight;
}

} // namespace corvane::app
