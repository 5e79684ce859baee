#pragma once

#include "core/common/Json.h"
#include "core/store/GroupRule.h"
#include "core/store/Modifier.h"
#include "core/text/Language.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::core {

// Light or dark look of the tab strips.
enum class BarAppearance { system, light, dark };
inline constexpr std::array<BarAppearance, 3> allBarAppearances{BarAppearance::system, BarAppearance::light,
                                                                BarAppearance::dark};
std::string toString(BarAppearance appearance);
// Exact, case-sensitive match of the stored name.
std::optional<BarAppearance> barAppearanceFromString(std::string_view text);
json::Json encode(BarAppearance appearance);
void decode(const json::Json& j, BarAppearance& out);

// What a tab's close button (and a middle click) does.
enum class CloseButtonAction { closeWindow, removeFromGroup };
inline constexpr std::array<CloseButtonAction, 2> allCloseButtonActions{CloseButtonAction::closeWindow,
                                                                        CloseButtonAction::removeFromGroup};
std::string toString(CloseButtonAction action);
std::optional<CloseButtonAction> closeButtonActionFromString(std::string_view text);
json::Json encode(CloseButtonAction action);
void decode(const json::Json& j, CloseButtonAction& out);

// The modifier required for grouping by dragging. Holds only nothing, shift or command: any other modifier
// given to it becomes nothing, however it is assigned.
class DragModifier {
public:
    DragModifier() = default;
    DragModifier(std::nullopt_t) {}
    DragModifier(Modifier modifier) : value_(allowed(modifier)) {}
    DragModifier(std::optional<Modifier> modifier) : value_(modifier ? allowed(*modifier) : std::nullopt) {}

    const std::optional<Modifier>& value() const { return value_; }
    operator const std::optional<Modifier>&() const { return value_; }
    bool has_value() const { return value_.has_value(); }

    friend bool operator==(const DragModifier&, const DragModifier&) = default;
    friend bool operator==(const DragModifier& a, const std::optional<Modifier>& b) { return a.value_ == b; }
    friend bool operator==(const DragModifier& a, Modifier b) { return a.value_ == b; }

private:
    static std::optional<Modifier> allowed(Modifier modifier);
    std::optional<Modifier> value_;
};

// A value decoded in place whose failure is swallowed: `value` is then absent.
template <class T> struct Lossy { std::optional<T> value; };

template <class T> void decode(const json::Json& j, Lossy<T>& out) {
    try {
        out.value = json::decodeAs<T>(j);
    } catch (const std::exception&) {
        out.value.reset();
    }
}

// Every user setting of the application, with its defaults.
struct Settings {
    bool launchAtLogin = false;
    Language language = Language::system;
    bool restoreOnLaunch = true;
    bool checkForUpdates = true;
    BarAppearance tabBarAppearance = BarAppearance::system;
    CloseButtonAction closeButton = CloseButtonAction::closeWindow;
    bool perTabSize = false;
    DragModifier dragModifier;
    double dragHoldSeconds = defaultHoldSeconds; // seconds
    std::set<std::string> autoGroupApps;
    std::set<std::string> excludedApps = defaultExcludedApps();
    ModifierSet hotkeyModifiers{Modifier::option};
    bool numberKeysEnabled = true;
    std::set<std::string> passthroughApps;
    bool findShortcut = false;
    std::vector<GroupRule> rules;

    static constexpr double defaultHoldSeconds = 0.4;
    static constexpr double minHoldSeconds = 0.2;
    static constexpr double maxHoldSeconds = 1.5;

    // The modifiers that may be required for dragging, in the order the settings window lists them.
    static constexpr std::array<Modifier, 2> dragModifiers{Modifier::shift, Modifier::command};
    // The built-in excluded applications: excludedBundleIDs and six system applications.
    static const std::set<std::string>& defaultExcludedApps();
    // Keeps a hold time between 0.2 and 1.5 seconds in steps of 0.1; not finite gives the default.
    static double holdSeconds(double seconds);

    // Export and import (SettingsTransfer.cpp). The keys that belong to one machine and never travel.
    static const std::set<std::string>& deviceOnlyKeys();
    // The export document: every key but the device-only ones, "dragModifier" as null when absent,
    // pretty printed with sorted keys.
    std::string exportData() const;
    // The settings to adopt from an import document laid over `current`; throws SettingsTransferError
    // when the document is not a settings document. Blank and implausible application identifiers are left
    // out of the lists; `dropped`, when given, receives how many.
    static Settings imported(std::string_view data, const Settings& current, std::size_t* dropped = nullptr);
    // The most entries an import takes in the rule list and in each list of applications.
    static constexpr std::size_t maxImportEntries = 500;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Every key in declaration order; "dragModifier" only when present.
json::Json encode(const Settings& settings);
// Key by key: a missing, null or malformed key keeps its default, title rules that do not decode are
// dropped one by one; only a top level that is not an object throws json::DecodeError.
void decode(const json::Json& j, Settings& out);

} // namespace corvane::core
