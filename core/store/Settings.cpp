/*
 * Converts the user settings to and from JSON, along with the names of their enums. Decoding
 * starts from a default `Settings` and reads key by key: a missing, null or malformed key is
 * skipped and leaves its default, and a bad rule drops only that rule. The drag modifier is
 * limited to the `Settings::dragModifiers` entries, and `holdSeconds` clamps and rounds the hold
 * time. The built-in excluded applications are built once and shared.
 */
#include "core/store/Settings.h"

#include "core/common/StringEnum.h"
#include "core/store/ExcludedBundleIDs.h"

#include <cmath>
#include <exception>

namespace corvane::core {

namespace {

// Ten steps a second; `holdSeconds` rounds to these steps.
constexpr double holdSecondsSteps = 10; // tenths of a second

Modifier decodeModifier(const json::Json& j) {
    Modifier m{};
    decodeNamed(j, allModifiers, m);
    return m;
}

json::Json encodeStrings(const std::set<std::string>& strings) {
    return strings;
}

std::set<std::string> decodeStrings(const json::Json& j) {
    const auto list = json::decodeArray<std::string>(j);
    return {list.begin(), list.end()};
}

// A non-array throws, and `decodeKey` then keeps the default modifiers.
ModifierSet decodeModifiers(const json::Json& j) {
    if (!j.is_array()) {
        throw json::DecodeError("expected an array");
    }
    ModifierSet out;
    for (const auto& item : j) {
        out.insert(decodeModifier(item));
    }
    return out;
}

// Decodes one key into `field` when it is present, not null and of the right form; otherwise the field
// keeps what it holds. The error is dropped on purpose: one bad key must not cost the others.
template <class Field, class Decoder>
void decodeKey(const json::Json& object, std::string_view key, Field& field, Decoder decodeValue) {
    auto it = object.find(key);
    // A null key is treated like a missing one, so an explicit null never clears a setting.
    if (it == object.end() || it->is_null()) {
        return;
    }
    try {
        field = decodeValue(*it);
    } catch (const std::exception&) {
    }
}

template <class T> T plain(const json::Json& j) {
    return json::decodeAs<T>(j);
}

std::vector<GroupRule> decodeRules(const json::Json& j) {
    std::vector<GroupRule> rules;
    // A non-array gives an empty list, not an error.
    if (!j.is_array()) {
        return rules;
    }
    for (const auto& item : j) {
        Lossy<GroupRule> rule;
        // Each rule goes through `Lossy`, so one that fails to decode is skipped and the rest are
        // kept.
        decode(item, rule);
        if (rule.value) {
            rules.push_back(*rule.value);
        }
    }
    return rules;
}

} // namespace

std::string toString(BarAppearance appearance) {
    switch (appearance) {
    case BarAppearance::system:
        return "system";
    case BarAppearance::light:
        return "light";
    case BarAppearance::dark:
        return "dark";
    }
    // Reached only by a value outside the enumerators; it falls back to the default name.
    return "system";
}

std::optional<BarAppearance> barAppearanceFromString(std::string_view text) {
    return caseNamed(allBarAppearances, text);
}

json::Json encode(BarAppearance appearance) {
    return toString(appearance);
}
void decode(const json::Json& j, BarAppearance& out) {
    decodeNamed(j, allBarAppearances, out);
}

std::string toString(CloseButtonAction action) {
    switch (action) {
    case CloseButtonAction::closeWindow:
        return "closeWindow";
    case CloseButtonAction::removeFromGroup:
        return "removeFromGroup";
    }
    return "closeWindow";
}

std::optional<CloseButtonAction> closeButtonActionFromString(std::string_view text) {
    return caseNamed(allCloseButtonActions, text);
}

json::Json encode(CloseButtonAction action) {
    return toString(action);
}
void decode(const json::Json& j, CloseButtonAction& out) {
    decodeNamed(j, allCloseButtonActions, out);
}

std::optional<Modifier> DragModifier::allowed(Modifier modifier) {
    // Returns the modifier only if it is one of the two allowed, so control and option become
    // nothing.
    for (Modifier m : Settings::dragModifiers) {
        if (m == modifier) {
            return m;
        }
    }
    return std::nullopt;
}

const std::set<std::string>& Settings::defaultExcludedApps() {
    // Built on the first call only; the language makes that initialisation happen once, even
    // across threads. The set merges any names that are already in `excludedBundleIDs`.
    static const std::set<std::string> apps = [] {
        std::set<std::string> out(excludedBundleIDs.begin(), excludedBundleIDs.end());
        out.insert({"com.apple.systempreferences", "com.apple.dock", "com.apple.controlcenter",
                    "com.apple.notificationcenterui", "com.apple.Spotlight", "com.apple.loginwindow"});
        return out;
    }();
    return apps;
}

double Settings::holdSeconds(double seconds) {
    // NaN and infinities give 0.4.
    if (!std::isfinite(seconds)) {
        return defaultHoldSeconds;
    }
    // Everything at or below 0.2, negatives included, becomes 0.2.
    if (seconds <= minHoldSeconds) {
        return minHoldSeconds;
    }
    // For example, 0.76 × 10 = 7.6 rounds to 8, giving 0.8; 3.0 is first capped to 1.5, giving 15,
    // so 1.5.
    return std::round(std::min(seconds, maxHoldSeconds) * holdSecondsSteps) / holdSecondsSteps;
}

json::Json encode(const Settings& s) {
    json::Json out = json::Json::object();
    out["launchAtLogin"] = s.launchAtLogin;
    out["language"] = encode(s.language);
    out["restoreOnLaunch"] = s.restoreOnLaunch;
    out["checkForUpdates"] = s.checkForUpdates;
    out["tabBarAppearance"] = encode(s.tabBarAppearance);
    out["closeButton"] = encode(s.closeButton);
    out["perTabSize"] = s.perTabSize;
    if (s.dragModifier.has_value()) {
        // `value()` is the optional inside, so the key is written only when a modifier is set.
        out["dragModifier"] = toString(*s.dragModifier.value());
    }
    out["dragHoldSeconds"] = s.dragHoldSeconds;
    out["autoGroupApps"] = encodeStrings(s.autoGroupApps);
    out["excludedApps"] = encodeStrings(s.excludedApps);
    json::Json modifiers = json::Json::array();
    for (Modifier m : s.hotkeyModifiers) {
        modifiers.push_back(toString(m));
    }
    out["hotkeyModifiers"] = std::move(modifiers);
    out["numberKeysEnabled"] = s.numberKeysEnabled;
    out["passthroughApps"] = encodeStrings(s.passthroughApps);
    out["findShortcut"] = s.findShortcut;
    out["rules"] = json::encodeArray(s.rules);
    return out;
}

void decode(const json::Json& j, Settings& out) {
    if (!j.is_object()) {
        throw json::DecodeError("settings: expected an object");
    }
    // Filled from the defaults, then overwritten key by key; `out` is assigned only at the end.
    Settings s;
    decodeKey(j, "launchAtLogin", s.launchAtLogin, plain<bool>);
    decodeKey(j, "language", s.language, plain<Language>);
    decodeKey(j, "restoreOnLaunch", s.restoreOnLaunch, plain<bool>);
    decodeKey(j, "checkForUpdates", s.checkForUpdates, plain<bool>);
    decodeKey(j, "tabBarAppearance", s.tabBarAppearance, plain<BarAppearance>);
    decodeKey(j, "closeButton", s.closeButton, plain<CloseButtonAction>);
    decodeKey(j, "perTabSize", s.perTabSize, plain<bool>);
    // "control" and "option" decode, and DragModifier turns them into none.
    decodeKey(j, "dragModifier", s.dragModifier,
              [](const json::Json& v) { return DragModifier(decodeModifier(v)); });
    // Stored as read, without clamping; `SettingsStore` applies `holdSeconds` after loading.
    decodeKey(j, "dragHoldSeconds", s.dragHoldSeconds, plain<double>);
    decodeKey(j, "autoGroupApps", s.autoGroupApps, decodeStrings);
    decodeKey(j, "excludedApps", s.excludedApps, decodeStrings);
    // An empty array decodes to an empty set; `SettingsStore` replaces that with the default.
    decodeKey(j, "hotkeyModifiers", s.hotkeyModifiers, decodeModifiers);
    decodeKey(j, "numberKeysEnabled", s.numberKeysEnabled, plain<bool>);
    decodeKey(j, "passthroughApps", s.passthroughApps, decodeStrings);
    decodeKey(j, "findShortcut", s.findShortcut, plain<bool>);
    decodeKey(j, "rules", s.rules, decodeRules);
    out = std::move(s);
}

} // namespace corvane::core
