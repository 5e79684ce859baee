#pragma once

#include "core/windowserver/WindowListEntry.h"
#include "platform/cf/Value.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace corvane::core {

// The window server's list of on-screen windows for a reader that asks again and again (the drag queue, every
// sample; the engine's front check): an entry the server hands over again unchanged (the same immutable
// dictionary, wherever it now stands in the list) keeps its decoded form, so only new or changed entries are
// decoded. One reader at a time.
class WindowListCache {
public:
    // As currentWindows(): on-screen windows, front to back; [] when the window server does not answer.
    std::vector<Win> currentWindows();
    // As currentWindowsAmong(windows).
    std::vector<Win> currentWindowsAmong(const std::set<std::uint32_t>& windows);

private:
    // The decoded form of each entry of the last answer, in its order.
    const std::vector<std::optional<Win>>& decodedEntries();

    // The last answer, held so that its dictionaries stay alive and their addresses cannot be reused.
    platform::cf::Array entries_;
    std::vector<std::optional<Win>> decoded_;
    // The last answer's dictionaries by address, with their places: made only once an entry moved.
    std::vector<std::pair<const platform::cf::Dictionary*, std::size_t>> places_;
};

} // namespace corvane::core
