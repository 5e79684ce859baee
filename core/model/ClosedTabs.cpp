/*
 * Keeps a bounded list of windows, oldest first, each with the frame it had when it left its group
 * and the frame it had before grouping. remember adds or refreshes an entry and drops the oldest
 * beyond the limit. original gives the earlier frame back only while the window still stands where
 * it left, and the forget calls remove entries by window number or by process.
 */
#include "core/model/ClosedTabs.h"

#include <algorithm>
#include <cmath>

namespace corvane::core {

namespace {

// A window counts as standing where it left when each of x, y, width and height is within this.
constexpr double samePlaceTolerance = 1.0;

} // namespace

// Clamped so that count() > limit_ below cannot go wrong; with a limit of 0 every entry is dropped
// as soon as it is added.
ClosedTabs::ClosedTabs(int limit) : limit_(std::max(limit, 0)) {}

void ClosedTabs::remember(std::uint32_t window, std::int32_t pid, const Rect& left, const Rect& original) {
    // Matches on the window number alone, so an entry for the same number under another pid is
    // replaced as well.
    forget(window);
    entries_.push_back(Entry{window, pid, left, original});
    if (count() > limit_) {
        // With limit 2 and three entries, the one oldest at the front is erased.
        entries_.erase(entries_.begin(), entries_.begin() + (count() - limit_));
    }
}

std::optional<Rect> ClosedTabs::original(std::uint32_t window, std::int32_t pid, const Rect& now) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.window == window && e.pid == pid; });
    if (it == entries_.end()) {
        return std::nullopt;
    }
    const bool samePlace = std::abs(it->left.minX() - now.minX()) <= samePlaceTolerance &&
                           std::abs(it->left.minY() - now.minY()) <= samePlaceTolerance &&
                           std::abs(it->left.width() - now.width()) <= samePlaceTolerance &&
                           std::abs(it->left.height() - now.height()) <= samePlaceTolerance;
    if (!samePlace) {
        return std::nullopt;
    }
    return it->original;
}

void ClosedTabs::forget(std::uint32_t window) {
    std::erase_if(entries_, [&](const Entry& e) { return e.window == window; });
}

void ClosedTabs::forgetPid(std::int32_t pid) {
    std::erase_if(entries_, [&](const Entry& e) { return e.pid == pid; });
}

} // namespace corvane::core
