/*
 * Tests settings export and import. exportData writes a pretty sorted document without the device
 * keys launchAtLogin and checkForUpdates. Settings::imported lays a document's keys over the
 * current settings and repairs values as loading does. It refuses with notSettings non-objects,
 * empty objects, objects holding only device keys, over-long lists and documents of 1048576 bytes
 * or more. Implausible application identifiers are dropped and counted through an optional out
 * parameter.
 */
#include "core/store/SettingsTransfer.h"

#include "support/StoredFileSupport.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;
using json::Json;

namespace {

// True only for a SettingsTransferError whose case is notSettings. Acceptance or another error
// case gives false, and any other exception propagates to the test.
bool refused(std::string_view data, const Settings& current = {}) {
    try {
        Settings::imported(data, current);
    } catch (const SettingsTransferError& e) {
        return e.value == SettingsTransferError::Case::notSettings;
    }
    return false;
}

// Both device keys and several others differ from their defaults, so tests can tell which values
// import keeps from current and which come from the document.
Settings customised() {
    Settings s;
    s.launchAtLogin = true;
    s.checkForUpdates = false;
    s.language = Language::ja;
    s.tabBarAppearance = BarAppearance::light;
    s.dragModifier = Modifier::shift;
    s.dragHoldSeconds = 0.8;
    s.hotkeyModifiers = {Modifier::command, Modifier::shift};
    s.rules = {GroupRule{"com.example.a", "x", "g"}};
    return s;
}

// Builds {"rules": [...]} with count rules that differ only in their middle member.
std::string rulesDocument(int count) {
    Json rules = Json::array();
    for (int i = 0; i < count; ++i) {
        rules.push_back(encode(GroupRule{"com.example.a", "t" + std::to_string(i), "g"}));
    }
    Json doc = Json::object();
    doc["rules"] = rules;
    return doc.dump();
}

// Fifteen encoded default keys, minus the two device keys, plus dragModifier written as null,
// gives 14. The text starts with autoGroupApps and then closeButton, showing sorted keys with
// checkForUpdates gone.
TEST(SettingsTransfer, ExportLeavesOutDeviceKeysAndWritesDragModifierAsNull) {
    const Json doc = json::parse(Settings{}.exportData());
    EXPECT_EQ(doc.size(), 14u);
    EXPECT_FALSE(doc.contains("launchAtLogin"));
    EXPECT_FALSE(doc.contains("checkForUpdates"));
    ASSERT_TRUE(doc.contains("dragModifier"));
    EXPECT_TRUE(doc["dragModifier"].is_null());
    // Pretty printed with sorted keys.
    EXPECT_EQ(Settings{}.exportData().rfind("{\n  \"autoGroupApps\": [],\n  \"closeButton\"", 0), 0u);
}

// The result equals the exported settings except for the two device keys, which come from other.
TEST(SettingsTransfer, ImportOnAnotherMachineKeepsItsDeviceSettings) {
    const Settings exported = customised();
    Settings other;
    other.launchAtLogin = false;
    other.checkForUpdates = true;
    const Settings result = Settings::imported(exported.exportData(), other);
    Settings expected = exported;
    expected.launchAtLogin = false;
    expected.checkForUpdates = true;
    EXPECT_EQ(result, expected);
}

// A present key replaces the current value, and absent keys keep it. An empty hotkeyModifiers
// keeps current, while ["hyper"] resets to option, and a hold of 0.05 is repaired to 0.2. The
// document's launchAtLogin false is ignored because the device key stays current's true.
TEST(SettingsTransfer, ImportLaysKeysOverTheCurrentSettings) {
    const Settings current = customised();
    auto with = [&](auto change) {
        Settings s = current;
        change(s);
        return s;
    };
    struct Case {
        const char* text;
        Settings expected;
    };
    const Case cases[] = {
        {R"({"perTabSize": true})", with([](Settings& s) { s.perTabSize = true; })},
        // A value that does not decode takes its default, not the current value.
        {R"({"tabBarAppearance": 3})", with([](Settings& s) { s.tabBarAppearance = BarAppearance::system; })},
        {R"({"hotkeyModifiers": []})", current},
        {R"({"hotkeyModifiers": ["hyper"]})",
         with([](Settings& s) { s.hotkeyModifiers = {Modifier::option}; })},
        {R"({"dragHoldSeconds": 0.05})", with([](Settings& s) { s.dragHoldSeconds = 0.2; })},
        {R"({"dragModifier": null})", with([](Settings& s) { s.dragModifier = std::nullopt; })},
        {R"({"dragModifier": "option"})", with([](Settings& s) { s.dragModifier = std::nullopt; })},
        {R"({"rules": "not a list"})", with([](Settings& s) { s.rules.clear(); })},
        {R"({"language": "ko", "launchAtLogin": false, "unknown": 1})",
         with([](Settings& s) { s.language = Language::ko; })},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Settings::imported(c.text, current), c.expected) << c.text;
    }
}

