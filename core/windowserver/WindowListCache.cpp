#include "core/windowserver/WindowListCache.h"

#include "core/windowserver/WindowServerView.h"

#include <utility>

namespace corvane::core {

std::vector<Win> WindowListCache::currentWindows() {
    auto answer = onScreenEntries();
    std::vector<Win> windows;
    if (!answer) {
        entries_.clear();
        decoded_.clear();
        return windows;
    }
    std::vector<std::optional<Win>> decoded;
    decoded.reserve(answer->size());
    windows.reserve(answer->size());
    for (std::size_t i = 0; i < answer->size(); ++i) {
        const auto& entry = (*answer)[i];
        // Containers are immutable: the same dictionary object holds the same entry.
        const bool same = i < entries_.size() && entries_[i].asDictionary() == entry.asDictionary();
        decoded.push_back(same ? decoded_[i] : winFromInfo(entry));
        if (decoded.back()) {
            windows.push_back(*decoded.back());
        }
    }
    entries_ = std::move(*answer);
    decoded_ = std::move(decoded);
    return windows;
}

} // namespace corvane::core
