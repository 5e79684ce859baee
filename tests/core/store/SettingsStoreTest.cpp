/*
 * Exercises SettingsStore, which loads a settings document from a fixed path under the temporary
 * home and repairs out-of-range values in memory. It moves undecodable or unreadable files aside
 * under a timestamped broken name, and it persists changes made through update. Each test builds a
 * fresh StoreTest fixture: TempHome redirects the data folder, and LogCapture collects log lines
 * that tests count and match by prefix. update is checked to write pretty sorted JSON only when
 * something changed, to call onChange even after a failed write, and to let onChange call update
 * again.
 */
#include "core/store/SettingsStore.h"

#include "core/store/StoredFile.h"
#include "support/StoredFileSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::core;
using namespace corvane::test;

namespace {

// Log prefix the store writes when it moves a broken settings file aside. Tests append the broken
// path and " (" and check only the start of the line, leaving the reason after it unchecked.
constexpr const char* brokenLine = "Corvane: 설정 파일이 깨져 기본값으로 시작함, 옛 파일 ";

// Field order matters: home is constructed first, so defaultURL and brokenFilePath resolve under
// the temporary home. broken is the name fixedNow gives, which is the first name tried for a file
// moved aside.
struct StoreTest : ::testing::Test {
    TempHome home;
    LogCapture log;
    fs::path file = SettingsStore::defaultURL();
    fs::path broken = brokenFilePath(file, fixedNow);

    // Creates the data folder first, because a fresh temporary home does not have it.
    void write(const std::string& text) {
        fs::create_directories(file.parent_path());
        writeFile(file, text);
    }
};

TEST_F(StoreTest, DefaultURLIsInTheDataFolder) {
    EXPECT_EQ(file, home.path() / "Library" / "Application Support" / "Corvane" / "settings.json");
}

// A missing file is not treated as broken: settings are the defaults, no file is created and
// nothing is logged.
TEST_F(StoreTest, WithoutAFileStartsWithDefaultsAndWritesNothing) {
    SettingsStore store(file, fixedNow);
    EXPECT_EQ(store.settings(), Settings{});
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(log.lines.empty());
}

// Each case pairs stored text with the hold time loading must give: 0.05 rises to 0.2, 0.26 goes
// to 0.3, and 2.0 falls to 1.5, as Settings::holdSeconds does. The empty hotkeyModifiers list is
// repaired to option, although plain decoding keeps it empty.
TEST_F(StoreTest, LoadRepairsHoldTimeAndEmptyShortcutModifiers) {
    struct Case {
        const char* text;
        double hold;
    };
    // All cases reuse the same path, and each write replaces the previous case's text.
    for (const Case& c :
         {Case{R"({"dragHoldSeconds": 0.05, "hotkeyModifiers": []})", 0.2},
          Case{R"({"dragHoldSeconds": 0.26})", 0.3}, Case{R"({"dragHoldSeconds": 2.0})", 1.5}}) {
        write(c.text);
        SettingsStore store(file, fixedNow);
        EXPECT_DOUBLE_EQ(store.settings().dragHoldSeconds, c.hold) << c.text;
        EXPECT_EQ(store.settings().hotkeyModifiers, ModifierSet{Modifier::option});
        // Repairs are not written back by loading.
        EXPECT_EQ(readFile(file), c.text);
    }
}

// "{}" decodes to the defaults, so it is not broken and is left exactly as it is.
TEST_F(StoreTest, EmptyObjectStaysWhereItIs) {
    write("{}");
    SettingsStore store(file, fixedNow);
    EXPECT_EQ(store.settings(), Settings{});
    EXPECT_EQ(readFile(file), "{}");
    EXPECT_TRUE(log.lines.empty());
}

// The rules value nests 100000 arrays. Only that key may fail, so findShortcut after it still
// counts, and the file is neither moved nor logged.
TEST_F(StoreTest, AValueNestedFarTooDeeplyCostsOnlyItsOwnKey) {
    // Reading a member after such a value once exhausted the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    write(R"({"rules": )" + deep + R"(, "findShortcut": true})");
    SettingsStore store(file, fixedNow);
    EXPECT_TRUE(store.settings().findShortcut);
    EXPECT_TRUE(store.settings().rules.empty());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(log.lines.empty());
}

// "[]" is JSON but not an object, and "" is not JSON; both count as broken. Each gives defaults,
// is renamed to the broken name with its bytes intact, and logs one line. The log and the broken
// file are cleared every round so the second case again finds the name free.
TEST_F(StoreTest, BrokenFileIsMovedAsideAndLogged) {
    for (const char* text : {"[]", ""}) {
        write(text);
        log.lines.clear();
        SettingsStore store(file, fixedNow);
        EXPECT_EQ(store.settings(), Settings{});
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(readFile(broken), text);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].rfind(brokenLine + broken.string() + " (", 0), 0u) << log.lines[0];
        fs::remove(broken);
    }
}

