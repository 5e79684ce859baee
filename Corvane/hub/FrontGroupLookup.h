#pragma once

#include "Corvane/hub/GroupKeys.h"
#include "Corvane/input/HotkeySnapshot.h"
#include "core/model/TabGroup.h"
#include "core/windowserver/WindowListEntry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace corvane::app {

// What finding the front group needs of the engine: which applications do not answer, and how to mark one.
struct StallCheck {
    std::function<bool(std::int32_t)> isStalled;
    std::function<void(std::int32_t)> markStalled;
};

// The group of the front application's key window in `list` (the window server's on-screen list), as the
// shortcut tap sees it; or, when no key window is found, the group of the application's focused tab that
// rests in full screen on a Space of its own. Asks the front application (and the owners of windows it
// must tell apart from bubbles) through the accessibility interface; main thread.
std::optional<FrontGroup> findFrontGroup(const std::vector<core::TabGroup>& groups, const GroupKeys& keys,
                                         const std::vector<core::Win>& list,
                                         std::optional<std::int32_t> frontPid, const StallCheck& stalls);

} // namespace corvane::app
