/*
 * Checks host facts and the signing fallback: the OS version line starts with "Linux " and has no
 * line break, crash reports go under the home's Library/Logs folder, and the fallback gives
 * default signing info for a readable program but nothing for a missing file or a folder.
 */
#include "platform/system/SystemFacts.h"
#include "platform/system/Signing.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace platform::system;

namespace {

TEST(SystemFactsTest, TheVersionLineNamesTheKernel) {
    const auto line = host::osVersionString();
    EXPECT_TRUE(line.starts_with("Linux ")) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(SystemFactsTest, CrashReportsLieInTheHomeFolder) {
    corvane::test::TempHome home;
    EXPECT_EQ(host::crashReportsFolder(), home.path() / "Library/Logs/DiagnosticReports");
}

TEST(SigningStandInTest, ReadableProgramsAreSignedWithoutATeam) {
    corvane::test::TempHome home;
    EXPECT_EQ(platform::signing::standIn::signingInformation("/bin/sh"), platform::signing::SigningInfo{});
    EXPECT_EQ(platform::signing::standIn::signingInformation(home.path() / "CorvaneGuardian"), std::nullopt);
    EXPECT_EQ(platform::signing::standIn::signingInformation(home.path()), std::nullopt) << "a folder";
    // A truthy result means the requirement check failed.
    EXPECT_TRUE(platform::signing::standIn::checkRequirement("/bin/sh")) << "a requirement is never met";
}

} // namespace
