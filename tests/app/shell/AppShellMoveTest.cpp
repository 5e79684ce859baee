/*
 * Tests the offer to move the app from a disk image or a translocated place into the Applications
 * folder, using a simulated disk and simulated services. The fixture starts version 42 from a
 * mounted disk image signed with a team, with ditto and xattr set to exit successfully. Agreeing
 * copies the bundle through a staging folder, checks the copy's signature, drops its quarantine
 * mark when a team is known, and replaces any older installed copy by way of the Trash. It then
 * starts a detached sh relaunch script and exits. The failure suite expects each failing step to
 * put the old copy back, leave no staging folder, open the Applications folder, reveal the source
 * and show one alert.
 */
#include "Corvane/shell/GuardianSigning.h"
#include "app/shell/ShellFixture.h"
#include "core/install/MoveToApplications.h"
#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/workspace/Workspace.h"

#include <functional>

using namespace corvane;
using core::L10n;
using platform::sim::DiskItem;
using platform::sim::DiskOperation;
using platform::sim::SimDisk;

namespace {

const std::string volumeBundle = "/Volumes/Corvane/Corvane.app";
const std::string installed = "/Applications/Corvane.app";
const std::string team = "TEAM123456";

platform::cf::Dictionary infoKeys(const std::string& identifier, const std::string& version) {
    return {{"CFBundleIdentifier", platform::cf::Value(identifier)},
            {"CFBundleVersion", platform::cf::Value(version)}};
}

// A well-formed copy at the given version: the app identifier, the quarantine mark, the team's
// signing and a passing requirement check.
DiskItem corvane(const std::string& version) {
    return {.info = infoKeys(app::appIdentifier, version),
            .quarantined = true,
            .signing = platform::signing::SigningInfo{app::appIdentifier, team},
            .meetsRequirements = true};
}

// Corvane 42 started from a disk image mounted at /Volumes/Corvane, signed with a team, the system tools
// there and doing their work; an Applications folder that holds nothing yet.
class AppShellMoveTest : public test::ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        platform::appkit::ensureApplication();
        startFrom(volumeBundle);
        disk().put(volumeBundle, corvane("42"));
        disk().put("/Applications");
        // true marks the volume as a disk image. The relaunch script is then given it to detach.
        services().setDiskImage("/Volumes/Corvane", true);
        services().setOwnSigning(platform::signing::SigningInfo{app::appIdentifier, team});
        // A default ExitStatus is treated as success, so the copy and quarantine tools succeed
        // unless a case changes them.
        services().setProgram("/usr/bin/ditto", {.exitsWith = platform::system::ExitStatus{}});
        services().setProgram("/usr/bin/xattr", {.exitsWith = platform::system::ExitStatus{}});
        services().setProgram("/bin/sh", {});
    }

    platform::sim::SimServices& services() { return desk->services(); }
    SimDisk& disk() { return services().disk(); }
    void startFrom(const std::string& path) {
        services().setMainBundle(
            {.path = path, .isApplication = true, .info = infoKeys(app::appIdentifier, "42")});
    }

    // Only alerts still on screen count, so an alert closed by a button press drops out.
    std::vector<platform::appkit::Alert*> shownAlerts() const {
        auto alerts = platform::appkit::openAlerts();
        std::erase_if(alerts, [](auto* alert) { return !alert->isShown(); });
        return alerts;
    }
    // The offer comes up and the user chooses to move.
    void agree() {
        shell->offerMove();
        const auto alerts = shownAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        ASSERT_EQ(alerts[0]->messageText, L10n::t("app.move.title"));
        // Button 0 accepts the move. The copy, the checks and the relaunch all run during
        // runUntilIdle.
        ASSERT_TRUE(alerts[0]->press(0));
        desk->runUntilIdle();
    }
    std::vector<platform::sim::StartedProgram> relaunches() const {
        auto programs = desk->services().startedPrograms();
        // Keeps only the /bin/sh starts, which are the relaunch scripts, and drops the ditto and
        // xattr runs.
        std::erase_if(programs, [](const auto& program) { return program.spec.executable != "/bin/sh"; });
        return programs;
    }
    // Returns nullopt when nothing is at the path or the item has no info; otherwise it returns
    // the bundle's CFBundleVersion.
    std::optional<std::string> versionAt(const std::string& path) const {
        const auto item = desk->services().disk().item(path);
        if (!item || !item->info) {
            return std::nullopt;
        }
        return item->info->at("CFBundleVersion").asString();
    }
};

