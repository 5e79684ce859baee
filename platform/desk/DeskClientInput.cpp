// The input family of the desk client: events, event taps and monitors, as requests to the desk.
#include "platform/desk/DeskClientParts.h"

namespace platform::desk {

using corvane::Point;

// A null "event" member in the answer means the desk made no event, and is returned as nullopt.
std::optional<cg::Event> DeskClient::cgCreateEvent() {
    const Json answer = call("cgCreateEvent");
    const Json& event = member(answer, "event");
    return event.is_null() ? std::nullopt : std::optional(eventFromJson(event));
}

void DeskClient::cgPostEvent(cg::TapLocation location, const cg::Event& event) {
    call("cgPostEvent", {{"location", static_cast<int>(location)}, {"event", toJson(event)}});
}

Point DeskClient::cgPointerLocation() {
    return pointFromJson(taken(call("cgPointerLocation"), "point"));
}

std::uint32_t DeskClient::cgPressedMouseButtons() {
    return static_cast<std::uint32_t>(uintAt(call("cgPressedMouseButtons"), "buttons"));
}

// As with observers, a null callback returns nullptr with no request. The tap is entered in the
// table before the request so early pushes find it, and it is removed again when the desk answers
// created false.
std::shared_ptr<cg::EventTap> DeskClient::cgCreateEventTap(cg::TapLocation location,
                                                           cg::TapPlacement placement, cg::TapOptions options,
                                                           cg::EventMask mask, cg::TapCallback callback) {
    if (!callback) {
        return nullptr;
    }
    const std::uint64_t id = newId();
    auto tap = std::make_shared<RemoteTap>(weak_from_this(), id, std::move(callback));
    {
        std::lock_guard held(handlersLock_);
        handlers_->taps[id] = tap;
    }
    // Options reduce to one flag: listenOnly gives true, every other option false.
    const Json answer = call("cgCreateEventTap", {{"tap", id},
                                                  {"location", static_cast<int>(location)},
                                                  {"placement", static_cast<int>(placement)},
                                                  {"listenOnly", options == cg::TapOptions::listenOnly},
                                                  {"mask", mask}});
    if (!boolAt(answer, "created")) {
        std::lock_guard held(handlersLock_);
        handlers_->taps.erase(id);
        return nullptr;
    }
    return tap;
}

// The monitor table holds handlers by value, so a monitor stays until wsRemoveMonitor is called
// with its token. The token is the id, registered locally before the desk is asked.
workspace::MonitorToken DeskClient::wsAddGlobalMonitor(cg::EventMask mask,
                                                       std::function<void(const cg::Event&)> handler) {
    const std::uint64_t id = newId();
    {
        std::lock_guard held(handlersLock_);
        handlers_->monitors[id] = std::move(handler);
    }
    call("wsAddMonitor", {{"token", id}, {"mask", mask}, {"global", true}});
    return {id};
}

// Local monitors share the global ones' table and removal; only the global flag on the request
// differs.
workspace::MonitorToken
DeskClient::wsAddLocalMonitor(cg::EventMask mask,
                              std::function<std::optional<cg::Event>(const cg::Event&)> handler) {
    const std::uint64_t id = newId();
    {
        std::lock_guard held(handlersLock_);
        // The desk has delivered the event by the time the handler runs; like the simulated desktop, the
        // handler's answer is not used.
        handlers_->monitors[id] = [handler = std::move(handler)](const cg::Event& e) { handler(e); };
    }
    call("wsAddMonitor", {{"token", id}, {"mask", mask}, {"global", false}});
    return {id};
}

// The handler goes first, so a push still in flight after this finds no handler. Erasing an
// unknown id changes nothing, and the desk is asked even then.
void DeskClient::wsRemoveMonitor(workspace::MonitorToken token) {
    {
        std::lock_guard held(handlersLock_);
        handlers_->monitors.erase(token.id);
    }
    call("wsRemoveMonitor", {{"token", token.id}});
}

} // namespace platform::desk
