#pragma once

#include "platform/system/Http.h"
#include "platform/system/Updater.h"
#include "platform/system/UpdaterSettings.h"

#include <filesystem>
#include <functional>
#include <memory>

// The updater on Linux, kept minimal on purpose: it reads the update feed over HTTP, tells the application
// what it found and offers the download page. It downloads nothing and runs nothing, so the application is
// never asked to install (willInstallOnQuit is never called).
namespace platform::updates {

class FeedUpdater final : public UpdaterController,
                          public Updater,
                          public std::enable_shared_from_this<FeedUpdater> {
public:
    struct Environment {
        // The running application's version ("1.4.2"); a version that is no dotted number finds nothing.
        std::string currentVersion;
        std::filesystem::path settingsFile;
        // Opens a page in the browser.
        std::function<void(const std::string& url)> openPage;
    };

    // The delegate is held weakly: it usually owns the controller.
    static std::shared_ptr<FeedUpdater> make(std::shared_ptr<UpdaterDelegate> delegate,
                                             Environment environment);

    // UpdaterController
    Updater& updater() override { return *this; }
    void checkForUpdates() override;

    // Updater
    bool automaticallyChecksForUpdates() const override { return settings_.automaticChecks; }
    void setAutomaticallyChecksForUpdates(bool on) override;
    void setUpdateCheckInterval(std::chrono::seconds interval) override;
    void setSendsSystemProfile(bool on) override;
    std::optional<std::string> clearFeedURLFromSettings() override;
    void start() override;
    bool canCheckForUpdates() const override { return started_ && !inFlight_; }
    bool sessionInProgress() const override { return inFlight_; }
    void checkForUpdatesInBackground() override;

    // The feed answer's size limit and the request's time-out.
    static constexpr std::size_t feedBytesMax = 64 * 1024;
    static constexpr std::chrono::seconds feedTimeout{30};

private:
    FeedUpdater(std::shared_ptr<UpdaterDelegate> delegate, Environment environment);
    void check(bool userInitiated);
    void finished(const http::Result& result, bool userInitiated);
    void scheduleNext();
    void save();

    std::weak_ptr<UpdaterDelegate> delegate_;
    Environment environment_;
    UpdaterSettings settings_;
    bool started_ = false;
    bool inFlight_ = false;
    // Bumped whenever the schedule changes, so that a check scheduled before does nothing.
    std::uint64_t schedule_ = 0;
};

} // namespace platform::updates
