#pragma once

#include "Corvane/session/PresetOpener.h"
#include "Corvane/shell/GuardianSigning.h"
#include "core/store/PresetStore.h"
#include "core/store/Settings.h"
#include "core/store/SettingsStore.h"
#include "platform/appkit/Image.h"
#include "platform/workspace/Notifications.h"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::appkit {
class Alert;
class StatusItem;
} // namespace platform::appkit
namespace platform::dispatch {
class EventSource;
class TimerSource;
} // namespace platform::dispatch
namespace platform::system {
class Process;
}
namespace corvane::ui {
class AppMenu;
class OnboardingWindowController;
class ReportForm;
class SettingsWindowController;
enum class SettingsPane;
struct AppMenuState;
} // namespace corvane::ui

namespace corvane::app {

class AutoGrouping;
class Engine;
class FindTabs;
class Session;
class Updates;

// The application's shell: starts the core once the accessibility permission is there, supervises the
// watchdog, owns the status menu and the windows it shows, and quits in order. Lives as long as the process;
// main thread only. The class is split over files by family:
//   AppShellStart.cpp     start, settings fan-out, login item, permission, activation, core start
//   AppShellGuardian.cpp  the watchdog's launch, restart and the wait for older ones
//   AppShellQuit.cpp      quit, signals and the system's power, wake and session events
//   AppShellMenu.cpp      the status menu's commands, the update dot, About, detaching excluded apps
//   AppShellExtras.cpp    grouping windows from the menu
//   AppShellPresets.cpp   saved groups in the status menu: decorating, opening, deleting
//   AppShellMove.cpp      the move to the Applications folder
//   AppShellCrash.cpp     the crash notice
//   AppShellReport.cpp    problem reports: the form, sending, the e-mail fallback
class AppShell : public std::enable_shared_from_this<AppShell> {
public:
    // Everything the delegate hands over; the remaining fields start at their initial values.
    struct Parts {
        core::SettingsStore& store;
        std::shared_ptr<Engine> engine;
        std::shared_ptr<Session> session;
        std::shared_ptr<AutoGrouping> autoGrouping;
        std::function<bool()> trust;
        bool firstLaunch = false;
        std::shared_ptr<Updates> updates;
        // The one tab finder, shared with the command hub.
        std::shared_ptr<FindTabs> findTabs;
    };

    static constexpr std::chrono::seconds trustCheckPeriod{5};
    static constexpr std::chrono::seconds trustCheckTolerance{1};
    static constexpr std::chrono::milliseconds promptLookDelay{600};
    static constexpr std::chrono::milliseconds guardianRestartDelay{1000};
    static constexpr std::chrono::milliseconds oldGuardianPoll{250};
    static constexpr std::chrono::seconds oldGuardianWait{6};
    static constexpr int detachPassesMax = 200;
    // A watchdog that ran this long ended by chance, not by a fault: its restarts start over.
    static constexpr std::chrono::seconds guardianSteadyRun{60};
    // At most this many quick ends in a row are followed by a new start; the next one ends the restarts.
    static constexpr int guardianRestartsMax = 6;
    static constexpr std::chrono::seconds guardianRestartWaitMax{30};

    static std::shared_ptr<AppShell> make(Parts parts);
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;
    ~AppShell();

    // ---- Start-up, activation and permission (AppShellStart.cpp)
    void start();
    void settingsChanged(const core::Settings& next);
    void syncLoginItem();
    void checkTrust();
    void activate();
    void startCore();
    void finishStart();
    void showOnboarding();
    // No pane: the pane last shown.
    void showSettings(std::optional<ui::SettingsPane> pane = std::nullopt);
    void requestTrust();
    void openSettingsUnlessPrompted();
    // "leftover.json" in the data folder.
    static std::filesystem::path leftoverFile();
    // One line of the shell in the event log.
    static void log(const std::string& message);

    // ---- The watchdog (AppShellGuardian.cpp)
    // Beside this program's own executable (the build tree's or the install prefix's bin/).
    static std::filesystem::path guardianExecutable();
    void launchGuardian();
    // Read on first use, then kept for the life of the process.
    const OwnSigning& ownSigning();
    // A watchdog process ended (right then, on the main queue): counts a quick end and schedules the next
    // start, or gives the watchdog up.
    void guardianStopped(int pid);
    // The start after the wait, unless the watchdog was replaced, given up or the application quits.
    void guardianEnded(int pid);
    // `deadline` in uptime nanoseconds.
    void waitForOldGuardians(std::uint64_t deadline, std::function<void()> done);
    // How long after a watchdog ended the next one starts: doubled for every quick end in a row after the
    // first.
    std::chrono::nanoseconds guardianRestartWait() const;

    // ---- Quit and system events (AppShellQuit.cpp)
    void quit();
    void quitNow();
    void signalQuit();
    void installSignalSources();
    void observeSystem();
    void powerOff();
    void didWake();
    void sessionResigned();
    void sessionActivated();

    // ---- The status menu's commands (AppShellMenu.cpp). Groups are addressed by id: the menu's snapshot
    // may be older than the engine's groups.
    void installMenu();
    ui::AppMenuState menuState();
    void refreshUpdateBadge();
    void selectGroup(const core::Uuid& group);
    // The tab of that window in that group, while both are still there.
    void selectTab(const core::Uuid& group, std::uint32_t window);
    void ungroupAll();
    void restoreGroups();
    void groupFrontApp();
    void pickWindows(ui::AppMenu& menu);
    static void openHelp();
    void checkForUpdates();
    void installUpdate();
    void showAbout();
    void openSettings();
    void detachExcluded(const std::set<std::string>& apps);

