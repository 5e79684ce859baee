/*
 * Keeps the map from group ids to small integer keys in step with the live groups. refresh drops
 * ended ids and numbers new ones from a counter that only grows; key and group look up in either
 * direction.
 */
#include "Corvane/hub/GroupKeys.h"

#include <algorithm>
#include <set>

namespace corvane::app {

void GroupKeys::refresh(const std::vector<core::Uuid>& live) {
    const std::set<core::Uuid> alive(live.begin(), live.end());
    std::erase_if(keys, [&](const auto& entry) { return !alive.contains(entry.first); });
    for (const auto& id : live) {
        if (!keys.contains(id)) {
            keys.emplace(id, nextKey++);
        }
    }
}

std::optional<int> GroupKeys::key(const core::Uuid& id) const {
    if (auto it = keys.find(id); it != keys.end()) {
        return it->second;
    }
    return std::nullopt;
}

// The reverse lookup scans every entry. A key matches at most one id because nextKey only
// increases.
std::optional<core::Uuid> GroupKeys::group(int key) const {
    const auto it =
        std::find_if(keys.begin(), keys.end(), [&](const auto& entry) { return entry.second == key; });
    if (it == keys.end()) {
        return std::nullopt;
    }
    return it->first;
}

} // namespace corvane::app
