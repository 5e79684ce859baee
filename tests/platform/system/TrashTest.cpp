/*
 * Tests moveToTrash against a temporary home. Each case builds files there, trashes one item and
 * checks the result, which holds either the trashed path or an error. It also checks what lands in
 * the trash's files and info folders. The fixture unsets XDG_DATA_HOME, so the trash resolves to
 * .local/share/Trash under the home.
 */
#include "platform/system/Trash.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform::system;
using corvane::test::readFile;
using corvane::test::writeFile;

namespace {

class TrashTest : public ::testing::Test {
protected:
    // Clearing the variable before each test makes the trash location depend only on the temporary
    // home; an inherited value would send items elsewhere.
    void SetUp() override { ::unsetenv("XDG_DATA_HOME"); }
    corvane::test::TempHome home;
    std::filesystem::path trash() const { return home.path() / ".local/share/Trash"; }
};

TEST_F(TrashTest, MovesTheItemAndRecordsWhereItCameFrom) {
    const auto app = home.path() / "Applications" / "Corvane 1.app";
    std::filesystem::create_directories(app / "bin");
    writeFile(app / "bin/Corvane", "old");
    const auto moved = moveToTrash(app);
    ASSERT_TRUE(moved.trashed) << *moved.error;
    EXPECT_EQ(*moved.trashed, trash() / "files" / "Corvane 1.app");
    EXPECT_FALSE(std::filesystem::exists(app));
    EXPECT_EQ(readFile(*moved.trashed / "bin/Corvane"), "old");
    const auto record = readFile(trash() / "info" / "Corvane 1.app.trashinfo");
    ASSERT_TRUE(record);
    // The recorded path is percent-encoded, so the space in the folder name appears as %20, and
    // the Path line follows the header directly.
    EXPECT_TRUE(
        record->starts_with("[Trash Info]\nPath=" + home.path().string() + "/Applications/Corvane%201.app\n"))
        << *record;
    EXPECT_NE(record->find("DeletionDate="), std::string::npos);

    // Moving it back is an ordinary move.
    std::filesystem::rename(*moved.trashed, app);
    EXPECT_EQ(readFile(app / "bin/Corvane"), "old");
}

TEST_F(TrashTest, ANameAlreadyInTheTrashGetsANumber) {
    // Each round trashes a new file of the same name. The first keeps its name; the next two
    // become notes.txt.2 and notes.txt.3, as i + 1 gives for i of 1 and 2.
    for (int i = 0; i < 3; ++i) {
        writeFile(home.path() / "notes.txt", std::to_string(i));
        const auto moved = moveToTrash(home.path() / "notes.txt");
        ASSERT_TRUE(moved.trashed);
        EXPECT_EQ(moved.trashed->filename(), i == 0 ? "notes.txt" : "notes.txt." + std::to_string(i + 1));
        EXPECT_EQ(readFile(*moved.trashed), std::to_string(i));
    }
}

TEST_F(TrashTest, ALinkGoesToTheTrashItselfItsTargetStays) {
    writeFile(home.path() / "target", "keep");
    std::filesystem::create_symlink(home.path() / "target", home.path() / "link");
    const auto moved = moveToTrash(home.path() / "link");
    ASSERT_TRUE(moved.trashed);
    // The trash holds the link itself and the target keeps its content, so the move did not follow
    // the link.
    EXPECT_TRUE(std::filesystem::is_symlink(*moved.trashed));
    EXPECT_EQ(readFile(home.path() / "target"), "keep");
}

TEST_F(TrashTest, NothingThereIsAClearError) {
    const auto moved = moveToTrash(home.path() / "missing.app");
    EXPECT_FALSE(moved.trashed);
    ASSERT_TRUE(moved.error);
    EXPECT_NE(moved.error->find("missing.app"), std::string::npos);
}

} // namespace
