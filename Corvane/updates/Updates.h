#pragma once

#include "platform/system/Updater.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::appkit {
class Alert;
}

namespace corvane::app {

// The application's side of the software-update framework: answers its questions, keeps the update that is
// ready for the status menu and the strips, and shows the application's own update notice. Downloaded code
// is never run: installing means the download page. Main thread only.
class Updates : public platform::updates::UpdaterDelegate, public std::enable_shared_from_this<Updates> {
public:
    static std::shared_ptr<Updates> make();
    Updates(const Updates&) = delete;
    Updates& operator=(const Updates&) = delete;
    ~Updates() override;

    static constexpr std::chrono::seconds checkInterval{3600};
    static constexpr std::chrono::seconds wakeCheckDelay{10};

    void start(bool automaticChecks);
    void installOrCheck();
    void showNotice();
    void checkSoon();
    void confirmed();
    void setReady(std::optional<std::string> version, std::function<void()> install);

    // The bundle's version texts, "dev" when missing.
    static std::string appVersion();
    static std::string appBuild();

    // The framework's questions.
    std::optional<std::string> feedURL() override;
    bool willInstallOnQuit(const platform::updates::UpdateInfo& update,
                           std::function<void()> installNow) override;
    void userMadeChoice(platform::updates::UserChoice choice,
                        const platform::updates::UpdateInfo& update) override;
    bool supportsGentleReminders() override { return true; }
    bool shouldShowScheduledUpdate(const platform::updates::UpdateInfo& update, bool immediateFocus) override;
    void willHandleShowingUpdate(bool handleShowing, const platform::updates::UpdateInfo& update,
                                 bool userInitiated) override;

    std::optional<std::string> ready;
    std::function<void()> onChange;
    std::function<void()> install;
    std::shared_ptr<platform::updates::UpdaterController> controller;
    std::unique_ptr<platform::appkit::Alert> notice;

private:
    Updates();
    void openDownloadPage() const;
};

} // namespace corvane::app
