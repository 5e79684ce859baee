/*
 * Stores a refreshed front application and group in the shortcut snapshot without undoing tab
 * moves whose deliveries are still pending.
 */
#include "Corvane/input/HotkeySnapshot.h"

#include <utility>

namespace corvane::app {

void publishFront(HotkeyState& state, std::string frontBundleID, std::optional<FrontGroup> frontGroup) {
    const auto old = state.snapshot.frontGroup;
    // Kept only for the same group with presses pending and an index the new count still holds:
    // old active 3 with a refreshed count of 3 takes the refreshed index.
    if (old && frontGroup && state.inFlight > 0 && old->key == frontGroup->key &&
        old->active < frontGroup->count) {
        frontGroup->active = old->active;
    }
    state.snapshot.frontBundleID = std::move(frontBundleID);
    state.snapshot.frontGroup = frontGroup;
}

} // namespace corvane::app
