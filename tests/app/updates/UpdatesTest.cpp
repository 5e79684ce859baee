/*
 * Tests the update checker against a feed served on the loopback interface and read by the
 * platform's feed updater. SetUp makes the simulated main bundle an application at version 1.4.2,
 * build 87, whose feed URL points at the test server. It installs a factory that creates the feed
 * updater with the same current version and a settings file in the home, and counts every
 * onChange. The server answers each request with whatever `feed` holds at that moment. Tests cover
 * an offered newer version, malformed and oversized feeds, skipping a version, a downloaded update
 * that is never run, the delayed check after waking, and running outside a bundle.
 */
#include "Corvane/updates/Updates.h"

#include "app/engine/EngineFixture.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/system/FeedUpdater.h"
#include "platform/system/SystemLog.h"
#include "support/LoopbackServer.h"

#include <algorithm>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;
using test::LoopbackServer;

namespace {

// Updates inside an application bundle whose feed is served on the loopback interface, read by the
// platform's feed updater.
class UpdatesTest : public test::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        platform::appkit::ensureApplication();
        platform::bundle::Bundle bundle;
        bundle.path = home.path() / "Corvane";
        bundle.isApplication = true;
        bundle.info = {{"CFBundleShortVersionString", platform::cf::Value("1.4.2")},
                       {"CFBundleVersion", platform::cf::Value("87")},
                       {"UpdateFeedURL", platform::cf::Value(server.url("/feed.json"))}};
        // Without an application bundle the checker makes no controller, as the last test shows.
        desk->services().setMainBundle(bundle);
        desk->services().setUpdaterFactory(
            [this](std::shared_ptr<platform::updates::UpdaterDelegate> delegate) {
                return platform::updates::FeedUpdater::make(
                    std::move(delegate),
                    {.currentVersion = "1.4.2", .settingsFile = home.path() / "updater.json"});
            });
        // Each test compares this count to the number of offer changes it expects.
        updates->onChange = [this] { ++changes; };
    }
    int logged(std::string_view fragment) const {
        return static_cast<int>(
            std::count_if(systemLog.begin(), systemLog.end(),
                          [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
    }

    // Declared before server so that the reply callback, which reads feed on each request, sees a
    // constructed string.
    std::string feed = R"({"version": "1.5.0", "page": "https://corvane.invalid/download?v=1.5.0"})";
    LoopbackServer server{
        [this](const LoopbackServer::Received&) { return LoopbackServer::Reply{.body = feed}; }};
    std::shared_ptr<Updates> updates = Updates::make();
    int changes = 0;
};

// One request yields the 1.5.0 offer and a single change notice; nothing is installed or opened.
TEST_F(UpdatesTest, anUpdateInTheFeedIsOfferedWithoutOpeningAnything) {
    updates->start(true);
    desk->runUntilIdle();
    ASSERT_TRUE(updates->controller);
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_EQ(updates->ready, "1.5.0");
    EXPECT_FALSE(updates->install);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(desk->services().openedURLs().empty());
}

TEST_F(UpdatesTest, aMalformedOrOversizedFeedOffersNothingAndSaysWhy) {
    // One body gives the version as a number instead of a string; the other is 200,000 spaces.
    // Each round uses a fresh checker and an empty log, and must log exactly one failure line.
    for (std::string body : {std::string("{\"version\": 15}"), std::string(200'000, ' ')}) {
        feed = body;
        systemLog.clear();
        auto fresh = Updates::make();
        fresh->start(true);
        desk->runUntilIdle();
        EXPECT_EQ(fresh->ready, std::nullopt);
        EXPECT_EQ(logged("Corvane: update check failed: "), 1) << body.substr(0, 20);
        // Removing the updater's settings file lets the next round's updater start without the
        // previous round's saved state.
        std::filesystem::remove(home.path() / "updater.json");
    }
}

TEST_F(UpdatesTest, skippingTheVersionWithdrawsTheOffer) {
    updates->start(true);
    desk->runUntilIdle();
    updates->userMadeChoice(platform::updates::UserChoice::skip, {"1.5.0", ""});
    EXPECT_EQ(updates->ready, std::nullopt);
    // Two changes: one for the offer and one for its withdrawal.
    EXPECT_EQ(changes, 2);
}

TEST_F(UpdatesTest, aDownloadedUpdateIsNeverInstalledItsPageOpensInstead) {
    bool ranDownloadedCode = false;
    // The updater reports the download as ready to install on quit, and the install callback is
    // kept unused.
    EXPECT_TRUE(updates->willInstallOnQuit({"1.5.0", "https://corvane.invalid/download?v=1.5.0"},
                                           [&] { ranDownloadedCode = true; }));
    EXPECT_EQ(updates->ready, "1.5.0");
    updates->showNotice();
    auto alerts = platform::appkit::openAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // The notice has no return-key default; escape maps to button 1.
    EXPECT_EQ(alerts[0]->buttonForKey(platform::appkit::returnKeyEquivalent), std::nullopt);
    EXPECT_EQ(alerts[0]->buttonForKey(platform::appkit::escapeKeyEquivalent), 1u);
    // Pressing button 0 opens the update's page, closes the alert and never runs the downloaded
    // code.
    alerts[0]->press(0);
    desk->runUntilIdle();
    EXPECT_FALSE(ranDownloadedCode);
    EXPECT_EQ(desk->services().openedURLs(),
              std::vector<std::string>{"https://corvane.invalid/download?v=1.5.0"});
    EXPECT_TRUE(platform::appkit::openAlerts().empty());
}

TEST_F(UpdatesTest, aWakeChecksOnceTenSecondsLater) {
    updates->start(true);
    desk->runUntilIdle();
    // The check after waking waits ten seconds: at 9 seconds there is still one request, and at 10
    // a second one arrives.
    updates->checkSoon();
    desk->advance(9s);
    EXPECT_EQ(server.received().size(), 1u);
    desk->advance(1s);
    desk->runUntilIdle();
    EXPECT_EQ(server.received().size(), 2u);
}

TEST_F(UpdatesTest, outsideABundleTheDownloadPageOpensWithDevVersions) {
    desk->services().setMainBundle({});
    updates->start(true);
    EXPECT_FALSE(updates->controller);
    // With no controller, installOrCheck opens the download page and reports version and build as
    // dev.
    updates->installOrCheck();
    const auto opened = desk->services().openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("/download?v=dev&b=dev&lang="), std::string::npos);
}

} // namespace
