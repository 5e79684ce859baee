/*
 * Drives FeedUpdater on a virtual clock against a local HTTP server that answers every request
 * with feedStatus and feedBody. RecordingDelegate stands for the application and logs each
 * question it is asked. The fixture captures log lines through a temporary sink, and opened
 * collects every page the updater asks to open. Time moves only when a test calls runUntilIdle or
 * advance, so request counts can be checked at exact instants. Settings live in updater.json in a
 * temporary home, so updaters made one after another in a test share them.
 */
#include "platform/system/FeedUpdater.h"
#include "platform/sim/VirtualScheduler.h"
#include "platform/system/SystemLog.h"
#include "support/LoopbackServer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace platform::updates;
using corvane::test::LoopbackServer;

namespace {

// The application's side as the updater sees it, recording every question.
struct RecordingDelegate : UpdaterDelegate {
    // Returned as the feed address; when it is empty the updater falls back to the address stored
    // in settings, if there is one.
    std::optional<std::string> feed;
    bool showScheduled = false;
    std::vector<std::string> calls;

    std::optional<std::string> feedURL() override { return feed; }
    bool willInstallOnQuit(const UpdateInfo& update, std::function<void()>) override {
        calls.push_back("willInstallOnQuit " + update.displayVersion);
        return true;
    }
    void userMadeChoice(UserChoice, const UpdateInfo&) override { calls.push_back("userMadeChoice"); }
    bool supportsGentleReminders() override { return true; }
    // Decides whether an update found by a scheduled check is shown; false by default, so
    // scheduled finds stay quiet.
    bool shouldShowScheduledUpdate(const UpdateInfo& update, bool) override {
        calls.push_back("shouldShowScheduled " + update.displayVersion);
        return showScheduled;
    }
    void willHandleShowingUpdate(bool handleShowing, const UpdateInfo& update, bool userInitiated) override {
        calls.push_back(std::string("willHandleShowing ") + (handleShowing ? "show " : "quiet ") +
                        update.displayVersion + (userInitiated ? " user" : " scheduled"));
    }
};

class FeedUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before any updater exists, so every delay and queue hop the updater makes runs
        // on this virtual clock.
        platform::installScheduler(clock);
        // The previous sink is kept so TearDown can restore it; the lambda captures this and must
        // not stay installed once the fixture is gone.
        previousSink =
            platform::system::setLogSink([this](std::string_view line) { log.emplace_back(line); });
        delegate->feed = server.url("/feed.json");
    }
    void TearDown() override {
        platform::system::setLogSink(previousSink);
        platform::installScheduler(nullptr);
    }

    std::shared_ptr<FeedUpdater> makeUpdater() {
        return FeedUpdater::make(delegate,
                                 {.currentVersion = "1.4.2",
                                  .settingsFile = home.path() / "updater.json",
                                  .openPage = [this](const std::string& url) { opened.push_back(url); }});
    }

    corvane::test::TempHome home;
    std::shared_ptr<platform::sim::VirtualScheduler> clock =
        std::make_shared<platform::sim::VirtualScheduler>();
    // A version above currentVersion 1.4.2, with an https download page.
    std::string feedBody = R"({"version": "1.5.0", "page": "https://corvane.invalid/download?v=1.5.0"})";
    int feedStatus = 200;
    // Reads feedStatus and feedBody at the time of each request, so a test can change the answer
    // between checks.
    LoopbackServer server{[this](const LoopbackServer::Received&) {
        return LoopbackServer::Reply{.status = feedStatus, .body = feedBody};
    }};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::vector<std::string> opened;
    std::vector<std::string> log;
    platform::system::LogSink previousSink;
};

TEST_F(FeedUpdaterTest, AScheduledCheckTellsTheApplicationAndOpensNothing) {
    auto updater = makeUpdater();
    updater->setUpdateCheckInterval(3600s);
    updater->start();
    // Runs the start-up check and its completion.
    clock->runUntilIdle();

    ASSERT_EQ(server.received().size(), 1u) << "the first check runs at start";
    EXPECT_EQ(server.received()[0].method, "GET");
    EXPECT_EQ(server.received()[0].target, "/feed.json");
    // With showScheduled false the delegate is told quietly and no page opens.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shouldShowScheduled 1.5.0",
                                                         "willHandleShowing quiet 1.5.0 scheduled"}));
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(updater->sessionInProgress());

    // 3599s is one second short of the 3600s interval, so the second request only comes after the
    // last second.
    clock->advance(3599s);
    EXPECT_EQ(server.received().size(), 1u);
    clock->advance(1s);
    EXPECT_EQ(server.received().size(), 2u) << "checked again after the interval";
}

