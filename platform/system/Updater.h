#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The software-update framework as the application uses it: a controller with an updater, created without
// starting, and the application's answers to the framework's questions. Where the platform has no updater
// (or the application runs outside its bundle) there is no controller, and the application falls back to
// its download page.
namespace platform::updates {

struct UpdateInfo {
    std::string displayVersion;
    // The page that offers the update for download.
    std::string downloadPage;
};

// The user's choice about an update in the framework's own interface.
enum class UserChoice { skip = 0, install = 1, dismiss = 2 };

// The application's side; every call comes on the main queue.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    // The feed's address, or none to let the framework use the one stored in its settings.
    virtual std::optional<std::string> feedURL() = 0;
    // An update was downloaded and waits for the quit; `installNow` installs it at once. True when the
    // application takes over offering it.
    virtual bool willInstallOnQuit(const UpdateInfo& update, std::function<void()> installNow) = 0;
    virtual void userMadeChoice(UserChoice choice, const UpdateInfo& update) = 0;
    virtual bool supportsGentleReminders() = 0;
    // Whether the framework shows an update that a scheduled check found itself.
    virtual bool shouldShowScheduledUpdate(const UpdateInfo& update, bool immediateFocus) = 0;
    // The framework is about to handle an update it found (showing it itself when `handleShowing`).
    virtual void willHandleShowingUpdate(bool handleShowing, const UpdateInfo& update,
                                         bool userInitiated) = 0;
};

class Updater {
public:
    virtual ~Updater() = default;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual void setUpdateCheckInterval(std::chrono::seconds interval) = 0;
    virtual void setSendsSystemProfile(bool on) = 0;
    // Removes a feed address stored in the updater's settings; answers the address it removed.
    virtual std::optional<std::string> clearFeedURLFromSettings() = 0;
    virtual void start() = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool sessionInProgress() const = 0;
    virtual void checkForUpdatesInBackground() = 0;
};

class UpdaterController {
public:
    virtual ~UpdaterController() = default;
    virtual Updater& updater() = 0;
    // A check the user asked for: the framework's interface shows what it finds.
    virtual void checkForUpdates() = 0;
};

// The platform's controller for this application, not started; none where the platform has no updater.
std::shared_ptr<UpdaterController> makeUpdaterController(std::shared_ptr<UpdaterDelegate> delegate);

} // namespace platform::updates
