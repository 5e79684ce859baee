/*
 * Tests HostSystem for a program installed under a fake prefix inside a temporary home, with an
 * Info.json under the prefix's share folder. The login item maps to a desktop entry in the home's
 * autostart folder, the main bundle comes from that Info.json, and the updater controller keeps
 * its settings in the home's data folder.
 */
#include "platform/system/HostSystem.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform::system;

namespace {

class HostSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("XDG_CONFIG_HOME");
        prefix = home.path() / "opt/corvane";
        std::filesystem::create_directories(prefix / "bin");
        std::filesystem::create_directories(prefix / "share/corvane");
        corvane::test::writeFile(
            prefix / "share/corvane/Info.json",
            R"({"CFBundleIdentifier": "kr.halvory.corvane", "CFBundleShortVersionString": "1.4.2"})");
    }

    corvane::test::TempHome home;
    std::filesystem::path prefix;
};

TEST_F(HostSystemTest, TheLoginItemIsTheAutostartEntryOfTheRunningProgram) {
    const HostSystem host({.executable = prefix / "bin/Corvane"});
    EXPECT_EQ(host.loginItemStatus(), LoginItemStatus::notRegistered);
    EXPECT_EQ(host.registerLoginItem(), std::nullopt);
    EXPECT_EQ(host.loginItemStatus(), LoginItemStatus::enabled);
    const auto entry = corvane::test::readFile(home.path() / ".config/autostart/corvane.desktop");
    ASSERT_TRUE(entry);
    // The Exec line must hold the executable path in double quotes.
    EXPECT_NE(entry->find("Exec=\"" + (prefix / "bin/Corvane").string() + "\"\n"), std::string::npos);
    EXPECT_EQ(host.unregisterLoginItem(), std::nullopt);
    EXPECT_EQ(host.loginItemStatus(), LoginItemStatus::notRegistered);
}

TEST_F(HostSystemTest, TheInstallPrefixIsTheBundleAndTheProgramIsSignedWithoutATeam) {
    corvane::test::writeFile(prefix / "bin/Corvane", "#!/bin/sh\n");
    const HostSystem host({.executable = prefix / "bin/Corvane"});
    EXPECT_TRUE(host.mainBundle().isApplication);
    EXPECT_EQ(host.mainBundle().identifier(), "kr.halvory.corvane");
    // A default SigningInfo is expected, meaning signed but without a team.
    EXPECT_EQ(host.ownSigningInformation(), platform::signing::SigningInfo{});

    // Default-constructed, it describes the running test binary, which is not under an install
    // prefix.
    const HostSystem fromBuildTree;
    EXPECT_FALSE(fromBuildTree.mainBundle().isApplication) << "the test program runs from the build tree";
}

TEST_F(HostSystemTest, TheUpdaterKeepsItsSettingsInTheDataFolder) {
    const HostSystem host({.executable = prefix / "bin/Corvane"});
    // Changing a setting writes the settings file, so the check below shows where it is stored.
    auto controller = host.makeUpdaterController(nullptr);
    ASSERT_TRUE(controller);
    controller->updater().setAutomaticallyChecksForUpdates(false);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "Library/Application Support/Corvane/updater.json"));
}

} // namespace
