/*
 * Tests saved presets. PresetStore saves a list of named groups to a JSON file under the home's
 * application support folder and loads it back, setting aside files it cannot read or decode. Free
 * functions plan how to reopen a preset against live windows, decide when waiting is over, and
 * judge which document paths may be reopened. Each store test runs in a temporary home and
 * captures log lines. load takes a fixed time that fixes the name a broken file is moved to. The
 * path tests build real files, links and hard links to check how paths are resolved.
 */
#include "core/store/PresetStore.h"

#include "core/common/CorvaneError.h"
#include "core/store/StoredFile.h"
#include "support/StoredFileSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::core;
using namespace corvane::test;
using std::chrono::seconds;

namespace {

// The start of the log line written when a broken file is moved aside. Tests check this prefix,
// the new path and an opening parenthesis.
constexpr const char* brokenLine = "Corvane: 저장한 묶음 파일이 깨져 빈 목록으로 시작함, 옛 파일 ";

// Builds a saved tab with a fixed 800x600 frame and size, every optional field empty except an
// optional document path.
SavedTab tab(const std::string& bundle, const std::string& title, std::optional<std::string> document = {}) {
    return SavedTab(bundle, title, Rect{0, 0, 800, 600}, Size{800, 600}, std::nullopt, std::nullopt,
                    std::nullopt, std::move(document));
}

// Each preset gets a fresh random id and a two-tab group whose first tab carries the given title,
// with index 0 active.
Preset preset(const std::string& name, const std::string& title) {
    return Preset(Uuid::random(), name,
                  SavedGroup({tab("com.example.a", title), tab("com.example.b", "x")}, 0));
}

struct PresetStoreTest : ::testing::Test {
    TempHome home;
    LogCapture log;
    fs::path file = PresetStore::file();

    // Creates the folders first, since the file lies several levels deep in the temporary home.
    void write(const std::string& text) {
        fs::create_directories(file.parent_path());
        writeFile(file, text);
    }
};

TEST_F(PresetStoreTest, SaveAndLoadRoundTrip) {
    EXPECT_EQ(file, home.path() / "Library" / "Application Support" / "Corvane" / "presets.json");
    // A file that does not exist loads as an empty list.
    EXPECT_TRUE(PresetStore::load(file, fixedNow).empty());
    const std::vector<Preset> list{preset("Work", "Inbox"), preset("Home", "Photos")};
    PresetStore::save(list, file);
    const std::string text = *readFile(file);
    // The saved text is indented by two spaces per level, with group first in each preset and
    // active first in each group.
    EXPECT_EQ(text.rfind("[\n  {\n    \"group\": {\n      \"active\": 0,\n", 0), 0u) << text;
    EXPECT_NE(text.find("\"id\": \"" + list[0].id.toString() + "\""), std::string::npos);
    EXPECT_EQ(PresetStore::load(file, fixedNow), list);
    // A clean round trip writes nothing to the log.
    EXPECT_TRUE(log.lines.empty());
}

// Saved groups keep titles and document paths in plain text, and either can hold bytes that are not UTF-8.
TEST_F(PresetStoreTest, SaveOfATextWithoutJsonFormThrowsAndKeepsTheFile) {
    const std::vector<Preset> good{preset("Work", "Inbox")};
    PresetStore::save(good, file);
    const std::string before = *readFile(file);
    // A lone 0xE9 byte is not valid UTF-8, so neither this title nor the document path below can
    // be written as JSON text.
    Preset badTitle = preset("Home", "Caf\xe9");
    Preset badDocument = preset("Docs", "x");
    badDocument.group.tabs[0].document = "/home/me/r\xe9sum\xe9.txt";
    // Each failing save throws and leaves the earlier file unchanged, even though the list also
    // holds the good preset.
    for (const Preset& bad : {badTitle, badDocument}) {
        EXPECT_THROW(PresetStore::save({good[0], bad}, file), CorvaneError) << bad.name;
        EXPECT_EQ(*readFile(file), before);
    }
}

TEST_F(PresetStoreTest, LoadDropsPresetsWhoseGroupFailsTheCheck) {
    // Only one preset in the fixture has a group that passes the check. The others are dropped,
    // and Work survives with its id and document path.
    write(fixtureText("presets.json"));
    const auto list = PresetStore::load(file, fixedNow);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Work");
    EXPECT_EQ(list[0].id.toString(), "6F9619FF-8B86-4011-B42D-00C04FC964FF");
    EXPECT_EQ(list[0].group.tabs[0].document, "/Users/me/a.eml");
}

TEST_F(PresetStoreTest, UndecodableFileIsMovedAsideWhole) {
    const fs::path broken = brokenFilePath(file, fixedNow);
    // A list with one valid and one broken entry, an object instead of a list, and non-JSON text
    // are each moved whole to the broken-file path and logged once. Nothing is kept from the valid
    // entry.
    for (const char* text : {R"([{"id": "6F9619FF-8B86-4011-B42D-00C04FC964FF", "name": "a",
                                  "group": {"active": 0, "tabs": []}}, {"id": "x", "name": "b"}])",
                             "{}", "not json"}) {
        write(text);
        log.lines.clear();
        EXPECT_TRUE(PresetStore::load(file, fixedNow).empty());
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(readFile(broken), text);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].rfind(brokenLine + broken.string() + " (", 0), 0u) << log.lines[0];
        // The broken copy is removed so the next case can move its file to the same fixed-time
        // path.
        fs::remove(broken);
    }
    // An empty list is valid and leaves the file in place.
    write("[]");
    EXPECT_TRUE(PresetStore::load(file, fixedNow).empty());
    EXPECT_EQ(readFile(file), "[]");
}

