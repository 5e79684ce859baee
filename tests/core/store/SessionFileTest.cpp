/*
 * Tests for SessionFile: salt creation, the file location, saving that hashes titles under a fresh
 * salt when none is held, hidingTitles with a given salt, load repairing a fixture, nothing loaded
 * from undecodable or failing files, the boot cut-off that drops window numbers, and keepingGone
 * merging remembered groups into live ones. Times are built with referenceDate so that savedAt
 * values compare exactly after a round trip. Tests that touch files use a fixture with a temporary
 * home and a captured log.
 */
#include "core/store/SessionFile.h"

#include "core/text/TitleHash.h"
#include "support/ModelSamples.h"
#include "support/StoredFileSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::core;
using namespace corvane::test;
using Date = SessionFile::Date;

namespace {

// 2001-01-01 00:00 UTC plus the given seconds.
Date referenceDate(double seconds) {
    // The double is rounded to Date's own tick, so a value like 1000.5 seconds equals what load
    // reads back.
    return Date(std::chrono::round<Date::duration>(std::chrono::duration<double>(978307200 + seconds)));
}

SavedTab savedTab(const std::string& title, std::uint32_t window) {
    // Each tab gets pid 500 and the given window number, which the boot test expects to see
    // cleared.
    return SavedTab("com.example.app", title, Rect{0, 0, 800, 600}, Size{800, 600}, 500, window);
}

struct SessionFileTest : ::testing::Test {
    TempHome home;
    LogCapture log;
    fs::path file = SessionFile::file();

    std::optional<SessionFile> loadText(const std::string& text) {
        fs::create_directories(file.parent_path());
        writeFile(file, text);
        return SessionFile::load(file);
    }
};

TEST(SessionFileSalt, ThirtyTwoLowerHexDigitsEachTimeNew) {
    const std::string a = SessionFile::newSalt();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    // Two calls must give different salts.
    EXPECT_NE(a, SessionFile::newSalt());
}

TEST_F(SessionFileTest, LocationIsInTheDataFolder) {
    EXPECT_EQ(file, home.path() / "Library" / "Application Support" / "Corvane" / "session.json");
}

TEST_F(SessionFileTest, SaveHidesTitlesWithAFreshSaltAndLeavesTheValueAlone) {
    // The session holds no salt, so save must draw one itself.
    const SessionFile session(referenceDate(1000.5), {SavedGroup({savedTab("Inbox", 1), savedTab("", 2)}, 0)},
                              std::nullopt);
    session.save(file);
    const std::string text = *readFile(file);
    // Saved text is indented and starts with groups, and the plain title never appears in it.
    EXPECT_EQ(text.rfind("{\n  \"groups\": [\n", 0), 0u) << text;
    EXPECT_EQ(text.find("Inbox"), std::string::npos);
    // Saving leaves the value alone: it still has no salt and keeps its title.
    EXPECT_FALSE(session.salt);
    EXPECT_EQ(session.groups[0].tabs[0].title, "Inbox");

    const auto loaded = SessionFile::load(file);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->salt);
    EXPECT_EQ(loaded->salt->size(), 32u);
    EXPECT_EQ(loaded->savedAt, session.savedAt);
    const SavedTab& hidden = loaded->groups[0].tabs[0];
    EXPECT_EQ(hidden.title, "");
    EXPECT_EQ(hidden.titleHash, titleHash("Inbox", *loaded->salt));
    // "Inbox" normalises to itself, so only the title hash is kept; the empty title below gets
    // neither hash.
    EXPECT_FALSE(hidden.normalizedHash);
    EXPECT_EQ(hidden.pid, 500);
    EXPECT_EQ(hidden.windowID, 1u);
    const SavedTab& untitled = loaded->groups[0].tabs[1];
    EXPECT_FALSE(untitled.titleHash);
    EXPECT_FALSE(untitled.normalizedHash);

    // Saving a loaded file again keeps every hash; saving the unsalted value again draws another salt.
    loaded->save(file);
    EXPECT_EQ(SessionFile::load(file), loaded);
    session.save(file);
    EXPECT_NE(SessionFile::load(file)->salt, loaded->salt);
}

TEST_F(SessionFileTest, HidingTitlesKeepsAGivenSalt) {
    const SessionFile session(referenceDate(5), {SavedGroup({savedTab("Doc \u2014 Edited", 1)}, 0)}, "abc");
    const SessionFile hidden = session.hidingTitles();
    EXPECT_EQ(hidden.salt, "abc");
    EXPECT_EQ(hidden.groups[0].tabs[0].titleHash, titleHash("Doc \u2014 Edited", "abc"));
    // The " — Edited" suffix is stripped before hashing the normalised form, while the full title
    // gives the title hash.
    EXPECT_EQ(hidden.groups[0].tabs[0].normalizedHash, titleHash("Doc", "abc"));
    EXPECT_EQ(hidden.savedAt, session.savedAt);
}

TEST_F(SessionFileTest, LoadRepairsGroupsOfAFixture) {
    const auto loaded = loadText(fixtureText("session.json"));
    ASSERT_TRUE(loaded);
    // This fixture carries no salt, and the hashes are read as they stand.
    EXPECT_FALSE(loaded->salt);
    EXPECT_EQ(loaded->savedAt, referenceDate(700000000.5));
    ASSERT_EQ(loaded->groups.size(), 1u) << "the group whose only tab is too wide is dropped";
    const SavedGroup& g = loaded->groups[0];
    EXPECT_EQ(g.active, 1);
    EXPECT_EQ(g.split, SavedSplit(0, 1, Size{1600, 600}));
    EXPECT_EQ(g.tabs[0].titleHash, "aa");
    EXPECT_EQ(g.tabs[0].normalizedHash, "bb");
    EXPECT_EQ(g.tabs[1].mark, (TabMark{"Work", std::nullopt, std::nullopt}));
}

