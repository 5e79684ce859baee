#pragma once

#include "platform/cg/Event.h"
#include "platform/cg/EventTap.h"
#include "platform/workspace/EventMonitor.h"

#include <memory>

// The input family of the backend: synthetic events, event taps, the pointer's state (platform/cg) and the
// event monitors (platform/workspace/EventMonitor.h). Every method may be called from any thread.
namespace platform {

class InputBackend {
public:
    virtual ~InputBackend() = default;

    virtual std::optional<cg::Event> cgCreateEvent() = 0;
    virtual void cgPostEvent(cg::TapLocation location, const cg::Event& event) = 0;
    virtual corvane::Point cgPointerLocation() = 0;
    virtual std::uint32_t cgPressedMouseButtons() = 0;
    virtual std::shared_ptr<cg::EventTap> cgCreateEventTap(cg::TapLocation location,
                                                           cg::TapPlacement placement, cg::TapOptions options,
                                                           cg::EventMask mask, cg::TapCallback callback) = 0;

    virtual workspace::MonitorToken wsAddGlobalMonitor(cg::EventMask mask,
                                                       std::function<void(const cg::Event&)> handler) = 0;
    virtual workspace::MonitorToken
    wsAddLocalMonitor(cg::EventMask mask,
                      std::function<std::optional<cg::Event>(const cg::Event&)> handler) = 0;
    virtual void wsRemoveMonitor(workspace::MonitorToken token) = 0;
};

} // namespace platform
