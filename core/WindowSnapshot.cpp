/*
 * Chooses which on-screen window counts as an application's key window when tab windows may cover
 * others, and steers that choice toward a focused tab. It also recognises an activation that only
 * echoes a window just raised. Callers pass in the snapshot and the tab, realness and focus
 * predicates, so these functions keep no state.
 */
#include "core/WindowSnapshot.h"

#include <algorithm>

namespace corvane::core {

namespace {

double area(const Rect& r) {
    return r.width() * r.height();
}

// Both rects are standardized, so a negative width or height compares by its real edges.
bool containsRect(const Rect& outer, const Rect& inner) {
    const Rect o = outer.standardized();
    const Rect i = inner.standardized();
    return i.minX() >= o.minX() && i.minY() >= o.minY() && i.maxX() <= o.maxX() && i.maxY() <= o.maxY();
}

// Grows the rect by `by` on every side, so width and height each gain 2 * by.
Rect enlarged(const Rect& r, double by) {
    const Rect s = r.standardized();
    return {s.x() - by, s.y() - by, s.width() + 2 * by, s.height() + 2 * by};
}

} // namespace

bool isRealWindowSubrole(const std::optional<std::string>& subrole, bool hasFullScreenButton) {
    if (!subrole || subrole->empty()) {
        return hasFullScreenButton;
    }
    return *subrole == "AXStandardWindow" || *subrole == "AXDialog" || *subrole == "AXSystemDialog";
}

std::optional<Win> keyWindow(const std::vector<Win>& snapshot, std::optional<std::int32_t> pid,
                             const std::function<bool(std::uint32_t)>& isTab,
                             const std::function<std::optional<bool>(const Win&)>& isReal) {
    if (!pid) {
        return std::nullopt;
    }
    std::vector<Win> candidates;
    std::copy_if(snapshot.begin(), snapshot.end(), std::back_inserter(candidates),
                 [&](const Win& w) { return w.layer == 0 && w.pid == *pid; });
    // Candidates are tried in snapshot order. A tab wins at once, and so does an uncovered window.
    // A covered window no taller than keyWindowBubbleHeight is skipped, and any other covered
    // window wins unless isReal says no; an unknown answer counts as real.
    for (const Win& c : candidates) {
        if (isTab(c.id)) {
            return c;
        }
        const bool covered = std::any_of(candidates.begin(), candidates.end(), [&](const Win& o) {
            return isTab(o.id) && area(o.rect) > area(c.rect) &&
                   containsRect(enlarged(o.rect, keyWindowSlack), c.rect);
        });
        if (!covered) {
            return c;
        }
        if (c.rect.height() <= keyWindowBubbleHeight) {
            continue;
        }
        if (isReal(c).value_or(true)) {
            return c;
        }
    }
    return std::nullopt;
}

std::optional<Win> keyWindowChecked(const std::optional<Win>& candidate, const std::vector<Win>& snapshot,
                                    std::optional<std::int32_t> pid,
                                    const std::function<bool(std::uint32_t)>& isTab,
                                    const std::function<std::optional<std::uint32_t>()>& focused) {
    if (!candidate || isTab(candidate->id) || snapshot.empty()) {
        return candidate;
    }
    const bool hasGrouped = pid && std::any_of(snapshot.begin(), snapshot.end(), [&](const Win& w) {
                                return w.pid == *pid && w.layer == 0 && isTab(w.id);
                            });
    if (!hasGrouped) {
        return candidate;
    }
    // focused() is called only after the cheaper checks pass, and only a focused tab window found
    // in the snapshot replaces the candidate.
    const auto f = focused();
    if (!f || !isTab(*f)) {
        return candidate;
    }
    const auto it = std::find_if(snapshot.begin(), snapshot.end(), [&](const Win& w) { return w.id == *f; });
    return it != snapshot.end() ? std::optional<Win>(*it) : candidate;
}

bool isActivationEcho(const std::optional<RaisedWindow>& raised, std::uint32_t active, std::int32_t activePid,
                      std::int32_t frontPid, std::uint64_t now, std::uint64_t within) {
    // The now >= at test guards the unsigned subtraction: with at 100 and within 50, now 149 is an
    // echo, while 150 and 99 are not.
    return raised && raised->window == active && activePid == frontPid && now >= raised->at &&
           now - raised->at < within;
}

} // namespace corvane::core
