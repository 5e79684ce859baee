/*
 * Checks the Settings value type: its defaults, the rule on dragModifier, string round trips of
 * its enumerations, the holdSeconds repair, and JSON encoding and decoding. Decoding goes key by
 * key: a key that fails falls back to its default and unknown keys are ignored, while only a
 * document that is not an object throws DecodeError. Otherwise decoding keeps values as given,
 * such as an empty hotkey list or a hold of 9, and leaves range repair to holdSeconds and its
 * callers.
 */
#include "core/store/Settings.h"

#include "support/StoredFileSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane;
using namespace corvane::core;
using json::Json;

namespace {

// Parses and decodes in one step so tests can pass JSON literals; exceptions from either step
// reach the test.
Settings decoded(const char* text) {
    return json::decodeAs<Settings>(json::parse(text));
}

// The defaults include exactly six excluded apps with Spotlight among them, no drag modifier, and
// a hold of 0.4.
TEST(Settings, Defaults) {
    const Settings s;
    EXPECT_FALSE(s.launchAtLogin);
    EXPECT_EQ(s.language, Language::system);
    EXPECT_TRUE(s.restoreOnLaunch);
    EXPECT_TRUE(s.checkForUpdates);
    EXPECT_EQ(s.tabBarAppearance, BarAppearance::system);
    EXPECT_EQ(s.closeButton, CloseButtonAction::closeWindow);
    EXPECT_FALSE(s.dragModifier.has_value());
    EXPECT_EQ(s.dragHoldSeconds, 0.4);
    EXPECT_EQ(s.excludedApps.size(), 6u);
    EXPECT_TRUE(s.excludedApps.contains("com.apple.Spotlight"));
    EXPECT_EQ(s.hotkeyModifiers, ModifierSet{Modifier::option});
    EXPECT_TRUE(s.numberKeysEnabled);
    EXPECT_TRUE(s.rules.empty());
}

// Assigning control or option, either plain or wrapped in an optional, leaves dragModifier empty.
// Assigning nullopt clears a stored shift.
TEST(Settings, DragModifierKeepsOnlyShiftOrCommand) {
    Settings s;
    s.dragModifier = Modifier::command;
    EXPECT_EQ(s.dragModifier, Modifier::command);
    for (Modifier m : {Modifier::control, Modifier::option}) {
        s.dragModifier = m;
        EXPECT_FALSE(s.dragModifier.has_value());
        s.dragModifier = std::optional<Modifier>(m);
        EXPECT_FALSE(s.dragModifier.has_value());
    }
    s.dragModifier = Modifier::shift;
    s.dragModifier = std::nullopt;
    EXPECT_FALSE(s.dragModifier.has_value());
}

// Round trips cover every listed value. Matching is case-sensitive, so "Dark" and "closewindow"
// give nullopt.
TEST(Settings, EnumerationsMatchTheirRawValuesExactly) {
    for (BarAppearance a : allBarAppearances) {
        EXPECT_EQ(barAppearanceFromString(toString(a)), a);
    }
    for (CloseButtonAction a : allCloseButtonActions) {
        EXPECT_EQ(closeButtonActionFromString(toString(a)), a);
    }
    EXPECT_EQ(barAppearanceFromString("Dark"), std::nullopt);
    EXPECT_EQ(closeButtonActionFromString("closewindow"), std::nullopt);
}

// The cases show clamping to 0.2 through 1.5 and rounding to the nearest tenth: 7 gives 1.5, -3
// gives 0.2, 0.25 gives 0.3 and 1.46 gives 1.5.
TEST(Settings, HoldSecondsRepair) {
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = {{0.25, 0.3}, {0.21, 0.2}, {1.46, 1.5}, {7, 1.5},   {-3, 0.2},  {0.2, 0.2},
                          {0.05, 0.2}, {0.26, 0.3}, {2.0, 1.5},  {0.4, 0.4}, {0.35, 0.4}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Settings::holdSeconds(c.in), c.out) << c.in;
    }
    // Non-finite input gives the default 0.4 rather than a clamped bound.
    EXPECT_EQ(Settings::holdSeconds(std::numeric_limits<double>::infinity()), 0.4);
    EXPECT_EQ(Settings::holdSeconds(std::numeric_limits<double>::quiet_NaN()), 0.4);
}

// Keys follow the fields' declared order, not sorted order. dragModifier is absent because the
// default has no value, which leaves fifteen keys; sorting happens only in the prettySorted text
// layout.
TEST(SettingsJson, DefaultsEncodeFifteenKeysInOrder) {
    const Json j = encode(Settings{});
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "launchAtLogin", "language", "restoreOnLaunch", "checkForUpdates", "tabBarAppearance",
                        "closeButton", "perTabSize", "dragHoldSeconds", "autoGroupApps", "excludedApps",
                        "hotkeyModifiers", "numberKeysEnabled", "passthroughApps", "findShortcut", "rules"}));
    EXPECT_EQ(j["excludedApps"].size(), 6u);
    EXPECT_EQ(j["hotkeyModifiers"], Json::array({"option"}));
}

