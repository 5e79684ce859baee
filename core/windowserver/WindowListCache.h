#pragma once

#include "core/windowserver/WindowListEntry.h"
#include "platform/cf/Value.h"

#include <optional>
#include <vector>

namespace corvane::core {

// The window server's list of on-screen windows for a reader that asks again and again (the drag queue, every
// sample): an entry the server hands over again unchanged (the same immutable dictionary, at the same place
// in the list) keeps its decoded form, so only new or changed entries are decoded. One reader at a time.
class WindowListCache {
public:
    // As currentWindows(): on-screen windows, front to back; [] when the window server does not answer.
    std::vector<Win> currentWindows();

private:
    // The last answer, held so that its dictionaries stay alive and their addresses cannot be reused.
    platform::cf::Array entries_;
    std::vector<std::optional<Win>> decoded_;
};

} // namespace corvane::core
