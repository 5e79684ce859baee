/*
 * Tests StateFileWriter, which saves a process's tab groups and leftovers to the state file. Every
 * save must leave exactly the bytes of the compact JSON of one whole SavedState. Saves are
 * compared with documentText built from the same groups and leftovers, through a long run of edits
 * on one writer, so anything the writer carries between saves is exercised. Other tests check that
 * an unencodable group fails without touching the file, that an identical save is skipped only
 * while the file stays as the writer left it, and that an unreadable item at the path is never
 * replaced.
 */
#include "core/store/StateFileWriter.h"

#include "core/common/CorvaneError.h"
#include "core/store/SavedState.h"
#include "core/store/StoredFile.h"
#include "platform/system/FileStamp.h"
#include "support/ModelSamples.h"
#include "support/StoredFileSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <limits>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::core;
using namespace corvane::test;

namespace {

// The state file's text as the whole document's compact JSON gives it, titles left empty.
std::string documentText(std::int32_t pid, std::vector<TabGroup> groups) {
    // groups is taken by value, so clearing titles here leaves the caller's groups unchanged.
    for (auto& group : groups) {
        for (auto& tab : group.tabs) {
            tab.title.clear();
        }
    }
    return storedJsonText(encode(SavedState(pid, std::move(groups))), JsonLayout::compact);
}

// The parse result is dereferenced, so each id string given must parse.
TabGroup withID(TabGroup g, const char* id) {
    g.id = *Uuid::parse(id);
    return g;
}

// Groups that touch every member the state file has: marks with names and colours, pinned tabs, resting
// tabs, minimum sizes, room, splits, fractions, negative and large coordinates and titles in any script.
std::vector<TabGroup> variedGroups() {
    using namespace samples;
    TabGroup marked = withID(group({pinned(1), tab(2), tab(3, {801.5, 600.25})}, 1, {-50, 25.5}),
                             "11111111-2222-4333-8444-555555555555");
    // Quotes, a backslash, a literal "\n" and a tab in the mark name exercise escaping in the
    // written text.
    marked.tabs[1].mark = TabMark{"메일 \"받은\" 편지함\\n\t", TabColor::red, std::nullopt};
    marked.tabs[2].mark = TabMark{std::nullopt, TabColor::purple, true};
    marked.tabs[0].title = "Ünïcødé ✓ 日本語 🎉";

    // These tabs rest minimized, hidden and full screen, and one has a minimum size. The group's
    // coordinates include 1e7 and a negative fraction.
    TabGroup resting = withID(group({tab(4, {900, 700}, Rest::minimized, Size{300, 200}),
                                     tab(5, {640, 480}, Rest::hidden), tab(6, {1, 1}, Rest::fullScreen)},
                                    2, {1e7, -3.25}),
                              "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
    resting.room = Size{1440, 875};

    TabGroup split =
        withID(group({tab(7), tab(8), tab(9)}, 0, {0, 0}), "01234567-89AB-4CDE-8F01-23456789ABCD");
    split.split = Split(std::uint32_t{8}, 7, Size{1200, 800}, 0.4, true);
    // Control and non-ASCII characters in a title must come out exactly as in the whole document's
    // text.
    split.tabs[2].title = "a\u0001b\u007f\u00e9";

    TabGroup plain = withID(abc(1), "FEDCBA98-7654-4321-8FED-CBA987654321");
    // plain's split leaves its first argument empty, where split's sets every one.
    plain.split = Split(std::nullopt, 3, Size{1000.125, 700});
    return {marked, resting, split, plain};
}

// home is constructed first so SavedState::file() resolves under the temporary home. One writer
// serves the whole test so its memory of earlier saves carries across steps.
struct StateFileWriterTest : ::testing::Test {
    TempHome home;
    fs::path file = SavedState::file();
    StateFileWriter writer;

    // Saves through the writer and checks the bytes against the whole document's text.
    void savesAsTheDocument(std::int32_t pid, const std::vector<TabGroup>& groups,
                            const std::vector<TabGroup>& leftovers) {
        // Expected text lists groups first and leftovers after them, in one array of groups.
        writer.save(file, pid, groups, leftovers);
        std::vector<TabGroup> all = groups;
        all.insert(all.end(), leftovers.begin(), leftovers.end());
        EXPECT_EQ(readFile(file), documentText(pid, all));
    }
};

} // namespace

// Steps run in order on one writer and one list of groups, each building on the last. Every save
// must still equal the full document, whether a step touches one member, reorders groups, moves
// groups between groups and leftovers, or changes nothing.
TEST_F(StateFileWriterTest, WritesTheBytesOfTheWholeDocumentThroughEveryChange) {
    auto groups = variedGroups();
    std::vector<TabGroup> leftovers;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first save", [] {}},
        {"a switch", [&] { groups[0].active = 2; }},
        {"a switch back", [&] { groups[0].active = 0; }},
        {"a mark named like the member a switch changes",
         [&] {
             // The mark name contains quotes and the text of an active member. The file must hold
             // it as an escaped string, with the group's real active value unchanged beside it.
             groups[0].tabs[1].mark = TabMark{"\",\"active\":7,\"", std::nullopt, std::nullopt};
         }},
        {"a switch in that group", [&] { groups[0].active = 1; }},
        {"a switch to a tab the group does not have", [&] { groups[3].active = -12; }},
        {"a switch and a move at once",
         [&] {
             groups[2].active = 2;
             groups[2].anchor = {5, 6};
         }},
        {"a renamed tab",
         [&] {
             groups[1].tabs[0].mark = TabMark{"새 이름", std::nullopt, std::nullopt};
         }},
        {"a title change only", [&] { groups[2].tabs[0].title = "Другое"; }},
        {"a group gone from the middle", [&] { groups.erase(groups.begin() + 1); }},
        {"a group first", [&] { groups.insert(groups.begin(), variedGroups()[1]); }},
        {"groups reordered", [&] { std::swap(groups[0], groups[2]); }},
        {"a released group kept as leftover",
         [&] {
             leftovers.push_back(groups.back());
             groups.pop_back();
         }},
        {"a leftover and a group with the same id", [&] { groups.push_back(leftovers.back()); }},
        {"a leftover put back", [&] { leftovers.clear(); }},
        {"a split ended", [&] { groups[1].split.reset(); }},
        {"a moved group",
         [&] {
             // anchoredAt gives a copy of the group moved to a negative, fractional anchor.
             groups[0] = anchoredAt(groups[0], {-10.5, 99});
         }},
        {"nothing changed", [] {}},
        {"no groups", [&] { groups.clear(); }},
    };
    // SCOPED_TRACE puts the step's name into any failure message.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        savesAsTheDocument(4242, groups, leftovers);
    }
}