TEST_F(AppShellMoveTest, StartedFromADiskImageAgreeingMovesTheBundleIntoPlaceAndRestarts) {
    shell->start();
    desk->runUntilIdle();
    EXPECT_EQ(shellLogged("설치 위치가 아님: 응용 프로그램 폴더로 옮기기를 권함"), 1);
    agree();

    EXPECT_EQ(versionAt(installed), "42");
    // The copy made from a team-signed bundle loses its quarantine mark, while the source on the
    // volume stays.
    EXPECT_FALSE(disk().item(installed)->quarantined) << "a copy checked against the team loses its mark";
    EXPECT_EQ(disk().itemsUnder("/Applications"),
              (std::vector<std::filesystem::path>{"/Applications", installed}))
        << "the staging folder is gone";
    EXPECT_TRUE(disk().item(volumeBundle)) << "the disk image's bundle is copied, not moved";
    const auto sh = relaunches();
    ASSERT_EQ(sh.size(), 1u);
    const int pid = platform::workspace::currentApplication().pid;
    // The script is built from the current pid and receives sh as its name, then the installed
    // path, then the volume to detach.
    EXPECT_EQ(sh[0].spec.arguments, (std::vector<std::string>{"-c", core::relaunchScript(pid), "sh",
                                                              installed, "/Volumes/Corvane"}));
    EXPECT_TRUE(sh[0].spec.detached);
    EXPECT_EQ(shellLogged("응용 프로그램 폴더로 옮김: 끝내고 /Applications/Corvane.app 를 다시 띄움, "
                          "/Volumes/Corvane 떼기"),
              1);
    // After a successful move the shell is quitting and exits once with code 0.
    EXPECT_TRUE(shell->quitting);
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_TRUE(shownAlerts().empty());
}

TEST_F(AppShellMoveTest, TheOfferComesOnlyFromAVolumeOrATranslocatedPlace) {
    const std::string translocated = "/private/var/folders/x/AppTranslocation/1/d/Corvane.app";
    struct Case {
        std::string bundle;
        bool hasApplicationsFolder;
        bool offered;
    };
    // The offer comes only for a path under a volume or a translocation folder, and only when an
    // Applications folder exists. Downloads, a build folder and a volume without that folder get
    // no offer.
    const Case cases[] = {
        {volumeBundle, true, true},
        {translocated, true, true},
        {"/Users/me/Downloads/Corvane.app", true, false},
        {"/Users/me/build/bin", true, false},
        {volumeBundle, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle + (c.hasApplicationsFolder ? "" : " without an Applications folder"));
        remake(false);
        desk->runUntilIdle();
        startFrom(c.bundle);
        disk().setHasApplicationsFolder(c.hasApplicationsFolder);
        shell->offerMove();
        EXPECT_EQ(shell->moveNotice != nullptr, c.offered);
        EXPECT_EQ(shownAlerts().size(), c.offered ? 1u : 0u);
    }
}

TEST_F(AppShellMoveTest, LaterOnlyClosesTheOffer) {
    shell->offerMove();
    ASSERT_EQ(shownAlerts().size(), 1u);
    // Button 1 is Later. Pressing it closes the alert with nothing copied and no program started.
    ASSERT_TRUE(shownAlerts()[0]->press(1));
    desk->runUntilIdle();
    EXPECT_TRUE(shownAlerts().empty());
    EXPECT_FALSE(disk().exists(installed));
    EXPECT_TRUE(desk->services().startedPrograms().empty());
}

TEST_F(AppShellMoveTest, OnlyADiskImageIsDetachedAfterTheMove) {
    // When the volume is not a disk image, the script's last argument is empty and the log line
    // omits the detach clause.
    services().setDiskImage("/Volumes/Corvane", false);
    agree();
    ASSERT_EQ(relaunches().size(), 1u);
    EXPECT_EQ(relaunches()[0].spec.arguments.back(), "") << "a volume that is no disk image stays";
    EXPECT_EQ(shellLogged("를 다시 띄움, "), 0);
}

// Each case breaks one step of the move with arrange. logged is the error text expected in the
// log, and left is the version expected at the destination afterwards.
struct FailureCase {
    std::string name;
    std::function<void(AppShellMoveTest&)> arrange;
    std::string logged;
    // The version that stands at the destination afterwards.
    std::string left;
    // Whether the old copy went through the Trash (and came back).
    bool trashedOnTheWay;
};

class AppShellMoveFailureTest : public AppShellMoveTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AppShellMoveFailureTest, PutsTheOldCopyBackAndShowsOneAlert) {
    const auto& c = GetParam();
    // An older copy, version 41, stands at the destination so that each case can check it is put
    // back.
    disk().put(installed, corvane("41"));
    c.arrange(*this);
    agree();