TEST_F(FeedUpdaterTest, ACheckTheUserAskedForOffersTheDownloadPage) {
    auto updater = makeUpdater();
    updater->setAutomaticallyChecksForUpdates(false);
    updater->start();
    clock->runUntilIdle();
    EXPECT_TRUE(server.received().empty()) << "no automatic check";

    // A user check runs asynchronously: the session is busy and further checks are refused until
    // the clock runs its completion.
    updater->checkForUpdates();
    EXPECT_TRUE(updater->sessionInProgress());
    EXPECT_FALSE(updater->canCheckForUpdates());
    clock->runUntilIdle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willHandleShowing show 1.5.0 user"}));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://corvane.invalid/download?v=1.5.0"}));
    EXPECT_TRUE(updater->canCheckForUpdates());
}

TEST_F(FeedUpdaterTest, NothingNewerOrNothingReadableChangesNothing) {
    const struct {
        const char* what;
        int status;
        std::string body;
    } cases[] = {
        {"the same version", 200, R"({"version": "1.4.2", "page": "https://a.invalid/"})"},
        {"an older version", 200, R"({"version": "1.3", "page": "https://a.invalid/"})"},
        {"a server error", 500, R"({"version": "9.0", "page": "https://a.invalid/"})"},
        {"not a feed", 200, "<html>"},
        {"a local file offered", 200, R"({"version": "9.0", "page": "file:///tmp/installer"})"},
        {"an oversized answer", 200, std::string(FeedUpdater::feedBytesMax + 1, ' ')},
    };
    auto updater = makeUpdater();
    updater->setAutomaticallyChecksForUpdates(false);
    updater->start();
    // One updater serves every case; only the server's answer changes between checks.
    for (const auto& c : cases) {
        feedStatus = c.status;
        feedBody = c.body;
        updater->checkForUpdates();
        clock->runUntilIdle();
        EXPECT_TRUE(delegate->calls.empty()) << c.what;
        EXPECT_TRUE(opened.empty()) << c.what;
    }
    // Four of the six answers are expected to be logged as failed checks.
    EXPECT_EQ(std::count_if(
                  log.begin(), log.end(),
                  [](const std::string& line) { return line.starts_with("Corvane: update check failed: "); }),
              4);
}

TEST_F(FeedUpdaterTest, TheStoredFeedAddressServesUntilCleared) {
    // With no address from the delegate, the check must use the one saved in settings.
    delegate->feed.reset();
    ASSERT_EQ(saveUpdaterSettings(home.path() / "updater.json",
                                  {.automaticChecks = false, .feedURL = server.url("/stored.json")}),
              std::nullopt);
    auto updater = makeUpdater();
    updater->start();
    updater->checkForUpdates();
    clock->runUntilIdle();
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].target, "/stored.json");

    // The first clear returns the removed address; the second finds nothing left.
    EXPECT_EQ(updater->clearFeedURLFromSettings(), server.url("/stored.json"));
    EXPECT_EQ(updater->clearFeedURLFromSettings(), std::nullopt);
    EXPECT_EQ(loadUpdaterSettings(home.path() / "updater.json").feedURL, std::nullopt);
    updater->checkForUpdates();
    clock->runUntilIdle();
    // Still one request: with no address at all the check sends nothing.
    EXPECT_EQ(server.received().size(), 1u) << "no address, no request";
}

TEST_F(FeedUpdaterTest, SettingsOutliveTheUpdater) {
    {
        // This updater only writes the setting and is destroyed before the second one reads it.
        auto updater = makeUpdater();
        updater->setAutomaticallyChecksForUpdates(false);
    }
    auto again = makeUpdater();
    EXPECT_FALSE(again->automaticallyChecksForUpdates());
    again->start();
    // Two days pass with automatic checks off and no request goes out.
    clock->advance(48h);
    EXPECT_TRUE(server.received().empty());
    again->setAutomaticallyChecksForUpdates(true);
    // Turning checks back on leads to a check without waiting out an interval.
    clock->runUntilIdle();
    EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(FeedUpdaterTest, AGoneUpdaterIgnoresItsLateAnswer) {
    auto updater = makeUpdater();
    updater->setAutomaticallyChecksForUpdates(false);
    updater->start();
    updater->checkForUpdates();
    // The updater is destroyed while its request is still queued; the server still receives it,
    // but the answer must reach no delegate.
    updater.reset();
    clock->runUntilIdle();
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(delegate->calls.empty());
}

} // namespace
