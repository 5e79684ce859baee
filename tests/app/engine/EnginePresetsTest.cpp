/*
 * Tests saving groups as presets. savePreset checks the tabs' documents off the main thread before
 * writing the presets file. It keeps document URLs as reported but drops ones under Library's
 * Application Support. It stores no split and no pid, window id or title hash. A preset with an
 * existing name is replaced in place; a new name is appended. Further tests cover an app that
 * stops answering during the check, a group gone before saving, deletion, reading an existing file
 * on first use and a failed write.
 */
#include "app/engine/EngineFixture.h"

#include "core/store/PresetStore.h"

#include <algorithm>
#include <filesystem>

using namespace corvane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The engine stories' desktop with three more windows that show documents: Notes' plan in Documents and
// its draft in Library's Application Support, Mail's letter in Documents.
class SavingGroups : public test::EngineTest {
public:
    // The Application Support URL spells the space as %20 while its file is created at the plain
    // path, so both name the same file.
    void SetUp() override {
        EngineTest::SetUp();
        plan = desk->addWindow(
            notes, {.frame = {120, 120, 700, 500}, .title = "Plan", .document = url("Documents/Plan.txt")});
        draft = desk->addWindow(notes, {.frame = {140, 140, 700, 500},
                                        .title = "Draft",
                                        .document = url("Library/Application%20Support/Notes/Draft.txt")});
        letter = desk->addWindow(
            mail,
            {.frame = {320, 220, 700, 500}, .title = "Letter", .document = url("Documents/Letter.eml")});
        for (const auto* path :
             {"Documents/Plan.txt", "Library/Application Support/Notes/Draft.txt", "Documents/Letter.eml"}) {
            fs::create_directories((home.path() / path).parent_path());
            test::writeFile(home.path() / path, "text");
        }
        desk->runUntilIdle();
    }

