/*
 * Queues new windows once each, using a seen set as the duplicate guard. take judges the queued
 * items in order through the caller's readiness callback, returns the ready ones, and reports each
 * dropped item through the optional callback. Items that never become ready or outwait the timeout
 * are dropped, and the rest stay queued for the next pass.
 */
#include "core/decide/NewWindowQueue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace corvane::core {

// Erasing a still-queued window from seen_ would let add queue it twice, so the erase waits until
// it has left the queue.
void NewWindowQueue::forget(std::uint32_t window) {
    const bool queued =
        std::any_of(items_.begin(), items_.end(), [&](const Item& item) { return item.window == window; });
    if (!queued) {
        seen_.erase(window);
    }
}

void NewWindowQueue::keepSeen(const std::set<std::uint32_t>& alive) {
    std::set<std::uint32_t> queued;
    for (const auto& item : items_) {
        queued.insert(item.window);
    }
    // A dead window still in the queue stays seen, so add cannot queue a duplicate before take has
    // judged it.
    std::erase_if(seen_, [&](std::uint32_t w) { return !alive.contains(w) && !queued.contains(w); });
}

bool NewWindowQueue::add(std::uint32_t window, std::int32_t pid, const std::string& bundleID, double at) {
    // The insert doubles as the duplicate test: any window seen before, queued or not, is refused.
    if (!seen_.insert(window).second) {
        return false;
    }
    items_.push_back(Item{window, pid, bundleID, at});
    return true;
}

std::vector<NewWindowQueue::Item> NewWindowQueue::take(double now, const Dropped& dropped,
                                                       const Judge& readiness) {
    std::vector<Item> ready;
    if (items_.empty()) {
        return ready;
    }
    std::vector<Item> kept;
    std::set<std::string> blocked;
    const auto drop = [&](const Item& item, bool timedOut) {
        if (dropped) {
            dropped(item, timedOut);
        }
    };
    // The callbacks may add windows while the pass runs: judge a detached list and keep their additions.
    std::vector<Item> pending = std::exchange(items_, {});
    for (auto& item : pending) {
        // After one window of an application is found not ready, its later windows are held
        // unjudged, keeping creation order.
        if (blocked.contains(item.bundleID)) {
            kept.push_back(std::move(item));
            continue;
        }
        switch (readiness(item)) {
        case Readiness::ready:
            ready.push_back(std::move(item));
            break;
        case Readiness::notYet:
            // Written as "not less than" so that a NaN wait times out instead of waiting for ever.
            if (!(now - item.added < timeout)) {
                // A timed-out item does not block its application, so the next window of the same
                // application is still judged in this pass.
                drop(item, true);
            } else {
                blocked.insert(item.bundleID);
                kept.push_back(std::move(item));
            }
            break;
        case Readiness::never:
            drop(item, false);
            break;
        }
    }
    // items_ now holds only what the callbacks added during the pass; those go after the kept
    // items.
    kept.insert(kept.end(), std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()));
    items_ = std::move(kept);
    return ready;
}

} // namespace corvane::core
