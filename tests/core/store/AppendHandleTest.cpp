/*
 * Tests appendHandle, which opens a log file for appending and returns an optional AppendHandle
 * that can write, seek, read back, report its offset and close. The tests check the mode of a
 * created file and that writes land at the end wherever the position stands. They read the
 * descriptor's close-on-exec and append flags back through the process's /proc entries and check
 * move and close behaviour. They also cover refusal of symbolic links, hard-linked names, folders,
 * fifos and paths under a missing folder.
 */
#include "core/store/AppendHandle.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using namespace corvane::core;
using corvane::test::readFile;
using corvane::test::TempHome;
using corvane::test::writeFile;

namespace {

// The open-file flags of the descriptor that this process holds on `path`, from /proc; none when the
// process holds none.
std::optional<long> openFlags(const fs::path& path) {
    // Matches each open descriptor's link target against path, so a result exists only while this
    // process holds the file open.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec) != path) {
            continue;
        }
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        while (info >> key) {
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                // The flags field is written in octal, hence base 8.
                return std::stol(octal, nullptr, 8);
            }
        }
    }
    return std::nullopt;
}

class AppendHandleTest : public ::testing::Test {
protected:
    TempHome home;
    fs::path file = home.path() / "some.log";
};

} // namespace

TEST_F(AppendHandleTest, CreatesAPrivateFileAndAppendsWhereverThePositionStands) {
    // The mask is set to 022 around the call so the owner-only mode checked below must come from
    // appendHandle. A 022 mask alone would still leave group and others read access.
    const mode_t oldMask = ::umask(022);
    auto handle = appendHandle(file);
    ::umask(oldMask);
    ASSERT_TRUE(handle);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(handle->write("one\n"));
    ASSERT_TRUE(handle->seekToStart());
    ASSERT_TRUE(handle->write("two\n"));
    // In append mode the second write still lands at the end after seeking to the start, so the
    // offset is 8, the length of both lines.
    EXPECT_EQ(handle->offset(), 8u);
    ASSERT_TRUE(handle->seekToStart());
    EXPECT_EQ(handle->readToEnd(), "one\ntwo\n");
}

TEST_F(AppendHandleTest, KeepsAnExistingFileAndItsMode) {
    writeFile(file, "old\n");
    // Adding group read gives the test a mode that differs from a freshly created file, so it can
    // see that opening leaves it as it was.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    auto handle = appendHandle(file);
    ASSERT_TRUE(handle);
    // seekToEnd returns the new offset, here the 4 bytes of "old\n".
    EXPECT_EQ(handle->seekToEnd(), 4u);
    ASSERT_TRUE(handle->write("new\n"));
    // Destroying the handle closes the file before it is read back.
    handle.reset();
    EXPECT_EQ(readFile(file), "old\nnew\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AppendHandleTest, DescriptorIsClosedOnExecAndOnRelease) {
    auto handle = appendHandle(file);
    ASSERT_TRUE(handle);
    const auto flags = openFlags(file);
    ASSERT_TRUE(flags);
    EXPECT_TRUE(*flags & O_CLOEXEC);
    EXPECT_TRUE(*flags & O_APPEND);

    // The move hands over the descriptor, so destroying the moved-from handle leaves the file open
    // until moved.close().
    AppendHandle moved = std::move(*handle);
    handle.reset(); // the moved-from handle owns nothing
    EXPECT_TRUE(openFlags(file));
    EXPECT_TRUE(moved.close());
    EXPECT_FALSE(openFlags(file));
    // After close, a second close, a write and offset all report failure.
    EXPECT_FALSE(moved.close());
    EXPECT_FALSE(moved.write("late"));
    EXPECT_FALSE(moved.offset());
}

TEST_F(AppendHandleTest, RefusesASymbolicLinkAndLeavesItsTargetUntouched) {
    const fs::path target = home.path() / "target";
    writeFile(target, "secret\n");
    fs::create_symlink(target, file);
    // A link at the path is refused and its target keeps its content.
    EXPECT_FALSE(appendHandle(file));
    EXPECT_EQ(readFile(target), "secret\n");

    // A dangling link is not followed to create its target either.
    const fs::path dangling = home.path() / "dangling.log";
    fs::create_symlink(home.path() / "nowhere", dangling);
    EXPECT_FALSE(appendHandle(dangling));
    EXPECT_FALSE(fs::exists(home.path() / "nowhere"));
}

TEST_F(AppendHandleTest, RefusesASecondNameOfAnotherFile) {
    const fs::path target = home.path() / "target";
    writeFile(target, "secret\n");
    // The path becomes a second name of target's data, and appendHandle refuses it without
    // writing.
    fs::create_hard_link(target, file);
    EXPECT_FALSE(appendHandle(file));
    EXPECT_EQ(readFile(target), "secret\n");
    EXPECT_FALSE(openFlags(file)); // the refused descriptor was closed
}

TEST_F(AppendHandleTest, RefusesWhatIsNotARegularFile) {
    fs::create_directory(file);
    EXPECT_FALSE(appendHandle(file));

    const fs::path fifo = home.path() / "fifo.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(appendHandle(fifo)); // opened without blocking, then refused

    // A parent folder that does not exist also gives no handle.
    EXPECT_FALSE(appendHandle(home.path() / "missing-folder" / "x.log"));
}
