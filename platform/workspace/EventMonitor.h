#pragma once

#include "platform/cg/Event.h"

#include <cstdint>
#include <functional>
#include <optional>

// Event monitors: a global monitor sees the events of the types in its mask that go to other applications
// (it cannot change them); a local monitor sees those that go to this application and may swallow them.
// Both run on the main queue.
namespace platform::workspace {

struct MonitorToken {
    std::uint64_t id = 0;
    friend bool operator==(const MonitorToken&, const MonitorToken&) = default;
};

MonitorToken addGlobalMonitor(cg::EventMask mask, std::function<void(const cg::Event&)> handler);
// The handler answers the event to deliver, or nothing to swallow it.
MonitorToken addLocalMonitor(cg::EventMask mask,
                             std::function<std::optional<cg::Event>(const cg::Event&)> handler);
void removeMonitor(MonitorToken token);

} // namespace platform::workspace