    EXPECT_EQ(shellLogged("응용 프로그램 폴더로 옮기기 실패 "), 1);
    EXPECT_EQ(shellLogged(c.logged), 1);
    const auto alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->messageText, L10n::t("app.move.failed.title"));
    EXPECT_EQ(versionAt(installed), c.left);
    // The Trash folder exists only if the old copy went there, and nothing of the app is left in
    // it afterwards.
    EXPECT_EQ(disk().exists(SimDisk::trashFolder), c.trashedOnTheWay);
    EXPECT_TRUE(disk().itemsUnder(std::string(SimDisk::trashFolder) + "/Corvane.app").empty());
    EXPECT_EQ(disk().itemsUnder("/Applications").size(), 2u) << "no staging folder is left";
    // On failure the Applications folder is opened and the source bundle revealed, so the user can
    // move it by hand.
    EXPECT_EQ(services().openedURLs(), std::vector<std::string>{"file:///Applications"});
    EXPECT_EQ(services().revealed(), std::vector<std::vector<std::string>>{{volumeBundle}});
    EXPECT_TRUE(relaunches().empty());
    EXPECT_TRUE(exits.empty());

    ASSERT_TRUE(alerts[0]->press(0));
    desk->runUntilIdle();
    EXPECT_TRUE(shownAlerts().empty()) << "OK closes the alert";
}

using T = AppShellMoveTest;
// A tool that exits with code 1 counts as failed.
const platform::system::ExitStatus failed{.code = 1};

