/*
 * Checks that a fileReference remembers the file item itself, not just its path: it resolves while
 * that item stays at the path, and yields nothing once the item is moved away and replaced by a
 * new file, or removed. Missing and relative paths give no reference at all.
 */
#include "platform/system/FileReference.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace platform::system;

namespace {

TEST(FileReferenceTest, ResolvesWhileTheSameItemStandsThere) {
    corvane::test::TempHome home;
    const auto document = home.path() / "Groceries.txt";
    corvane::test::writeFile(document, "milk");
    const auto reference = fileReference(document);
    ASSERT_TRUE(reference);
    EXPECT_EQ(filePath(*reference), document);

    // Replaced by another file of the same name: not the remembered document.
    std::filesystem::rename(document, home.path() / "moved.txt");
    // Same name, different file: the reference must not resolve to it.
    corvane::test::writeFile(document, "other");
    EXPECT_EQ(filePath(*reference), std::nullopt);
    std::filesystem::remove(document);
    EXPECT_EQ(filePath(*reference), std::nullopt);

    EXPECT_EQ(fileReference(home.path() / "missing.txt"), std::nullopt);
    EXPECT_EQ(fileReference("relative.txt"), std::nullopt);
}

} // namespace