TEST_F(PresetStoreTest, UnreadableFileIsSetAsideAndTheNextSaveWritesAFreshOne) {
    // A folder at the file's path cannot be read as a file. load moves it aside with its content,
    // and the next save writes a new file there.
    fs::create_directories(file);
    writeFile(file / "inside", "keep");
    EXPECT_TRUE(PresetStore::load(file, fixedNow).empty());
    EXPECT_EQ(readFile(brokenFilePath(file, fixedNow) / "inside"), "keep");
    PresetStore::save({preset("a", "b")}, file);
    EXPECT_EQ(PresetStore::load(file, fixedNow).size(), 1u);
}

TEST(PresetStoreAdding, SameNameReplacesInPlaceKeepingTheId) {
    const Preset first = preset("Work", "a");
    const Preset second = preset("Home", "b");
    const Preset again = preset("Home", "c");
    // Names match exactly. The replaced entry keeps the old id and position but takes the new
    // group, while a name differing only in case is appended.
    const auto replaced = PresetStore::adding(again, {first, second});
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[0], first);
    EXPECT_EQ(replaced[1], Preset(second.id, "Home", again.group));

    const auto appended = PresetStore::adding(preset("home", "d"), {first, second});
    ASSERT_EQ(appended.size(), 3u);
    EXPECT_EQ(appended[2].name, "home");
}

TEST(PresetSteps, OneStepPerTab) {
    // The first tab matches the live window, giving found. The second has a document to open. The
    // third's bundle id is in the given list and gives missing, and the fourth, in neither, gives
    // launchApp.
    const SavedGroup g({tab("com.example.a", "a"), tab("com.example.b", "b", "/d/b.txt"),
                        tab("com.example.c", "c"), tab("com.example.d", "d")},
                       0);
    const LiveWindow w(1, 100, "com.example.a", "a", Rect{0, 0, 1, 1}, 0);
    EXPECT_EQ(presetSteps(g, {w}, {"com.example.c"}),
              (std::vector<PresetStep>{PresetStep::found(), PresetStep::openDocument("/d/b.txt"),
                                       PresetStep::missing(), PresetStep::launchApp()}));
    EXPECT_TRUE(presetSteps(SavedGroup({}, 0), {}, {}).empty());
}

TEST(PresetMatches, OneTabNeedsOneMatchLargerGroupsTwo) {
    const LiveWindow a(1, 100, "com.example.a", "a", Rect{0, 0, 1, 1}, 0);
    const LiveWindow b(2, 100, "com.example.a", "b", Rect{0, 0, 1, 1}, 0);
    // A one-tab group matches with one live window. The three-tab group needs two of its tabs
    // matched, so a alone fails and a with b passes.
    EXPECT_TRUE(presetMatches(SavedGroup({tab("com.example.a", "a")}, 0), {a}));
    const SavedGroup three({tab("com.example.a", "a"), tab("com.example.a", "b"), tab("com.example.a", "c")},
                           0);
    EXPECT_FALSE(presetMatches(three, {a}));
    EXPECT_TRUE(presetMatches(three, {a, b}));
}

TEST(PresetWaitOver, HardStopAndDeadline) {
    // The arguments are now, a deadline, a count and a hard stop. At 6 s past a 5 s deadline, a
    // count of 1 keeps waiting and a count of 0 ends it. At exactly 5 s it waits, and at 11 s,
    // past the 10 s hard stop, it ends even with a count of 3.
    const std::chrono::system_clock::time_point t0{seconds(1000)};
    EXPECT_FALSE(presetWaitOver(t0 + seconds(6), t0 + seconds(5), 1, t0 + seconds(10)));
    EXPECT_TRUE(presetWaitOver(t0 + seconds(6), t0 + seconds(5), 0, t0 + seconds(10)));
    EXPECT_FALSE(presetWaitOver(t0 + seconds(5), t0 + seconds(5), 0, t0 + seconds(10)));
    EXPECT_TRUE(presetWaitOver(t0 + seconds(11), t0 + seconds(5), 3, t0 + seconds(10)));
}

