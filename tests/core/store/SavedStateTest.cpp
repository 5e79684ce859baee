/*
 * Tests for SavedState: where its file lives, compact saving without titles, a failed save leaving
 * the previous file, load returning nothing for missing or undecodable text, load sanitising every
 * group, an unreadable path being moved aside, and the helpers mayRestore, removePlantedLink and
 * DebugState JSON. The fixture gives each test a temporary home and a captured log, so
 * SavedState::file() resolves inside that home and log lines can be counted. Sanitize tests on
 * TabGroup values run without the fixture, because they touch no files.
 */
#include "core/store/SavedState.h"

#include "core/common/CorvaneError.h"
#include "support/ModelSamples.h"
#include "support/StoredFileSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::core;
using namespace corvane::test;

namespace {

struct SavedStateTest : ::testing::Test {
    TempHome home;
    LogCapture log;
    fs::path file = SavedState::file();

    // The data folder does not exist at first (see the location test), so it is created before the
    // raw text is written and loaded back.
    std::optional<SavedState> loadText(const std::string& text) {
        fs::create_directories(file.parent_path());
        writeFile(file, text);
        return SavedState::load(file);
    }
};

// Every optional field is set, and the split's left and right name windows 1 and 3, both in the
// group, so a sound group keeps all of them.
TabGroup richGroup() {
    TabGroup g = samples::group({samples::tab(1), samples::tab(2), samples::tab(3)}, 1, {-50, 25});
    g.tabs[0].minSize = Size{300, 200};
    g.tabs[1].rest = Rest::minimized;
    g.tabs[2].mark = TabMark{"Mail", TabColor::red, true};
    g.room = Size{1440, 875};
    g.split = Split(std::uint32_t{1}, 3, Size{1200, 800}, 0.4, true);
    return g;
}

TEST_F(SavedStateTest, LocationsAreInTheDataFolder) {
    EXPECT_EQ(SavedState::directory(), home.path() / "Library" / "Application Support" / "Corvane");
    EXPECT_EQ(file, SavedState::directory() / "state.json");
    // Only computing the path must leave the folder uncreated.
    EXPECT_FALSE(fs::exists(SavedState::directory()));
}

TEST_F(SavedStateTest, EmptyStateIsWrittenCompact) {
    SavedState(42, {}).save(file);
    // Saving writes no whitespace, with zarnPID before groups.
    EXPECT_EQ(readFile(file), R"({"zarnPID":42,"groups":[]})");
    EXPECT_EQ(SavedState::load(file), SavedState(42, {}));
}

TEST_F(SavedStateTest, RoundTripWithoutTitles) {
    const SavedState state(7, {richGroup(), samples::abc(2)});
    state.save(file);
    // Titles are not written, so loading yields empty titles, and the expected value clears them
    // to match.
    EXPECT_EQ(readFile(file)->find("Window 1"), std::string::npos);
    SavedState expected = state;
    for (auto& g : expected.groups) {
        for (auto& t : g.tabs) {
            t.title.clear();
        }
    }
    EXPECT_EQ(SavedState::load(file), expected);
    EXPECT_EQ(state.groups[0].tabs[0].title, "Window 1") << "saving does not change the value";
}

TEST_F(SavedStateTest, NumberThatIsNotFiniteFailsTheSaveAndKeepsTheOldFile) {
    SavedState(1, {}).save(file);
    TabGroup g = samples::abc();
    // A NaN in a tab's frame must make the save throw, and the earlier file text must still be
    // there afterwards.
    g.tabs[0].original.origin.x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(SavedState(2, {g}).save(file), CorvaneError);
    EXPECT_EQ(readFile(file), R"({"zarnPID":1,"groups":[]})");
}

TEST_F(SavedStateTest, NothingSavedForMissingOrUndecodableFiles) {
    EXPECT_EQ(SavedState::load(file), std::nullopt);
    // Empty text, an array, a missing zarnPID or groups, a string zarnPID and a malformed group
    // each load as nothing; the file is left as written and nothing is logged, unlike the
    // unreadable case below.
    for (const char* text : {"", "[]", R"({"groups":[]})", R"({"zarnPID":1})",
                             R"({"zarnPID":"1","groups":[]})", R"({"zarnPID":1,"groups":[{"id":"x"}]})"}) {
        EXPECT_EQ(loadText(text), std::nullopt) << text;
        EXPECT_EQ(readFile(file), text) << "an undecodable state file is left alone";
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SavedStateTest, LoadSanitisesEveryGroup) {
    const auto state = loadText(fixtureText("state-mixed.json"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->zarnPID, 4242);
    // Group 2 lost its only tab; group 3's anchor is beyond the limit.
    ASSERT_EQ(state->groups.size(), 1u);
    const TabGroup& g = state->groups[0];
    ASSERT_EQ(samples::windows(g), (std::vector<std::uint32_t>{1, 3}));
    // The fixture's active tab keeps its index after an earlier tab is dropped.
    EXPECT_EQ(g.active, 1) << "the active window is found again";
    EXPECT_FALSE(g.tabs[0].minSize) << "a minimum size beyond the limit is removed";
    EXPECT_EQ(g.tabs[1].minSize, (Size{300, 200}));
    EXPECT_EQ(g.tabs[1].rest, Rest::hidden);
    EXPECT_EQ(g.tabs[1].mark, (TabMark{"Mail", std::nullopt, true}));
    EXPECT_FALSE(g.room);
    EXPECT_FALSE(g.split) << "a split whose ratio is beyond the limit is removed";
}

TEST(SavedStateSanitize, AnchorAtAndBeyondTheLimit) {
    struct Case {
        double x;
        bool kept;
    };
    // 100000 in either direction is inside the limit; 100000.5, infinity and NaN fail, and an
    // anchor failure removes the whole group, not just one field.
    for (const Case& c : {Case{100000, true}, Case{-100000, true}, Case{100000.5, false},
                          Case{std::numeric_limits<double>::infinity(), false},
                          Case{std::numeric_limits<double>::quiet_NaN(), false}}) {
        TabGroup g = samples::abc();
        g.anchor.x = c.x;
        EXPECT_EQ(sanitized(g).has_value(), c.kept) << c.x;
    }
}

TEST(SavedStateSanitize, ActiveFollowsItsWindowWhenATabIsDropped) {
    struct Case {
        int active;
        int expected;
    };
    // Tab index 1 (window 2) is dropped. Active 0 stays; 1 pointed at the dropped tab and becomes
    // 0; 2 follows window 3 to 1; out-of-range 7 and -1 become 0.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{7, 0}, Case{-1, 0}}) {
        TabGroup g = samples::abc(c.active);
        g.tabs[1].original.size.width = 200000;
        const auto s = sanitized(g);
        ASSERT_TRUE(s);
        EXPECT_EQ(samples::windows(*s), (std::vector<std::uint32_t>{1, 3}));
        EXPECT_EQ(s->active, c.expected) << c.active;
    }
    // With every tab's height beyond the limit, no tab is left and the group is dropped.
    TabGroup allBad = samples::abc();
    for (auto& t : allBad.tabs) {
        t.size.height = -200000;
    }
    EXPECT_FALSE(sanitized(allBad));
}

TEST(SavedStateSanitize, RemovesFailingOptionalValuesAndInertSplits) {
    TabGroup g = richGroup();
    EXPECT_EQ(sanitized(g), g) << "a sound group passes unchanged";

    // A NaN room and a minimum width of 1e6 remove only those optional values; the group and its
    // split stay.
    g.room = Size{std::numeric_limits<double>::quiet_NaN(), 1};
    g.tabs[0].minSize = Size{1e6, 300};
    auto s = sanitized(g);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->room);
    EXPECT_FALSE(s->tabs[0].minSize);
    EXPECT_TRUE(s->split);

    // Each split is removed: an infinite ratio, a width of 200001, a right window 9 that no tab
    // holds, a left equal to the right, and a left window 8 that no tab holds.
    for (const Split& split :
         {Split(std::nullopt, 3, Size{1, 1}, std::numeric_limits<double>::infinity()),
          Split(std::nullopt, 3, Size{200001, 1}), Split(std::nullopt, 9, Size{1, 1}),
          Split(std::uint32_t{3}, 3, Size{1, 1}), Split(std::uint32_t{8}, 3, Size{1, 1})}) {
        g.split = split;
        s = sanitized(g);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->split);
    }
}

