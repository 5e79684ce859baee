#pragma once

// What the files of DeskService share.
#include "desk/DeskService.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"

#include <functional>
#include <future>

namespace corvane::desk {

namespace ax = platform::ax;
namespace cg = platform::cg;
namespace ws = platform::workspace;
using platform::Pid;
using namespace platform::desk;

inline Json optionalValue(const std::optional<platform::cf::Value>& v) {
    return v ? toJson(*v) : Json(nullptr);
}

// Takes a registration out of the session under its lock; it ends when the caller lets go, after the lock.
template <class T>
std::shared_ptr<T> takeOut(Session& s, std::map<std::uint64_t, std::shared_ptr<T>>& registry,
                           std::uint64_t id) {
    std::lock_guard held(s.lock);
    auto node = registry.extract(id);
    return node ? std::move(node.mapped()) : nullptr;
}

// Starts a launch and waits for its result: the desktop completes on a queue of its own.
inline ws::LaunchResult awaitLaunch(const std::function<void(ws::LaunchCompletion)>& start) {
    auto done = std::make_shared<std::promise<ws::LaunchResult>>();
    auto result = done->get_future();
    start([done](const ws::LaunchResult& r) { done->set_value(r); });
    return result.get();
}

// The answer to a client's launch request.
inline Json waitForLaunch(const std::function<void(ws::LaunchCompletion)>& start) {
    return Json{{"result", toJson(awaitLaunch(start))}};
}

// A whole number under `key` within [low, high], or `fallback` when absent.
inline std::int64_t boundedAt(const Json& r, const char* key, std::int64_t fallback, std::int64_t low,
                              std::int64_t high) {
    if (!r.contains(key)) {
        return fallback;
    }
    const auto v = intAt(r, key);
    if (v < low || v > high) {
        throw WireError("\"" + std::string(key) + "\" is " + std::to_string(low) + " to " +
                        std::to_string(high));
    }
    return v;
}

} // namespace corvane::desk
