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

} // namespace corvane::desk
