/*
 * Tests how the bundle module finds an application bundle from an executable path. An install
 * prefix with an Info.json under share counts as a bundle, and so does the build tree. The fixture
 * builds that prefix in a temporary home, and tests write Info.json into it. They then check the
 * bundle's path, identifier, string entries and resources. Malformed info and linked files yield
 * no bundle or no resource, and so do names that leave the resource folder.
 */
#include "platform/system/Bundle.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace platform::bundle;
using corvane::test::writeFile;

namespace {

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The prefix mirrors an install layout, with executables in bin and Info.json and
        // resources under share.
        prefix = home.path() / "opt" / "corvane";
        std::filesystem::create_directories(prefix / "bin");
        std::filesystem::create_directories(prefix / "share" / "corvane");
    }
    void writeInfo(const std::string& json) { writeFile(prefix / "share/corvane/Info.json", json); }

    corvane::test::TempHome home;
    std::filesystem::path prefix;
};

TEST_F(BundleTest, TheBuildTreeIsTheApplicationBundleOfItsPrograms) {
    // Corvane run from the build tree reads its version there as an installed one does.
    const std::filesystem::path tree = CORVANE_BUILD_TREE;
    const auto bundle = bundleOfExecutable(tree / "bin" / "Corvane");
    EXPECT_TRUE(bundle.isApplication);
    EXPECT_EQ(bundle.path, tree);
    EXPECT_EQ(bundle.identifier(), "kr.halvory.corvane");
    EXPECT_EQ(bundle.infoString("CFBundleShortVersionString"), CORVANE_PROJECT_VERSION);
}

TEST_F(BundleTest, AnInstallPrefixIsTheApplicationBundle) {
    // The info mixes a string, a number and a nested object to show which entries are kept and
    // read as text.
    writeInfo(R"({"CFBundleIdentifier": "kr.halvory.corvane", "CFBundleShortVersionString": "1.4.2",
                  "CFBundleVersion": 87, "NSHumanReadableCopyright": "© Halvory", "nested": {"a": 1}})");
    writeFile(prefix / "share/corvane/MenuBarTemplate.png", "png");
    const auto bundle = bundleOfExecutable(prefix / "bin" / "Corvane");
    EXPECT_TRUE(bundle.isApplication);
    EXPECT_EQ(bundle.path, prefix);
    EXPECT_EQ(bundle.executableFolder, prefix / "bin");
    EXPECT_EQ(bundle.identifier(), "kr.halvory.corvane");
    EXPECT_EQ(bundle.infoString("CFBundleShortVersionString"), "1.4.2");
    EXPECT_EQ(bundle.infoString("CFBundleVersion"), std::nullopt) << "a number is not text";
    // A nested object is not kept in info at all.
    EXPECT_EQ(bundle.info.count("nested"), 0u);
    EXPECT_EQ(bundle.resource("MenuBarTemplate.png"), prefix / "share/corvane/MenuBarTemplate.png");
    EXPECT_EQ(bundle.resource("Missing.png"), std::nullopt);
    // A name with .. is refused even though it resolves to an existing file inside the bundle.
    EXPECT_EQ(bundle.resource("../corvane/MenuBarTemplate.png"), std::nullopt);
    // bundleAt reads the same prefix directly, without an executable path.
    EXPECT_EQ(bundleAt(prefix)->identifier(), "kr.halvory.corvane");
}

TEST_F(BundleTest, TheBuildTreeRunsOutsideABundle) {
    // A build folder with no Info.json is no application, yet executableFolder is still the
    // executable's folder.
    const auto tree = home.path() / "build" / "dev" / "Corvane";
    const auto bundle = bundleOfExecutable(tree / "Corvane");
    EXPECT_FALSE(bundle.isApplication);
    EXPECT_EQ(bundle.executableFolder, tree);
    EXPECT_TRUE(bundle.info.empty());
    EXPECT_EQ(bundle.identifier(), std::nullopt);
    EXPECT_EQ(bundleAt(tree), std::nullopt);
}

TEST_F(BundleTest, LinksAndMalformedInformationAreNoBundle) {
    // An Info.json that parses but is not an object yields no bundle.
    writeInfo("[1, 2]");
    EXPECT_FALSE(bundleOfExecutable(prefix / "bin/Corvane").isApplication);
    writeFile(home.path() / "elsewhere.json", R"({"CFBundleIdentifier": "kr.halvory.corvane"})");
    std::filesystem::remove(prefix / "share/corvane/Info.json");
    // An Info.json that is a symbolic link is not followed, even to a valid object.
    std::filesystem::create_symlink(home.path() / "elsewhere.json", prefix / "share/corvane/Info.json");
    EXPECT_FALSE(bundleOfExecutable(prefix / "bin/Corvane").isApplication);

    std::filesystem::remove(prefix / "share/corvane/Info.json");
    writeInfo(R"({"CFBundleIdentifier": "kr.halvory.corvane"})");
    ASSERT_TRUE(bundleAt(prefix));
    // A resource that is a symbolic link is not returned either.
    std::filesystem::create_symlink(home.path() / "elsewhere.json", prefix / "share/corvane/Linked.png");
    EXPECT_EQ(bundleAt(prefix)->resource("Linked.png"), std::nullopt);
}

TEST(RunningExecutableTest, IsThisTestProgram) {
    // runningExecutable names this test program's own binary.
    EXPECT_EQ(runningExecutable()->filename(), "platform_tests");
}

} // namespace