    std::string url(const std::string& relative) const {
        return "file://" + (home.path() / relative).string();
    }
    // The user saves the group under the name; the document check runs and the result is stored.
    void save(const core::Uuid& id, const std::string& name) {
        engine->savePreset(id, name);
        desk->runUntilIdle();
    }
    std::vector<core::Preset> presetsFile() const {
        return core::PresetStore::load(core::PresetStore::file(), std::chrono::system_clock::now());
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& preset : presetsFile()) {
            out.push_back(preset.name);
        }
        return out;
    }
    // Counts system-log lines containing the fragment.
    int systemLogged(std::string_view fragment) const {
        return static_cast<int>(
            std::count_if(systemLog.begin(), systemLog.end(),
                          [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
    }

    std::uint32_t plan = 0, draft = 0, letter = 0;
};

} // namespace

// Tab 2, the mail letter, is shown. Right after savePreset no file exists yet; the write follows
// the document check once the desktop runs idle.
TEST_F(SavingGroups, AGroupIsSavedWithItsTabsMarksAndOnlyItsSafeDocuments) {
    const auto id = group({plan, draft, letter, n1}, 2);
    engine->renameTab(id, 0, "Monday");
    desk->runUntilIdle();

    engine->savePreset(id, "Work");
    EXPECT_FALSE(fs::exists(core::PresetStore::file()))
        << "the documents are checked off the main thread first";
    desk->runUntilIdle();

    const auto saved = presetsFile();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Work");
    const auto& group = saved[0].group;
    ASSERT_EQ(group.tabs.size(), 4u);
    EXPECT_EQ(group.active, 2);
    EXPECT_FALSE(group.split);
    EXPECT_EQ(group.tabs[0].document, url("Documents/Plan.txt")) << "as the application reported it";
    EXPECT_EQ(group.tabs[1].document, std::nullopt) << "Application Support is no place to reopen from";
    EXPECT_EQ(group.tabs[2].document, url("Documents/Letter.eml"));
    EXPECT_EQ(group.tabs[3].document, std::nullopt) << "a window without a document";
    EXPECT_EQ(group.tabs[0].title, "Plan") << "in plain text";
    EXPECT_EQ(group.tabs[0].mark->name, "Monday");
    EXPECT_EQ(group.tabs[2].bundleID, "com.example.mail");
    EXPECT_EQ(group.tabs[2].original, Rect(320, 220, 700, 500));
    EXPECT_FALSE(group.tabs[0].pid || group.tabs[0].windowID || group.tabs[0].titleHash)
        << "nothing of this boot";
    EXPECT_EQ(engine->presets->savedPresets(), saved);
}

// Saving "Work" again after switching to tab 1 replaces entry 0 in place, keeping its id with
// active now 1. "Evening" is appended after "Home".
TEST_F(SavingGroups, AnEqualNameReplacesThatEntryInPlaceAndANewNameIsAppended) {
    const auto id = group({plan, letter});
    save(id, "Work");
    save(id, "Home");
    const auto firstID = presetsFile()[0].id;

    engine->switchTab(id, 1, std::nullopt);
    save(id, "Work");
    save(id, "Evening");

    const auto saved = presetsFile();
    EXPECT_EQ(names(), (std::vector<std::string>{"Work", "Home", "Evening"}));
    EXPECT_EQ(saved[0].id, firstID);
    EXPECT_EQ(saved[0].group.active, 1) << "the new content under the old id";
    EXPECT_EQ(engine->presets->presetNames(), names());
}

TEST_F(SavingGroups, AGroupShownSplitIsSavedWithoutItsSplit) {
    const auto id = group({n1, n2, m1});
    engine->split(id, 2);
    desk->runUntilIdle();
    ASSERT_TRUE(only().split);

    save(id, "Side by side");

    ASSERT_EQ(presetsFile().size(), 1u);
    EXPECT_FALSE(presetsFile()[0].group.split);
}

// With notes hung, only its document is lost. The tab stays, the stall is logged once and a probe
// starts. After recover, two seconds let the probe clear the stall.
TEST_F(SavingGroups, AnApplicationThatStopsAnsweringLosesItsDocumentsAndIsProbed) {
    const auto id = group({plan, letter});
    desk->hang(notes);

    save(id, "Work");

    const auto group = presetsFile().at(0).group;
    EXPECT_EQ(group.tabs[0].document, std::nullopt);
    EXPECT_EQ(group.tabs[0].title, "Plan") << "the tab itself is saved";
    EXPECT_EQ(group.tabs[1].document, url("Documents/Letter.eml"));
    EXPECT_EQ(logged("앱 501 이 답하지 않음: 다시 답할 때까지 건너뜀"), 1);
    EXPECT_TRUE(engine->isStalled(notes));

    desk->recover(notes);
    desk->advance(2s);
    EXPECT_FALSE(engine->isStalled(notes)) << "the probe found it answering again";
}

// An app stalled beforehand is skipped outright: its document is empty, nothing is logged and it
// stays stalled after 3s.
TEST_F(SavingGroups, AnApplicationAlreadyStalledIsNeitherAskedNorLoggedNorProbed) {
    const auto id = group({plan, letter});
    engine->stalled.insert(notes);

    save(id, "Work");
    desk->advance(3s);

    EXPECT_EQ(presetsFile().at(0).group.tabs[0].document, std::nullopt);
    EXPECT_EQ(presetsFile().at(0).group.tabs[1].document, url("Documents/Letter.eml"));
    EXPECT_EQ(logged("이 답하지 않음"), 0);
    EXPECT_TRUE(engine->isStalled(notes)) << "no probe was started";
}

// Saving an ungrouped id writes no file and puts nothing in the system log.
TEST_F(SavingGroups, AGroupGoneBeforeSavingSavesNothing) {
    const auto id = group({plan, letter});
    engine->ungroup(id);
    desk->runUntilIdle();

    save(id, "Work");

    EXPECT_FALSE(fs::exists(core::PresetStore::file()));
    EXPECT_TRUE(systemLog.empty());
}

// Indices 1 and -1 are out of range and ignored. Deleting index 0 leaves an empty list that is
// still written, so the file exists but loads empty, with nothing logged.
TEST_F(SavingGroups, DeletingTheLastSavedGroupWritesAnEmptyList) {
    save(group({plan, letter}), "Work");

    engine->presets->deletePreset(1);
    engine->presets->deletePreset(-1);
    EXPECT_EQ(names(), std::vector<std::string>{"Work"}) << "an index out of range is ignored";

    engine->presets->deletePreset(0);
    EXPECT_TRUE(engine->presets->savedPresets().empty());
    EXPECT_TRUE(fs::exists(core::PresetStore::file()));
    EXPECT_TRUE(presetsFile().empty());
    EXPECT_EQ(systemLogged("Corvane: "), 0);
}

// The file written beforehand is read on first use, so "Work" lands after "Older" rather than
// replacing the list.
TEST_F(SavingGroups, TheListIsReadFromTheFileOnFirstUse) {
    const core::SavedTab older("com.example.notes", "Old plan", {100, 100, 400, 300}, {400, 300});
    core::PresetStore::save({core::Preset(core::Uuid::random(), "Older", core::SavedGroup({older}, 0))},
                            core::PresetStore::file());

    save(group({plan, letter}), "Work");

    EXPECT_EQ(names(), (std::vector<std::string>{"Older", "Work"}));
}

TEST_F(SavingGroups, AFailedWriteIsLoggedOnceAndTheListKeepsTheChange) {
    const auto id = group({plan, letter});
    EXPECT_TRUE(engine->presets->savedPresets().empty());
    // A file where the data folder should be: nothing can be written into it.
    fs::remove_all(core::PresetStore::file().parent_path());
    test::writeFile(core::PresetStore::file().parent_path(), "in the way");

    save(id, "Work");

    EXPECT_EQ(systemLogged("Corvane: 저장한 묶음을 못 씀 "), 1);
    ASSERT_EQ(engine->presets->savedPresets().size(), 1u);
    EXPECT_EQ(engine->presets->savedPresets()[0].name, "Work");
}
