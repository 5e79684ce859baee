#pragma once

// What the files of DeskService share.
#include "desk/DeskService.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"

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

} // namespace corvane::desk
