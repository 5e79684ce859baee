#pragma once

#include "core/common/Uuid.h"

#include <map>
#include <optional>
#include <vector>

namespace corvane::app {

// The small numbers the input threads know groups by. A group gets the next key the first time a refresh
// sees it and keeps it for its life; keys of ended groups are never handed out again.
struct GroupKeys {
    std::map<core::Uuid, int> keys;
    int nextKey = 1;

    // Forgets the groups that are not live and gives every new one a key, in the order given.
    void refresh(const std::vector<core::Uuid>& live);
    std::optional<int> key(const core::Uuid& id) const;
    // The live group of a key; none for a key whose group has ended.
    std::optional<core::Uuid> group(int key) const;
};

} // namespace corvane::app
