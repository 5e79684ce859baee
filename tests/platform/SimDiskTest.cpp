// The simulated desktop's disk, through the platform's free functions and the system tools it runs.
#include "platform/system/FileItems.h"
#include "platform/system/Process.h"
#include "platform/system/Signing.h"
#include "support/DesktopFixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

using Paths = std::vector<std::filesystem::path>;

class SimDiskTest : public corvane::test::DesktopFixture {
protected:
    // A shortcut to the simulated disk behind the fixture's services.
    sim::SimDisk& disk() { return desk->services().disk(); }
    // Runs a tool and waits for it. If the tool did not start, the EXPECT records a failure and
    // exit code -1 is returned.
    system::ExitStatus run(const char* tool, std::vector<std::string> arguments) {
        auto started = system::launchProcess({.executable = tool, .arguments = std::move(arguments)}, {});
        EXPECT_TRUE(started.process);
        return started.process ? started.process->waitUntilExit() : system::ExitStatus{.code = -1};
    }
};

TEST_F(SimDiskTest, TheToolsCopyATreeAndTakeTheQuarantineMarkOffIt) {
    // ditto and xattr are registered with a default exit status; what they do to the disk comes
    // from the simulation.
    desk->services().setProgram("/usr/bin/ditto", {.exitsWith = system::ExitStatus{}});
    desk->services().setProgram("/usr/bin/xattr", {.exitsWith = system::ExitStatus{}});
    disk().put("/Volumes/C/C.app",
               {.info = cf::Dictionary{{"CFBundleVersion", cf::Value("7")}}, .quarantined = true});
    disk().put("/Volumes/C/C.app/Contents/Helper.app", {.quarantined = true});
    // This path shares a prefix with /Volumes/C but is not under it, so it must not be copied.
    disk().put("/Volumes/C.app.other");

    EXPECT_TRUE(run("/usr/bin/ditto", {"/Volumes/C/C.app", "/tmp/s/C.app"}).succeeded());
    // The copy holds only the bundle and its nested helper.
    EXPECT_EQ(disk().itemsUnder("/tmp/s"), (Paths{"/tmp/s/C.app", "/tmp/s/C.app/Contents/Helper.app"}));
    EXPECT_EQ(system::fileItems().bundleInfo("/tmp/s/C.app"), disk().item("/Volumes/C/C.app")->info);
    EXPECT_EQ(run("/usr/bin/ditto", {"/Volumes/Missing.app", "/tmp/t"}).code, 1) << "nothing to copy";

    // -r takes the mark off every item in the copied tree.
    EXPECT_TRUE(run("/usr/bin/xattr", {"-r", "-d", "com.apple.quarantine", "/tmp/s/C.app"}).succeeded());
    EXPECT_FALSE(disk().item("/tmp/s/C.app")->quarantined);
    EXPECT_FALSE(disk().item("/tmp/s/C.app/Contents/Helper.app")->quarantined);
    EXPECT_TRUE(disk().item("/Volumes/C/C.app")->quarantined) << "the original keeps its mark";
}

TEST_F(SimDiskTest, ItemsMoveWithoutReplacingAndTheTrashKeepsEveryName) {
    auto& files = system::fileItems();
    disk().put("/Applications");
    disk().put("/Applications/C.app", {.info = cf::Dictionary{}});
    disk().put("/Other/C.app", {.info = cf::Dictionary{}});

    // The X characters are replaced, so repeated calls give different folders. A missing parent
    // gives an error.
    const auto staging = files.makeUniqueFolder("/Applications/.C-XXXXXX");
    ASSERT_TRUE(staging.folder) << *staging.error;
    EXPECT_NE(files.makeUniqueFolder("/Applications/.C-XXXXXX").folder, staging.folder);
    EXPECT_TRUE(files.makeUniqueFolder("/Nowhere/.C-XXXXXX").error);

    // move returns an error when the destination exists and nullopt on success; the item in the
    // way is left in place.
    EXPECT_TRUE(files.move("/Other/C.app", "/Applications/C.app")) << "an item in the way stays";
    const auto first = files.trash("/Applications/C.app");
    const auto second = files.trash("/Other/C.app");
    ASSERT_TRUE(first.trashed && second.trashed);
    // Two items named C.app get different trash paths.
    EXPECT_NE(*first.trashed, *second.trashed);
    EXPECT_FALSE(files.exists("/Applications/C.app"));
    // Moving an item out of the trash back to its old path succeeds and gives nullopt.
    EXPECT_EQ(files.move(*first.trashed, "/Applications/C.app"), std::nullopt);
    EXPECT_TRUE(files.exists("/Applications/C.app"));

    // Because of the once flag, only the next trash of this path fails.
    disk().failAt(sim::DiskOperation::trash, "/Applications/C.app", "Trash is full", /*once*/ true);
    EXPECT_EQ(files.trash("/Applications/C.app").error, "Trash is full");
    EXPECT_TRUE(files.trash("/Applications/C.app").trashed) << "a failure once fails once";

    // remove takes the folder and everything under it.
    files.remove("/Applications");
    EXPECT_TRUE(disk().itemsUnder("/Applications").empty());
}

TEST_F(SimDiskTest, ABundleOnTheDiskAnswersForItsSignature) {
    disk().put("/A/C.app", {.info = cf::Dictionary{},
                            .signing = signing::SigningInfo{"kr.c", "TEAM"},
                            .meetsRequirements = true});
    disk().put("/A/D.app", {.info = cf::Dictionary{}, .signing = std::nullopt});
    EXPECT_EQ(signing::signingInformation("/A/C.app"), (signing::SigningInfo{"kr.c", "TEAM"}));
    // nullopt means the requirement is met; any other result carries the error.
    EXPECT_EQ(signing::checkRequirement("/A/C.app", "anchor apple generic", 25), std::nullopt);
    EXPECT_EQ(signing::signingInformation("/A/D.app"), std::nullopt);
    // A bundle with no signing information fails the check.
    EXPECT_TRUE(signing::checkRequirement("/A/D.app", "anchor apple generic", 25));
    // Without the once flag the failure stays, and the check reports it even though the bundle
    // meets requirements.
    disk().failAt(sim::DiskOperation::check, "/A/C.app", "revoked");
    EXPECT_EQ(signing::checkRequirement("/A/C.app", "anchor apple generic", 25), "revoked");
}

} // namespace
