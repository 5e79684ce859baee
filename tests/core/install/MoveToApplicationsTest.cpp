/*
 * Tests the install helpers. They compare version strings, tell whether the bundle runs from a
 * mounted volume or a translocated path, find the volume's root, and build the shell script that
 * relaunches once the current process has exited.
 */
#include "core/install/MoveToApplications.h"

#include <gtest/gtest.h>

using namespace corvane::core;

namespace {

TEST(MoveToApplications, VersionsCompareByTheirParts) {
    struct Case {
        const char* candidate;
        const char* than;
        bool newer;
    };
    // Parts are compared as numbers, so 1.10 is newer than 1.9. Trailing zero parts and leading
    // zeros do not count. A part beyond 64 bits still compares, letters order within a part, and
    // an empty string is older than any version.
    const Case cases[] = {
        {"43", "42", true},      {"42", "42", false},    {"41", "42", false},
        {"1.10", "1.9", true},   {"1.9", "1.10", false}, {"1.2.1", "1.2", true},
        {"1.2.0", "1.2", false}, {"007", "7", false},    {"100000000000000000000", "99", true},
        {"1.2b", "1.2a", true},  {"", "42", false},      {"42", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNewerVersion(c.candidate, c.than), c.newer) << c.candidate << " vs " << c.than;
    }
}

TEST(MoveToApplications, OnlyAVolumeOrATranslocatedPlaceCallsForTheMove) {
    // /Volumes must be the first component and be followed by more, while an AppTranslocation
    // component may appear deeper in the path.
    EXPECT_TRUE(runsFromTemporaryPlace("/Volumes/Corvane/Corvane.app"));
    EXPECT_TRUE(runsFromTemporaryPlace("/private/var/folders/x/AppTranslocation/1/d/Corvane.app"));
    EXPECT_FALSE(runsFromTemporaryPlace("/Users/me/Downloads/Corvane.app"));
    EXPECT_FALSE(runsFromTemporaryPlace("/Users/me/Volumes/Corvane.app"));
    EXPECT_FALSE(runsFromTemporaryPlace("/Volumes"));
}

TEST(MoveToApplications, TheVolumeIsTheThirdPartOfAPathUnderVolumes) {
    // The volume is the path up to the component right after /Volumes.
    EXPECT_EQ(volumeOfBundle("/Volumes/Corvane 2/Corvane.app"), "/Volumes/Corvane 2");
    EXPECT_EQ(volumeOfBundle("/Volumes/Corvane"), "/Volumes/Corvane");
    EXPECT_EQ(volumeOfBundle("/Users/me/Downloads/Corvane.app"), std::nullopt);
    EXPECT_EQ(volumeOfBundle("/Volumes"), std::nullopt);
}

TEST(MoveToApplications, TheScriptWaitsForTheProcessAndTakesItsPathsAsArguments) {
    // The script polls the pid every 0.2 seconds until it is gone, then opens $1. It ends with a
    // loop that detaches $2, so both paths come in as arguments rather than inside the text.
    const auto script = relaunchScript(4242);
    EXPECT_TRUE(
        script.starts_with("while kill -0 4242 2>/dev/null; do sleep 0.2; done; /usr/bin/open \"$1\";"));
    EXPECT_TRUE(script.ends_with("/usr/bin/hdiutil detach -quiet \"$2\" && exit 0; done"));
}

} // namespace