// The pid is written as given, including 0, a negative number and the largest int32.
TEST_F(StateFileWriterTest, AnotherProcessNumberIsWrittenAsIs) {
    for (std::int32_t pid : {0, 1, -7, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(pid);
        savesAsTheDocument(pid, variedGroups(), {});
    }
}

// A NaN width cannot be written, because storedJsonText rejects non-finite numbers. The save
// throws CorvaneError and the previous file stays byte for byte; restoring 640 shows the writer
// saves normally again afterward.
TEST_F(StateFileWriterTest, AGroupThatCannotBeWrittenFailsTheSaveAndKeepsTheFile) {
    auto groups = variedGroups();
    savesAsTheDocument(1, groups, {});
    const auto before = readFile(file);
    groups[1].tabs[0].size.width = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(writer.save(file, 1, groups, {}), CorvaneError);
    EXPECT_EQ(readFile(file), before);
    groups[1].tabs[0].size.width = 640;
    savesAsTheDocument(1, groups, {});
}

// A save that would write the very bytes the file holds since this writer's last save leaves the file as it
// stands; the same groups saved again over a file changed, replaced or removed from outside write the
// document again.
TEST_F(StateFileWriterTest, TheSameTextIsWrittenAgainOnlyOverAFileChangedFromOutside) {
    // Equal stamps before and after the repeated save mean the file was not replaced.
    const auto groups = variedGroups();
    savesAsTheDocument(7, groups, {});
    const auto written = platform::system::fileStamp(file);
    ASSERT_TRUE(written);
    // Same pid and same groups as the last save.
    writer.save(file, 7, groups, {});
    EXPECT_EQ(platform::system::fileStamp(file), written) << "not replaced when nothing changed";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Each case disturbs the file from outside before the same groups are saved again, and the
    // full text must then be present. A replacement with identical bytes still counts as a change,
    // so equal content alone does not let a save be skipped.
    const Case cases[] = {
        {"removed", [&] { fs::remove(file); }},
        {"emptied", [&] { fs::resize_file(file, 0); }},
        {"replaced by another file with the same bytes",
         [&] {
             const auto bytes = *readFile(file);
             fs::remove(file);
             writeFile(file, bytes);
         }},
        {"edited in place later, same size",
         [&] {
             auto bytes = *readFile(file);
             bytes.back() = ' ';
             // Opening with in and out does not truncate, so the size stays the same after the
             // last byte becomes a space.
             std::ofstream(file, std::ios::in | std::ios::out | std::ios::binary) << bytes;
             // Moves the modification time one second later than the one left by the last save.
             fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
         }},
        {"its folder removed", [&] { fs::remove_all(file.parent_path()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        savesAsTheDocument(7, groups, {});
    }
}

// Knowing the file it wrote does not let the writer replace an item put there since that cannot be read.
TEST_F(StateFileWriterTest, AnUnreadableItemPutInPlaceOfTheFileIsNeverReplaced) {
    struct Case {
        const char* what;
        std::function<void()> put;
        std::function<bool()> stillThere;
    };
    // Each case saves normally, removes the file, and puts in its place an item that cannot be
    // read as a file. The save must throw CorvaneError and leave the item there; the item is then
    // removed so the next case starts clean.
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(file); }, [&] { return fs::is_directory(file); }},
        {"a link to a file whose reading fails", [&] { fs::create_symlink("/proc/self/mem", file); },
         [&] { return fs::is_symlink(fs::symlink_status(file)); }},
    };
    const auto groups = variedGroups();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        savesAsTheDocument(3, groups, {});
        fs::remove(file);
        c.put();
        EXPECT_THROW(writer.save(file, 3, groups, {}), CorvaneError);
        EXPECT_TRUE(c.stillThere());
        fs::remove(file);
    }
}