TEST_F(SavedStateTest, UnreadableFileIsMovedAsideNotOverwritten) {
    // The state path is a directory, so reading it fails. Load moves it to a sibling named
    // state.broken-…, keeps its contents, and logs one line naming the new path; the freed path
    // can then be saved to.
    fs::create_directories(file);
    writeFile(file / "inside", "keep");
    EXPECT_EQ(SavedState::load(file), std::nullopt);
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(log.lines.size(), 1u);
    bool found = false;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().rfind("state.broken-", 0) == 0) {
            found = readFile(entry.path() / "inside") == "keep";
            EXPECT_NE(log.lines[0].find(entry.path().string()), std::string::npos);
        }
    }
    EXPECT_TRUE(found);
    SavedState(3, {}).save(file);
    EXPECT_EQ(SavedState::load(file), SavedState(3, {}));
}

TEST(SavedStateRestore, MayRestoreNeedsTheSameBundleExactly) {
    const Tab t = samples::tab(1);
    // The bundle comparison is exact: a change of letter case alone refuses.
    EXPECT_TRUE(mayRestore(t, "com.example.app1"));
    EXPECT_FALSE(mayRestore(t, "com.example.App1"));
    EXPECT_FALSE(mayRestore(t, "com.example.app2"));
}

TEST_F(SavedStateTest, RemovePlantedLinkRemovesOnlyALink) {
    const fs::path target = home.path() / "target";
    const fs::path link = home.path() / "corvane.lock";
    writeFile(target, "target");
    // On a regular file or a missing path, removePlantedLink leaves everything as it is.
    removePlantedLink(target);
    removePlantedLink(home.path() / "missing");
    EXPECT_EQ(readFile(target), "target");

    fs::create_symlink(target, link);
    removePlantedLink(link);
    // symlink_status is used because exists would follow the link to the target, which must stay.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(readFile(target), "target");
}

TEST(DebugStateJson, MembersInOrderAndRoundTrip) {
    const DebugState debug(SavedState(9, {samples::abc()}), {4, 5}, "com.example.app1");
    const json::Json j = encode(debug);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"state", "bars", "activate"}));
    EXPECT_EQ(json::decodeAs<DebugState>(json::parse(j.dump())), debug);
    // A state without activate fails to decode, so that member is required.
    EXPECT_THROW(json::decodeAs<DebugState>(json::parse(R"({"state":{"zarnPID":1,"groups":[]},"bars":[]})")),
                 json::DecodeError);
}

} // namespace