    // ---- Grouping from the status menu (AppShellExtras.cpp)
    // The front application's name when the menu may offer to group its windows: not this application, not
    // excluded, answering, and with two or more ungrouped windows on screen.
    std::optional<std::string> groupableFrontApp() const;
    // One new group of those windows still on screen, in the given order, the first shown; a refusal goes
    // to the system log only.
    void groupWindows(const std::vector<std::uint32_t>& ids);

    // ---- Saved groups in the status menu (AppShellPresets.cpp)
    void wireOrganizeMenu(ui::AppMenu& menu);
    void decoratePresets(ui::AppMenuState& state);
    void deletePreset(int index);
    void openPreset(int index);
    void presetOpened(const core::Preset& preset, const PresetOpener::Result& result);
    // The modal alert that tells how an opening ended, in the user's language.
    static void presetResultAlert(const std::string& name, const PresetOpener::Result& result);

    // ---- The move to the Applications folder (AppShellMove.cpp)
    void offerMove();
    void moveToApplications();
    static std::filesystem::path translocatedPath(const std::filesystem::path& bundle);

    // ---- Crash notice (AppShellCrash.cpp)
    void checkCrashes();

    // ---- Problem reports (AppShellReport.cpp)
    void showReportForm();
    void sendCrashReport();
    void sendMenuReport();
    void mailReport();
    // Shows the alert as an ordinary window in place of the one before; `action`, when given, is what its
    // first button does.
    void presentNotice(std::unique_ptr<platform::appkit::Alert> alert, std::function<void()> action);
    static std::optional<std::string> readLog(const std::filesystem::path& file, std::size_t limit);
    void uploadReport(std::optional<std::filesystem::path> crashReport, const std::string& source);
    static void reportSent(std::optional<std::string> body, std::optional<long> status,
                           std::optional<std::string> error, std::weak_ptr<AppShell> shell,
                           std::string mailText);
    void showReportResult(std::optional<std::string> reportNumber, const std::string& mailText);

    // ---- Fields, in the shell's order
    core::SettingsStore& store;
    const std::shared_ptr<Engine> engine;
    const std::shared_ptr<Session> session;
    const std::shared_ptr<AutoGrouping> autoGrouping;
    std::function<void()> startInput;
    std::function<void()> stopInput;
    std::function<void(bool)> onUpdateChanged;
    const std::function<bool()> trust;
    const bool firstLaunch;
    core::Settings settings;
    bool coreStarted = false;
    // Trusted, and automatic grouping and input run: the commands that act on windows do nothing while false.
    bool active = false;
    bool quitting = false;
    std::unique_ptr<ui::AppMenu> menu;
    std::shared_ptr<platform::appkit::StatusItem> statusItem;
    std::optional<platform::appkit::Image> statusIcon;
    const std::shared_ptr<Updates> updates;
    std::unique_ptr<ui::SettingsWindowController> settingsWindow;
    std::unique_ptr<ui::OnboardingWindowController> onboarding;
    std::shared_ptr<platform::system::Process> guardian;
    // The SIGTERM and SIGINT sources ("signals" is a keyword of the widget toolkit).
    std::vector<std::shared_ptr<platform::dispatch::EventSource>> signalSources;
    std::vector<platform::workspace::ObserverToken> tokens;
    std::shared_ptr<platform::dispatch::TimerSource> timer;
    bool promptedTrust = false;
    std::unique_ptr<platform::appkit::Alert> moveNotice;
    std::unique_ptr<platform::appkit::Alert> crashNotice;
    std::optional<std::filesystem::path> crashReport;
    // The form of the report alert; the crash notice has its own (crashForm), so that sending one never
    // sends the other's note or attachments. The alert shows the form; the shell owns it.
    std::unique_ptr<ui::ReportForm> reportForm;
    std::unique_ptr<platform::appkit::Alert> reportNotice;
    std::string reportMailBody;
    const std::shared_ptr<FindTabs> findTabs;
    std::unique_ptr<ui::ReportForm> crashForm;
    // Where problem reports go and how long a post may take.
    struct ReportService {
        std::string address;
        std::chrono::milliseconds timeout{30'000};
        std::chrono::milliseconds timeoutWithFiles{120'000};
    };
    ReportService reportService;
    // The saved groups being opened.
    const std::shared_ptr<PresetOpeners> openers = std::make_shared<PresetOpeners>();
    // The start's restore and grouping of open windows waits for the next activation: the permission
    // went away while the start waited for older watchdogs.
    bool finishPending = false;
    // When the current watchdog started (uptime nanoseconds) and how many ended quickly in a row.
    std::uint64_t guardianStartedAt = 0;
    int guardianQuickEnds = 0;
    bool guardianGivenUp = false;
    // Ends the process with the status once quit has run: the main loop stops and the entry returns.
    std::function<void(int)> endProcess;

private:
    explicit AppShell(Parts parts);
    std::optional<OwnSigning> ownSigning_;
    // Runs fn on the shell later on the main queue, while it lives.
    void later(std::chrono::nanoseconds delay, std::function<void(AppShell&)> fn);
};

} // namespace corvane::app