// Covers non-objects, non-JSON, empty input, and an object holding only a device key.
TEST(SettingsTransfer, RefusesWhatIsNotASettingsDocument) {
    for (const char* text : {R"({"launchAtLogin": true})", "{}", "[]", "not json", "", "null", "\"x\""}) {
        EXPECT_TRUE(refused(text)) << text;
    }
    // 501 rules are refused and 500 are taken whole.
    EXPECT_TRUE(refused(rulesDocument(501)));
    EXPECT_EQ(Settings::imported(rulesDocument(500), {}).rules.size(), 500u);

    // Padded to exactly 1048576 bytes, the document is refused.
    std::string large = R"({"perTabSize": true, "pad": ")";
    large.append(1048576 - large.size() - 2, 'x');
    large += "\"}";
    ASSERT_EQ(large.size(), 1048576u);
    EXPECT_TRUE(refused(large));
    // Erasing the last padding 'x' before the closing quote gives 1048575 bytes, which is
    // accepted.
    large.erase(large.size() - 3, 1);
    EXPECT_TRUE(Settings::imported(large, {}).perTabSize);
}

// Every list is bounded as the rules are: a longer one makes the file no settings document.
TEST(SettingsTransfer, RefusesAListOfApplicationsLongerThanTheRules) {
    // For each app list, maxImportEntries plus one distinct identifiers are refused, and exactly
    // maxImportEntries are all kept.
    for (const char* key : {"autoGroupApps", "excludedApps", "passthroughApps"}) {
        auto document = [key](std::size_t count) {
            Json ids = Json::array();
            for (std::size_t i = 0; i < count; ++i) {
                ids.push_back("com.example.app" + std::to_string(i));
            }
            Json doc = Json::object();
            doc[key] = ids;
            return doc.dump();
        };
        EXPECT_TRUE(refused(document(Settings::maxImportEntries + 1))) << key;
        const Settings taken = Settings::imported(document(Settings::maxImportEntries), {});
        // Picks the imported set that matches key.
        const auto& list = std::string(key) == "autoGroupApps"  ? taken.autoGroupApps
                           : std::string(key) == "excludedApps" ? taken.excludedApps
                                                                : taken.passthroughApps;
        EXPECT_EQ(list.size(), Settings::maxImportEntries) << key;
    }
}

// Eight identifiers are dropped. From autoGroupApps go the empty id, the spaces-only id and the
// 256-character id, while 255 characters is still kept. From excludedApps go the ids with a space,
// a tab or a newline, and from passthroughApps the ones with NUL or DEL.
TEST(SettingsTransfer, LeavesOutBlankAndImplausibleIdentifiersAndCountsThem) {
    const std::string longest(255, 'a');
    const Json doc = {
        {"autoGroupApps", {"com.example.mail", "", "   ", longest + "a", longest}},
        {"excludedApps", {"com.example.notes", "com.example.with space", "tab\there", "line\nbreak"}},
        {"passthroughApps", {"com.example.term", std::string("nul\0inside", 10), "\x7f"}},
    };
    std::size_t dropped = 0;
    const Settings s = Settings::imported(doc.dump(), {}, &dropped);
    EXPECT_EQ(s.autoGroupApps, (std::set<std::string>{"com.example.mail", longest}));
    EXPECT_EQ(s.excludedApps, (std::set<std::string>{"com.example.notes"}));
    EXPECT_EQ(s.passthroughApps, (std::set<std::string>{"com.example.term"}));
    EXPECT_EQ(dropped, 8u);

    // Importing the defaults' export sets the count back to 0 after the earlier 8, so each call
    // sets the count rather than adding to it.
    Settings::imported(Settings{}.exportData(), {}, &dropped);
    EXPECT_EQ(dropped, 0u);
}

// Rules nests 200000 arrays. It falls back to an empty list rather than keeping customised's rule,
// perTabSize before it still applies, and the document is not refused.
TEST(SettingsTransfer, DeeplyNestedValuesDoNotExhaustTheStack) {
    const std::size_t depth = 200000;
    const std::string doc =
        R"({"perTabSize": true, "rules": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
    const Settings s = Settings::imported(doc, customised());
    EXPECT_TRUE(s.perTabSize);
    EXPECT_TRUE(s.rules.empty());
}

} // namespace