struct PathChecks : ::testing::Test {
    TempHome home;
    std::string h = home.path().string();

    // Creates a one-byte file under the home, with its folders, and returns its absolute path.
    std::string make(const std::string& relative) {
        const fs::path p = home.path() / relative;
        fs::create_directories(p.parent_path());
        writeFile(p, "x");
        return p.string();
    }
};

TEST_F(PathChecks, ReopenableDocument) {
    const std::string doc = make("Documents/report.txt");
    // A plain file under the home comes back as is. Hidden folders and Library are refused, except
    // for a file below a cloud folder inside Library, though not the cloud folder itself.
    EXPECT_EQ(reopenableDocument(doc, h), doc);
    EXPECT_EQ(reopenableDocument(make(".hidden/a.txt"), h), std::nullopt);
    EXPECT_EQ(reopenableDocument(make("Library/Preferences/a.plist"), h), std::nullopt);
    const std::string cloud = make("Library/Mobile Documents/com~app/Documents/a.txt");
    EXPECT_EQ(reopenableDocument(cloud, h), cloud);
    EXPECT_EQ(reopenableDocument(h + "/Library/Mobile Documents", h), std::nullopt);
    EXPECT_EQ(reopenableDocument(make("library/CloudStorage/x/a.txt"), h),
              make("library/CloudStorage/x/a.txt"));
    // Relative paths, paths with .. parts, a home of /, the home itself and files outside the home
    // are refused. Paths under /Volumes are accepted without existing, unless they are inside
    // .Trashes.
    EXPECT_EQ(reopenableDocument("Documents/report.txt", h), std::nullopt);
    EXPECT_EQ(reopenableDocument(h + "/Documents/../Documents/report.txt", h), std::nullopt);
    EXPECT_EQ(reopenableDocument(doc, "/"), std::nullopt);
    EXPECT_EQ(reopenableDocument(h, h), std::nullopt);
    const std::string elsewhere = (fs::temp_directory_path() / "corvane-not-home.txt").string();
    EXPECT_EQ(reopenableDocument(elsewhere, h), std::nullopt);
    EXPECT_EQ(reopenableDocument("/Volumes/Disk/folder/a.txt", h), "/Volumes/Disk/folder/a.txt");
    EXPECT_EQ(reopenableDocument("/Volumes/Disk/.Trashes/a.txt", h), std::nullopt);

    // Links are resolved first: a link from the home to elsewhere is judged where it leads.
    fs::create_directory_symlink(fs::temp_directory_path(), home.path() / "tmplink");
    EXPECT_EQ(reopenableDocument(h + "/tmplink/a.txt", h), std::nullopt);
}

TEST_F(PathChecks, HasNoLinksAndPlainKind) {
    const std::string file = make("real/a.txt");
    // True only for an existing path with no symbolic link in any component. A linked folder, a
    // missing file, / and the empty string give false.
    EXPECT_TRUE(hasNoLinks(file));
    fs::create_directory_symlink(home.path() / "real", home.path() / "link");
    EXPECT_FALSE(hasNoLinks(h + "/link/a.txt"));
    EXPECT_FALSE(hasNoLinks(h + "/real/missing.txt"));
    EXPECT_FALSE(hasNoLinks("/"));
    EXPECT_FALSE(hasNoLinks(""));

    // A real file or folder gives its kind. A link, a missing path, or a file that has gained a
    // second hard-linked name gives nullopt.
    EXPECT_EQ(plainKind(file), PlainKind::file);
    EXPECT_EQ(plainKind(h + "/real"), PlainKind::folder);
    EXPECT_EQ(plainKind(h + "/link"), std::nullopt);
    EXPECT_EQ(plainKind(h + "/missing"), std::nullopt);
    fs::create_hard_link(file, home.path() / "second-name.txt");
    EXPECT_EQ(plainKind(file), std::nullopt);
}

TEST_F(PathChecks, NeedsFolderAccess) {
    // Items inside Downloads, Desktop or Documents under the home need access, but not those
    // folders themselves. Anything under /Volumes needs access too.
    EXPECT_TRUE(needsFolderAccess(h + "/Downloads/a.zip", h));
    EXPECT_TRUE(needsFolderAccess(h + "/Desktop/a", h));
    EXPECT_TRUE(needsFolderAccess(h + "/Documents/a", h));
    EXPECT_FALSE(needsFolderAccess(h + "/Downloads", h));
    EXPECT_FALSE(needsFolderAccess(h + "/Music/a", h));
    EXPECT_TRUE(needsFolderAccess("/Volumes/Disk/a", h));
}

TEST(MayRead, HasNoSandboxToAskOnThisPlatform) {
    // On this platform mayRead returns true for a system file for this process and false for a
    // null path.
    EXPECT_TRUE(mayRead(static_cast<std::int32_t>(::getpid()), "/etc/hostname"));
    EXPECT_FALSE(mayRead(1, nullptr));
}

} // namespace
