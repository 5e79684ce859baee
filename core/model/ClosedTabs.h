#pragma once

#include "platform/base/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane::core {

// A bounded memory of windows that left a group without being put back, so that a window grouped again
// while it still stands where the group left it keeps its frame from before the first grouping.
class ClosedTabs {
public:
    struct Entry {
        std::uint32_t window = 0;
        std::int32_t pid = 0;
        // The frame the window had in its group when it left.
        Rect left;
        // The window's frame from before grouping.
        Rect original;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // A negative limit keeps nothing.
    explicit ClosedTabs(int limit);

    int limit() const { return limit_; }
    int count() const { return static_cast<int>(entries_.size()); }
    // Oldest first; at most one entry per window.
    const std::vector<Entry>& entries() const { return entries_; }

    // Records the window as the newest entry, replacing an older one and dropping the oldest beyond the
    // limit.
    void remember(std::uint32_t window, std::int32_t pid, const Rect& left, const Rect& original);
    // The remembered frame from before grouping when the window of that process stands, within a point,
    // where it left its group. The entry stays.
    std::optional<Rect> original(std::uint32_t window, std::int32_t pid, const Rect& now) const;
    void forget(std::uint32_t window);
    void forgetPid(std::int32_t pid);

private:
    std::vector<Entry> entries_;
    int limit_;
};

} // namespace corvane::core
