/*
 * Decides what one key press does to the front group's tabs. The held modifiers must equal the
 * configured hotkey set exactly, the key must be an arrow, backslash or enabled digit, and a front
 * group with tabs must exist outside the passthrough apps; otherwise the key passes.
 */
#include "core/decide/HotkeyDecision.h"

#include <algorithm>

namespace corvane::core {

namespace {

// Gives the key's position in KeyCode::digits, so the key for 1 gives 0 and the key for 9 gives 8;
// any other key gives none.
std::optional<int> digitIndex(std::uint16_t keyCode) {
    const auto& digits = KeyCode::digits;
    const auto it = std::find(digits.begin(), digits.end(), keyCode);
    if (it == digits.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - digits.begin());
}

} // namespace

std::string toString(const HotkeyAction& action) {
    if (const auto* s = std::get_if<HotkeyAction::Select>(&action.value)) {
        return "select(" + std::to_string(s->index) + ")";
    }
    if (std::holds_alternative<HotkeyAction::Pass>(action.value)) {
        return "pass";
    }
    if (std::holds_alternative<HotkeyAction::Consume>(action.value)) {
        return "consume";
    }
    return "toggleSplit";
}

HotkeySettings hotkeySettings(const Settings& settings) {
    return HotkeySettings{settings.hotkeyModifiers, settings.numberKeysEnabled, settings.passthroughApps};
}

HotkeyAction hotkeyAction(std::uint16_t keyCode, const ModifierSet& modifiers, bool isRepeat,
                          const Settings& settings, const std::string& frontBundleID,
                          const std::optional<FrontGroup>& frontGroup) {
    return hotkeyAction(keyCode, modifiers, isRepeat, hotkeySettings(settings), frontBundleID, frontGroup);
}

HotkeyAction hotkeyAction(std::uint16_t keyCode, const ModifierSet& modifiers, bool isRepeat,
                          const HotkeySettings& settings, const std::string& frontBundleID,
                          const std::optional<FrontGroup>& frontGroup) {
    // An empty hotkey set never matches, so with no modifiers configured every key passes; an
    // extra or missing modifier passes too.
    if (settings.hotkeyModifiers.empty() || modifiers != settings.hotkeyModifiers) {
        return HotkeyAction::pass();
    }
    const bool arrow = keyCode == KeyCode::left || keyCode == KeyCode::right;
    const auto digit = settings.numberKeysEnabled ? digitIndex(keyCode) : std::nullopt;
    if (!arrow && keyCode != KeyCode::backslash && !digit) {
        return HotkeyAction::pass();
    }
    // A count of zero or less passes the key, which also keeps the modulo below from dividing by
    // zero.
    if (!frontGroup || frontGroup->count <= 0) {
        return HotkeyAction::pass();
    }
    if (settings.passthroughApps.contains(frontBundleID)) {
        return HotkeyAction::pass();
    }
    const int count = frontGroup->count;
    const int active = frontGroup->active;
    if (keyCode == KeyCode::backslash) {
        // A held backslash swallows its repeats, so one press toggles the split once.
        return isRepeat ? HotkeyAction::consume() : HotkeyAction::toggleSplit();
    }
    if (arrow) {
        // In 64 bits so that an active index at the edge of int cannot overflow; the result is in [0, count).
        const long long step = keyCode == KeyCode::left ? -1 : 1;
        // Example: count 3, active 0, left gives ((0 - 1) % 3 + 3) % 3 = 2, wrapping to the last
        // tab; with one tab next equals active and the key is consumed.
        const long long next = ((active + step) % count + count) % count;
        return next == active ? HotkeyAction::consume() : HotkeyAction::select(static_cast<int>(next));
    }
    // A repeat, a digit past the tab count or the tab already shown is swallowed rather than
    // passed: with 3 tabs the key for 5 does nothing.
    if (!isRepeat && *digit < count && *digit != active) {
        return HotkeyAction::select(*digit);
    }
    return HotkeyAction::consume();
}

} // namespace corvane::core