TEST_F(SessionFileTest, NothingSavedForMissingOrUndecodableFiles) {
    EXPECT_EQ(SessionFile::load(file), std::nullopt);
    // Cases: empty text, an array, a string savedAt, no savedAt, no groups, a savedAt of 1e300,
    // and a tab with no size. None of them is logged, unlike the input error below.
    const char* texts[] = {
        "",
        "[]",
        R"({"groups": [], "savedAt": "yesterday"})",
        R"({"groups": []})",
        R"({"savedAt": 1})",
        R"({"groups": [], "savedAt": 1e300})",
        R"({"groups": [{"active": 0, "tabs": [{"bundleID": "a", "title": "", "original": [[0,0],[1,1]]}]}],
            "savedAt": 1})",
    };
    for (const char* text : texts) {
        EXPECT_EQ(loadText(text), std::nullopt) << text;
    }
    EXPECT_TRUE(log.lines.empty());
}

// A session file whose reading fails with an input error is nothing saved for now, but it is set aside
// rather than left to the next save.
TEST_F(SessionFileTest, InputErrorSetsTheFileAsideInsteadOfLosingIt) {
    // Reading this path fails even though it is a regular file; where it is not one, the test is
    // skipped.
    const fs::path failing = "/proc/self/mem";
    if (fs::status(failing).type() != fs::file_type::regular) {
        GTEST_SKIP() << "no file here whose reading fails";
    }
    fs::create_directories(file.parent_path());
    // The session path is a link to that file. Load gives nothing, removes the link, leaves
    // exactly one session.broken-… entry and logs one line.
    fs::create_symlink(failing, file);
    EXPECT_EQ(SessionFile::load(file), std::nullopt);
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    std::size_t setAside = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        setAside += entry.path().filename().string().starts_with("session.broken-") ? 1 : 0;
    }
    EXPECT_EQ(setAside, 1u);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(SessionFileBoot, WindowNumbersOnlyWithinTheBoot) {
    const Date boot = referenceDate(1000);
    // Only a time strictly after boot counts as the same boot; a save at the boot moment counts as
    // before it.
    EXPECT_TRUE(sameBoot(referenceDate(1001), boot));
    EXPECT_FALSE(sameBoot(boot, boot));
    EXPECT_FALSE(sameBoot(referenceDate(999), boot));

    const SessionFile after(referenceDate(1001), {SavedGroup({savedTab("a", 1), savedTab("b", 2)}, 1)}, "s");
    // A save after boot keeps its groups unchanged.
    EXPECT_EQ(groupsToRestore(after, boot), after.groups);
    // Saves at or before boot clear every tab's pid and windowID, while titles and active are
    // kept.
    for (double savedAt : {999.0, 1000.0}) {
        SessionFile before = after;
        before.savedAt = referenceDate(savedAt);
        const auto groups = groupsToRestore(before, boot);
        for (const auto& tab : groups[0].tabs) {
            EXPECT_FALSE(tab.pid);
            EXPECT_FALSE(tab.windowID);
        }
        EXPECT_EQ(groups[0].tabs[1].title, "b");
        EXPECT_EQ(groups[0].active, 1);
    }
}

TEST(SessionFileKeepingGone, MergesRememberedGroups) {
    TabGroup a = samples::group({samples::tab(1), samples::tab(3)});
    a.id = *Uuid::parse("00000000-0000-4000-8000-00000000000A");
    TabGroup c = samples::group({samples::tab(7), samples::tab(8)});
    c.id = *Uuid::parse("00000000-0000-4000-8000-00000000000C");
    const Uuid b = *Uuid::parse("00000000-0000-4000-8000-00000000000B");

    SavedGroup oldA = savedGroups({samples::group({samples::tab(1), samples::tab(2)}, 1)})[0];
    oldA.split = SavedSplit(0, 1, Size{1, 1});
    const SavedGroup oldB = savedGroups({samples::group({samples::tab(5), samples::tab(6)})})[0];
    const SavedGroup laterA = savedGroups({samples::group({samples::tab(1)})})[0];

    // Remembered pairs hold two entries each for a and b. Live a is merged with oldA, so its
    // window 2 sits between 1 and 3; c is converted as is; b's first entry, oldB, is added at the
    // end; the later entries change nothing.
    const auto kept = keepingGone({a, c}, {{a.id, oldA}, {b, oldB}, {a.id, laterA}, {b, laterA}});
    ASSERT_EQ(kept.size(), 3u);
    std::vector<std::uint32_t> windows;
    for (const auto& t : kept[0].tabs) {
        windows.push_back(*t.windowID);
    }
    EXPECT_EQ(windows, (std::vector<std::uint32_t>{1, 2, 3}));
    // The merged group's active is 1 and its split equals oldA's.
    EXPECT_EQ(kept[0].active, 1);
    EXPECT_EQ(kept[0].split, oldA.split);
    EXPECT_EQ(kept[1], savedGroups({c})[0]);
    EXPECT_EQ(kept[2], oldB);

    // With no live groups the remembered ones come back in the order given; with none remembered
    // the result equals savedGroups.
    EXPECT_EQ(keepingGone({}, {{b, oldB}, {a.id, oldA}}), (std::vector<SavedGroup>{oldB, oldA}));
    EXPECT_EQ(keepingGone({a, c}, {}), savedGroups({a, c}));
}

} // namespace