// Every field is moved off its default, so any field dropped by encode or decode breaks the
// equality.
TEST(SettingsJson, RoundTripOfEveryField) {
    Settings s;
    s.launchAtLogin = true;
    s.language = Language::ko;
    s.restoreOnLaunch = false;
    s.checkForUpdates = false;
    s.tabBarAppearance = BarAppearance::dark;
    s.closeButton = CloseButtonAction::removeFromGroup;
    s.perTabSize = true;
    s.dragModifier = Modifier::shift;
    s.dragHoldSeconds = 0.7;
    s.autoGroupApps = {"com.example.a", "com.example.b"};
    s.excludedApps = {"com.example.x"};
    s.hotkeyModifiers = {Modifier::control, Modifier::command};
    s.numberKeysEnabled = false;
    s.passthroughApps = {"com.example.term"};
    s.findShortcut = true;
    // A rule whose first member is empty is kept through the round trip.
    s.rules = {GroupRule{"com.example.a", "Mail", "Work"}, GroupRule{"", "x", "y"}};
    const Json j = encode(s);
    EXPECT_EQ(j["dragModifier"], "shift");
    EXPECT_EQ(json::decodeAs<Settings>(j), s);
    // A second decode through dump and parse covers the text form as well as the in-memory value.
    EXPECT_EQ(json::decodeAs<Settings>(json::parse(j.dump())), s);
}

// Arrays, null, numbers and strings throw DecodeError; an empty object does not.
TEST(SettingsJson, EmptyObjectGivesTheDefaultsAndOnlyANonObjectThrows) {
    EXPECT_EQ(decoded("{}"), Settings{});
    for (const char* bad : {"[]", "null", "3", "\"settings\""}) {
        EXPECT_THROW(decoded(bad), json::DecodeError) << bad;
    }
}

// A wrong type, an unknown or miscased enum string, or an option or control drag modifier each
// fall back to that key's default without failing the decode. excludedApps is a set, so a
// duplicate collapses to one entry. One non-string member resets the whole list, and perTabSize 1
// is not taken as a bool. The last case shows bad and unknown keys not spoiling a good key beside
// them.
TEST(SettingsJson, EachBadKeyFallsBackToItsDefault) {
    Settings changed;
    changed.perTabSize = true;
    struct Case {
        const char* text;
        Settings expected;
    };
    Settings command;
    command.dragModifier = Modifier::command;
    Settings noHotkeys;
    noHotkeys.hotkeyModifiers = {};
    Settings nine;
    nine.dragHoldSeconds = 9;
    Settings once;
    once.excludedApps = {"com.example.a"};
    const Case cases[] = {
        {R"({"dragModifier": "option"})", Settings{}},
        {R"({"dragModifier": "control"})", Settings{}},
        {R"({"dragModifier": "command"})", command},
        {R"({"dragModifier": null})", Settings{}},
        {R"({"dragModifier": "Command"})", Settings{}},
        {R"({"hotkeyModifiers": ["option", "hyper"]})", Settings{}},
        {R"({"hotkeyModifiers": []})", noHotkeys},
        {R"({"dragHoldSeconds": "0.5"})", Settings{}},
        {R"({"dragHoldSeconds": 9})", nine},
        {R"({"language": "xx"})", Settings{}},
        {R"({"tabBarAppearance": "Dark"})", Settings{}},
        {R"({"excludedApps": ["com.example.a", "com.example.a"]})", once},
        {R"({"autoGroupApps": "com.example.a"})", Settings{}},
        {R"({"excludedApps": ["ok", 3]})", Settings{}},
        {R"({"perTabSize": 1})", Settings{}},
        {R"({"perTabSize": true, "restoreOnLaunch": "no", "unknown": 5})", changed},
        {R"({"rules": "not a list"})", Settings{}},
        {R"({"rules": null})", Settings{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decoded(c.text), c.expected) << c.text;
    }
}

// Only two rules in the fixture decode. Each failing rule is dropped on its own and the rest keep
// their order, unlike an app list, which resets as a whole.
TEST(SettingsJson, RulesThatDoNotDecodeAreDroppedOneByOne) {
    const Settings s =
        json::decodeAs<Settings>(json::parse(corvane::test::fixtureText("settings-rules.json")));
    EXPECT_EQ(s.rules, (std::vector<GroupRule>{GroupRule{"com.example.mail", "Inbox", "Mail"},
                                               GroupRule{"com.example.web", "Docs", "Work"}}));
    // The other keys of the same file still count.
    EXPECT_TRUE(s.findShortcut);
}

} // namespace
