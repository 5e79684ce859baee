/*
 * Tests readRegularFile and writeFileAtomically. A read yields bytes only for a regular file, not
 * a link, whose size is strictly below the limit. When nothing exists it reports missing with an
 * empty error; any other refusal carries an error text. Writes create missing parent folders,
 * replace the whole content, leave no temporary file behind and return an error text on failure.
 */
#include "platform/system/SafeFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace platform::system;
using corvane::test::writeFile;

namespace {

TEST(SafeFileTest, ReadsOnlyRegularFilesBelowTheLimit) {
    corvane::test::TempHome home;
    const auto file = home.path() / "file";
    writeFile(file, "12345");
    const auto link = home.path() / "link";
    std::filesystem::create_symlink(file, link);

    // The limit is exclusive: five bytes are read with limit 6, but limit 5 is refused below.
    EXPECT_EQ(readRegularFile(file, 6).bytes, "12345");
    const struct {
        const char* what;
        std::filesystem::path path;
        std::size_t limit;
        bool missing;
    } refused[] = {
        {"a link", link, 100, false},
        {"a folder", home.path(), 100, false},
        {"the limit reached", file, 5, false},
        {"nothing there", home.path() / "none", 100, true},
    };
    for (const auto& c : refused) {
        const auto read = readRegularFile(c.path, c.limit);
        EXPECT_FALSE(read.bytes) << c.what;
        EXPECT_EQ(read.missing, c.missing) << c.what;
        EXPECT_EQ(read.error.empty(), c.missing) << c.what;
    }
}

TEST(SafeFileTest, WritesWholeFilesAndReportsWhatFails) {
    corvane::test::TempHome home;
    const auto file = home.path() / "a/b/settings.json";
    EXPECT_EQ(writeFileAtomically(file, "{}"), std::nullopt);
    EXPECT_EQ(readRegularFile(file, 100).bytes, "{}");
    EXPECT_EQ(writeFileAtomically(file, "{\"x\":1}"), std::nullopt);
    EXPECT_EQ(readRegularFile(file, 100).bytes, "{\"x\":1}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1)
        << "no temporary file stays behind";

    writeFile(home.path() / "plain", "x");
    // A non-empty result here means the write failed.
    EXPECT_TRUE(writeFileAtomically(home.path() / "plain/inside", "{}")) << "a file where a folder should be";
}

} // namespace