// The cases follow the order of the steps: staging folder, copy, signature check, quarantine,
// Trash, putting the copy in place, and the checks on the installed copy. Only the cases after the
// old copy has gone to the Trash expect the Trash folder to exist.
INSTANTIATE_TEST_SUITE_P(
    Move, AppShellMoveFailureTest,
    ::testing::Values(
        FailureCase{
            "NoStagingFolder",
            [](T& t) { t.disk().failAt(DiskOperation::makeFolder, "/Applications", "Permission denied"); },
            "file error 513", "41", false},
        FailureCase{
            "CopyToolCannotStart",
            [](T& t) { t.services().setProgram("/usr/bin/ditto", {.cannotStart = "ditto: cannot start"}); },
            "ditto: cannot start", "41", false},
        FailureCase{"CopyToolFails",
                    [](T& t) { t.services().setProgram("/usr/bin/ditto", {.exitsWith = failed}); },
                    "file error 513", "41", false},
        FailureCase{"CopyFailsItsRequirement",
                    [](T& t) { t.disk().put(volumeBundle, {.info = infoKeys(app::appIdentifier, "42")}); },
                    "file error 259", "41", false},
        FailureCase{"OwnSignatureUnreadable", [](T& t) { t.services().setOwnSigning(std::nullopt); },
                    "file error 259", "41", false},
        FailureCase{"QuarantineStays",
                    [](T& t) { t.services().setProgram("/usr/bin/xattr", {.exitsWith = failed}); },
                    "file error 513", "41", false},
        FailureCase{"TrashRefuses",
                    [](T& t) { t.disk().failAt(DiskOperation::trash, installed, "Trash is full"); },
                    "Trash is full", "41", false},
        FailureCase{"CopyCannotBePutInPlace",
                    [](T& t) {
                        // The move fails only once. The copy cannot be put in place, but the old
                        // copy's return from the Trash succeeds, so 41 ends at the destination.
                        t.disk().failAt(DiskOperation::move, installed, "Operation not permitted",
                                        /*once*/ true);
                    },
                    "Operation not permitted", "41", true},
        FailureCase{"InstalledCopyIsAnotherVersion", [](T& t) { t.disk().put(volumeBundle, corvane("43")); },
                    "file error 259", "41", true},
        FailureCase{"InstalledCopyFailsItsRequirement",
                    [](T& t) { t.disk().failAt(DiskOperation::check, installed, "not signed by the team"); },
                    "file error 259", "41", true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(AppShellMoveTest, ANewerCopyInstalledIsSaidSoAndNoManualMoveIsOffered) {
    // A newer installed copy (50) stops the move with error 516 before anything reaches the Trash.
    // It shows its own alert and offers no Finder help.
    disk().put(installed, corvane("50"));
    agree();

    EXPECT_EQ(shellLogged("응용 프로그램 폴더로 옮기기 실패 file error 516 (a newer copy is installed)"), 1);
    EXPECT_EQ(shellLogged("Finder 로 안내"), 0);
    EXPECT_EQ(versionAt(installed), "50");
    EXPECT_FALSE(disk().exists(SimDisk::trashFolder));
    EXPECT_EQ(disk().itemsUnder("/Applications").size(), 2u) << "no staging folder is left";
    const auto alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->messageText, L10n::t("app.move.newer.title"));
    EXPECT_EQ(alerts[0]->informativeText, L10n::t("app.move.newer.info"));
    EXPECT_TRUE(services().openedURLs().empty()) << "no Finder window invites a drag";
    EXPECT_TRUE(services().revealed().empty());
    EXPECT_TRUE(relaunches().empty());
    EXPECT_TRUE(exits.empty());

    ASSERT_TRUE(alerts[0]->press(0));
    desk->runUntilIdle();
    EXPECT_TRUE(shownAlerts().empty()) << "OK closes the alert";
}

TEST_F(AppShellMoveTest, AnotherApplicationAtTheDestinationIsLeftAlone) {
    // An application with another identifier at the destination is also reported as 516 and left
    // where it is.
    disk().put(installed, {.info = infoKeys("com.example.other", "900")});
    agree();
    EXPECT_EQ(shellLogged("file error 516"), 1);
    ASSERT_TRUE(disk().item(installed));
    EXPECT_EQ(disk().item(installed)->info->at("CFBundleIdentifier").asString(), "com.example.other");
    EXPECT_FALSE(disk().exists(SimDisk::trashFolder));
    EXPECT_EQ(shownAlerts().size(), 1u);
}

TEST_F(AppShellMoveTest, WithoutATeamTheCopyKeepsItsQuarantineMark) {
    // Without a team the copy cannot be checked against one, so it keeps its quarantine mark but
    // is still relaunched.
    services().setOwnSigning(platform::signing::SigningInfo{app::appIdentifier, std::nullopt});
    disk().put(volumeBundle, {.info = infoKeys(app::appIdentifier, "42"), .quarantined = true});
    agree();
    ASSERT_TRUE(disk().item(installed));
    EXPECT_TRUE(disk().item(installed)->quarantined) << "an unverified copy keeps the system's check";
    EXPECT_EQ(relaunches().size(), 1u);
}

TEST_F(AppShellMoveTest, WithoutATeamACopyWithoutASignatureIsRefusedBeforeItReplacesAnything) {
    // Without a team, an unsigned copy is refused with error 259 while the old copy still stands
    // untouched.
    services().setOwnSigning(platform::signing::SigningInfo{app::appIdentifier, std::nullopt});
    disk().put(volumeBundle, {.info = infoKeys(app::appIdentifier, "42"), .signing = std::nullopt});
    disk().put(installed, corvane("41"));
    agree();
    EXPECT_EQ(shellLogged("file error 259"), 1);
    EXPECT_EQ(versionAt(installed), "41");
    EXPECT_FALSE(disk().exists(SimDisk::trashFolder)) << "the old copy was never touched";
    EXPECT_EQ(shownAlerts().size(), 1u);
}

TEST_F(AppShellMoveTest, FromATranslocatedPlaceTheFinderShowsWhereTheUserPutIt) {
    const std::string translocated = "/private/var/folders/x/AppTranslocation/1/d/Corvane.app";
    startFrom(translocated);
    disk().put(translocated, corvane("42"));
    // For a translocated start, the Finder reveals the original path the system reports rather
    // than the translocated one.
    services().setTranslocated(translocated, "/Users/me/Downloads/Corvane.app");
    disk().failAt(DiskOperation::makeFolder, "/Applications", "Permission denied");
    agree();
    EXPECT_EQ(services().revealed(),
              std::vector<std::vector<std::string>>{{"/Users/me/Downloads/Corvane.app"}});
}

TEST_F(AppShellMoveTest, ARelaunchThatCannotStartKeepsTheMovedCopyAndRunsOn) {
    // When sh cannot start, the new copy stays installed and the old one stays in the Trash. No
    // alert is shown, and the app keeps running without quitting.
    services().setProgram("/bin/sh", {.cannotStart = "sh: cannot start"});
    disk().put(installed, corvane("41"));
    agree();
    EXPECT_EQ(versionAt(installed), "42");
    EXPECT_EQ(versionAt(std::string(SimDisk::trashFolder) + "/Corvane.app"), "41");
    EXPECT_EQ(shellLogged("다시 띄우기 실패 sh: cannot start: 옮긴 것은 남기고 그대로 씀"), 1);
    EXPECT_TRUE(shownAlerts().empty());
    EXPECT_TRUE(exits.empty());
    EXPECT_FALSE(shell->quitting);
}

} // namespace