// With the broken name taken, a readable but undecodable file stays at its path and is logged with
// the taken name. The first update then writes real settings over it, while the older broken file
// is kept.
TEST_F(StoreTest, BrokenFileWhoseBrokenNameExistsIsReplacedByTheNextUpdate) {
    write("[]");
    writeFile(broken, "older");
    SettingsStore store(file, fixedNow);
    EXPECT_EQ(store.settings(), Settings{});
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(broken.string()), std::string::npos);
    EXPECT_EQ(readFile(file), "[]");

    store.update([](Settings& s) { s.perTabSize = true; });
    EXPECT_TRUE(json::decodeAs<Settings>(json::parse(*readFile(file))).perTabSize);
    EXPECT_EQ(readFile(broken), "older");
}

TEST_F(StoreTest, UnreadableFileIsNeverOverwritten) {
    // A folder in place of the file stands for a file that exists but cannot be read; the broken name
    // is taken as well, so neither may be lost.
    fs::create_directories(file);
    writeFile(file / "inside", "user data");
    writeFile(broken, "older");
    SettingsStore store(file, fixedNow);
    EXPECT_EQ(store.settings(), Settings{});
    ASSERT_EQ(log.lines.size(), 1u);
    // The broken name is taken, so the unreadable folder moves whole to the next free name, which
    // carries a "-2" suffix.
    const fs::path aside = file.parent_path() / "settings.broken-1700000000-2.json";
    EXPECT_NE(log.lines[0].find(aside.string()), std::string::npos) << log.lines[0];
    EXPECT_EQ(readFile(aside / "inside"), "user data");
    EXPECT_EQ(readFile(broken), "older");

    // Moving the item aside freed the path, so update can write a file there.
    store.update([](Settings& s) { s.findShortcut = true; });
    EXPECT_TRUE(json::decodeAs<Settings>(json::parse(*readFile(file))).findShortcut);
}

// onChange gets exactly one call, carrying the new settings. The text equals storedJsonText of
// encode in prettySorted layout, so it opens with autoGroupApps and checkForUpdates in key order.
// A second store loading the file must read back equal settings.
TEST_F(StoreTest, UpdateWritesPrettySortedJsonAndTellsTheOwner) {
    SettingsStore store(file, fixedNow);
    std::vector<Settings> told;
    store.onChange = [&](const Settings& s) { told.push_back(s); };
    store.update([](Settings& s) {
        s.language = Language::ko;
        s.dragModifier = Modifier::command;
    });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], store.settings());
    EXPECT_EQ(store.settings().language, Language::ko);

    const std::string text = *readFile(file);
    EXPECT_EQ(text, storedJsonText(encode(store.settings()), JsonLayout::prettySorted));
    EXPECT_EQ(text.rfind("{\n  \"autoGroupApps\": [],\n  \"checkForUpdates\": true,\n", 0), 0u) << text;
    EXPECT_EQ(SettingsStore(file, fixedNow).settings(), store.settings());
}

// Setting perTabSize false or dragModifier to option leaves the settings equal to the defaults,
// because option is not kept as a drag modifier. So nothing is written and onChange is not called.
TEST_F(StoreTest, UpdateThatChangesNothingNeitherWritesNorTells) {
    SettingsStore store(file, fixedNow);
    int told = 0;
    store.onChange = [&](const Settings&) { ++told; };
    store.update([](Settings&) {});
    store.update([](Settings& s) { s.perTabSize = false; });
    store.update([](Settings& s) { s.dragModifier = Modifier::option; });
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(fs::exists(file));
}

// A regular file sits at the data folder's path, so the folder cannot be created and every write
// fails. Each failed update still logs one line, changes the in-memory settings and calls
// onChange; the second call still sees perTabSize from the first.
TEST_F(StoreTest, FailedWriteIsLoggedAndTheOwnerStillTold) {
    // A file where the data folder should be: the folder cannot be created.
    fs::create_directories(home.path() / "Library" / "Application Support");
    writeFile(file.parent_path(), "not a folder");
    SettingsStore store(file, fixedNow);
    int told = 0;
    store.onChange = [&](const Settings& s) {
        ++told;
        EXPECT_TRUE(s.perTabSize);
    };
    store.update([](Settings& s) { s.perTabSize = true; });
    store.update([](Settings& s) { s.findShortcut = true; });
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(store.settings().findShortcut);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].rfind("Corvane: 설정을 저장하지 못함 " + file.string() + " (", 0), 0u)
        << log.lines[0];
}

// onChange calls update while the first change is being reported. The first notice has
// findShortcut false and triggers the nested update; the second has it true and stops, giving
// {false, true}, with both changes kept.
TEST_F(StoreTest, OnChangeMayUpdateAgain) {
    SettingsStore store(file, fixedNow);
    std::vector<bool> seen;
    store.onChange = [&](const Settings& s) {
        seen.push_back(s.findShortcut);
        if (!s.findShortcut) {
            store.update([](Settings& t) { t.findShortcut = true; });
        }
    };
    store.update([](Settings& s) { s.perTabSize = true; });
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(store.settings().perTabSize);
    EXPECT_TRUE(store.settings().findShortcut);
}

} // namespace
