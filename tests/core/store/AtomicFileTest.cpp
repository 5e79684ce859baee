#include "core/store/AtomicFile.h"

#include "core/common/CorvaneError.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::core;
using corvane::test::TempHome;

namespace {

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, ReadTellsMissingFromUnreadable) {
    TempHome home;
    const fs::path file = home.path() / "a.json";
    EXPECT_EQ(readWholeFile(file).status, FileRead::Status::missing);

    corvane::test::writeFile(file, "{\"x\":1}");
    const FileRead read = readWholeFile(file);
    EXPECT_EQ(read.status, FileRead::Status::read);
    EXPECT_EQ(read.bytes, "{\"x\":1}");

    const std::string large(150'000, 'x'); // more than one read
    corvane::test::writeFile(file, large);
    EXPECT_EQ(readWholeFile(file).bytes, large);

    // A folder in place of the file exists but cannot be read as one.
    fs::remove(file);
    fs::create_directory(file);
    const FileRead folder = readWholeFile(file);
    EXPECT_EQ(folder.status, FileRead::Status::unreadable);
    EXPECT_FALSE(folder.error.empty());
}

// An input error while reading is not an empty file: loaders would take it for nothing saved and the next
// save would write over what may be the user's only copy. Reading this kernel file fails with an
// input/output error although it is a regular file.
TEST(AtomicFile, InputErrorIsUnreadableAndNeverReplaced) {
    const fs::path failing = "/proc/self/mem";
    if (fs::status(failing).type() != fs::file_type::regular) {
        GTEST_SKIP() << "no file here whose reading fails";
    }
    const FileRead read = readWholeFile(failing);
    EXPECT_EQ(read.status, FileRead::Status::unreadable);
    EXPECT_FALSE(read.error.empty());

    TempHome home;
    const fs::path file = home.path() / "session.json";
    fs::create_symlink(failing, file);
    EXPECT_EQ(readWholeFile(file).status, FileRead::Status::unreadable);
    EXPECT_THROW(writeFileAtomically(file, "{}"), CorvaneError);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file))) << "left where it was";
}

TEST(AtomicFile, WriteCreatesTheFolderAndReplacesTheWholeFile) {
    TempHome home;
    const fs::path file = home.path() / "deep" / "er" / "state.json";
    writeFileAtomically(file, "a much longer first content");
    writeFileAtomically(file, "short");
    EXPECT_EQ(corvane::test::readFile(file), "short");
    EXPECT_EQ(entries(file.parent_path()), 1u) << "no temporary file is left behind";
}

TEST(AtomicFile, NeverReplacesAnItemThatCannotBeRead) {
    TempHome home;
    const fs::path file = home.path() / "settings.json";
    fs::create_directory(file);
    corvane::test::writeFile(file / "inside", "keep me");
    EXPECT_THROW(writeFileAtomically(file, "{}"), CorvaneError);
    EXPECT_EQ(corvane::test::readFile(file / "inside"), "keep me");
    EXPECT_EQ(entries(home.path()), 1u);
}

TEST(AtomicFile, FolderThatCannotBeCreatedThrows) {
    TempHome home;
    corvane::test::writeFile(home.path() / "Library", "a file where a folder should be");
    EXPECT_THROW(writeFileAtomically(home.path() / "Library" / "x.json", "{}"), CorvaneError);
}

} // namespace
