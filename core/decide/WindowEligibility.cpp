/*
 * Decides whether a window may join a group and whether a new window is worth waiting for.
 * whyNotGroupable tests the traits in a fixed order and returns the first failing reason.
 * readiness maps that reason to ready, notYet or never for the new-window queue, and the list
 * helpers filter entries by it. Exclusion checks both the caller's set and the built-in
 * excludedBundleIDs.
 */
#include "core/decide/WindowEligibility.h"

#include "core/common/StringEnum.h"

#include "core/store/ExcludedBundleIDs.h"

#include <cmath>

namespace corvane::core {

namespace {

constexpr std::string_view standardWindowSubrole = "AXStandardWindow";

// A subrole not yet read is not another subrole, so it does not mark the window as a dialog.
bool hasOtherSubrole(const WindowTraits& t) {
    return t.subrole && *t.subrole != standardWindowSubrole;
}

} // namespace

std::string toString(NotGroupable reason) {
    switch (reason) {
    case NotGroupable::excludedApp:
        return "excludedApp";
    case NotGroupable::minimized:
        return "minimized";
    case NotGroupable::fullScreen:
        return "fullScreen";
    case NotGroupable::notNormalLayer:
        return "notNormalLayer";
    case NotGroupable::dialog:
        return "dialog";
    case NotGroupable::tooNarrow:
        return "tooNarrow";
    }
    // An out-of-range enum value falls through the switch and reads as excludedApp.
    return "excludedApp";
}

std::optional<NotGroupable> notGroupableFromString(std::string_view text) {
    return caseNamed(allNotGroupable, text);
}

std::string toString(Readiness readiness) {
    switch (readiness) {
    case Readiness::ready:
        return "ready";
    case Readiness::notYet:
        return "notYet";
    case Readiness::never:
        return "never";
    }
    return "ready";
}

// The first failing check wins, so a minimized window of an excluded app reports excludedApp, not
// minimized.
std::optional<NotGroupable> whyNotGroupable(const WindowTraits& t, const BundleIDSet& excluded) {
    if (excluded.contains(t.bundleID) || excludedBundleIDs.contains(t.bundleID)) {
        return NotGroupable::excludedApp;
    }
    if (t.isMinimized) {
        return NotGroupable::minimized;
    }
    if (t.isFullScreen) {
        return NotGroupable::fullScreen;
    }
    if (t.layer != 0) {
        return NotGroupable::notNormalLayer;
    }
    // Any subrole other than the standard one, or a missing full-screen button, classes the window
    // as a dialog.
    if (hasOtherSubrole(t) || !t.hasFullScreenButton) {
        return NotGroupable::dialog;
    }
    // A width read as NaN or infinity is no width at all; it may still settle, so it counts as too narrow.
    if (!std::isfinite(t.width) || t.width < minGroupableWidth) {
        return NotGroupable::tooNarrow;
    }
    return std::nullopt;
}

Readiness readiness(const std::optional<WindowTraits>& traits, const BundleIDSet& excluded) {
    // Traits that cannot be read yet may still come, so the window is waited for rather than
    // dropped.
    if (!traits) {
        return Readiness::notYet;
    }
    const auto reason = whyNotGroupable(*traits, excluded);
    if (!reason) {
        return Readiness::ready;
    }
    switch (*reason) {
    // A width can still grow while the window is laid out, so a narrow window is waited for.
    case NotGroupable::tooNarrow:
        return Readiness::notYet;
    case NotGroupable::dialog:
        // A missing full-screen button may still appear once the window is set up; another subrole stays.
        return hasOtherSubrole(*traits) ? Readiness::never : Readiness::notYet;
    case NotGroupable::excludedApp:
    case NotGroupable::minimized:
    case NotGroupable::fullScreen:
    case NotGroupable::notNormalLayer:
        return Readiness::never;
    }
    return Readiness::never;
}

std::vector<WindowEntry> groupable(const std::vector<WindowEntry>& entries, const WindowNumberSet& grouped,
                                   const BundleIDSet& excluded) {
    std::vector<WindowEntry> out;
    for (const auto& e : entries) {
        // Windows already in a group are skipped, and the rest keep their input order.
        if (!grouped.contains(e.id) && !whyNotGroupable(e.traits, excluded)) {
            out.push_back(e);
        }
    }
    return out;
}

std::vector<std::uint32_t> appWindowsToGroup(const std::vector<WindowEntry>& entries, std::int32_t app,
                                             const WindowNumberSet& grouped, const BundleIDSet& excluded) {
    std::vector<WindowEntry> ofApp;
    for (const auto& e : entries) {
        // Only this process's entries go on to the group filter, so windows of other applications
        // never count toward the two needed.
        if (e.pid == app) {
            ofApp.push_back(e);
        }
    }
    const auto candidates = groupable(ofApp, grouped, excluded);
    // A single window of an application is not worth a group.
    if (candidates.size() < 2) {
        return {};
    }
    std::vector<std::uint32_t> out;
    out.reserve(candidates.size());
    for (const auto& e : candidates) {
        out.push_back(e.id);
    }
    return out;
}

} // namespace corvane::core
