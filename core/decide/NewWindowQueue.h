#pragma once

#include "core/decide/WindowEligibility.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace corvane::core {

// Remembers the windows already seen, queues each new window once and hands back the windows that have
// become ready, keeping the creation order within each application.
class NewWindowQueue {
public:
    struct Item {
        std::uint32_t window = 0;
        std::int32_t pid = 0;
        std::string bundleID;
        // Uptime seconds when queued.
        double added = 0;
        friend bool operator==(const Item&, const Item&) = default;
    };
    // Called for each window let go: timedOut is true when it waited too long, false when it will never
    // be groupable.
    using Dropped = std::function<void(const Item& item, bool timedOut)>;
    using Judge = std::function<Readiness(const Item& item)>;

    explicit NewWindowQueue(double timeout) : timeout(timeout) {}

    // Seconds a window may stay not ready before it is dropped.
    double timeout;

    const std::vector<Item>& items() const { return items_; }
    const std::set<std::uint32_t>& seen() const { return seen_; }

    // Windows that existed before their application was enabled are never queued later.
    template <class Windows> void markSeen(const Windows& windows) {
        for (std::uint32_t w : windows) {
            seen_.insert(w);
        }
    }
    // Lets a window that is no longer queued be queued again; a queued window stays as it is.
    void forget(std::uint32_t window);
    // Forgets the seen windows outside `alive` (windows that no longer exist), but for queued ones.
    void keepSeen(const std::set<std::uint32_t>& alive);
    // True when the window was new and is now queued.
    bool add(std::uint32_t window, std::int32_t pid, const std::string& bundleID, double at);
    // The ready items in queue order; the rest stay queued or are dropped. A window waits behind its
    // application's earlier window that is not ready yet. A waiting time that is not a number (a NaN clock
    // reading) counts as timed out, so that no window can block its application for ever.
    std::vector<Item> take(double now, const Dropped& dropped, const Judge& readiness);

private:
    std::vector<Item> items_;
    std::set<std::uint32_t> seen_;
};

} // namespace corvane::core
