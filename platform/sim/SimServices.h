#pragma once

#include "platform/sim/SimDisk.h"
#include "platform/system/Bundle.h"
#include "platform/system/HotKey.h"
#include "platform/system/LoginItem.h"
#include "platform/system/Process.h"
#include "platform/system/Signing.h"
#include "platform/system/Updater.h"
#include "platform/workspace/Application.h"
#include "platform/workspace/Icon.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The simulated desktop's operating-system services: what the application asks of the workspace beyond
// windows (addresses opened, bundles at paths, icons), its lifecycle requests, programs it starts, its
// login item, code signatures, global hot keys and facts about the system. Each answers as the quiet path
// of a Mac expects until a test says otherwise, and records what the application did.
namespace platform::sim {

// The part of a path or address after its last slash.
std::string lastPathComponent(std::string_view path);

// How a program behaves when the application starts it.
struct ProgramSpec {
    // The start fails with this text.
    std::optional<std::string> cannotStart;
    // The program ends at once with this status (a tool run to its end); none: it runs until the test
    // ends it.
    std::optional<system::ExitStatus> exitsWith;
    // Its signature; default: readable, without a team.
    std::optional<signing::SigningInfo> signing = signing::SigningInfo{};
    // Whether it passes requirement checks (only asked when the application has a team).
    bool meetsRequirements = false;
};

// A program the application started, as the desktop saw it.
struct StartedProgram {
    int pid = 0;
    system::LaunchSpec spec;
    std::optional<system::ExitStatus> status;
};

struct BundleSpec {
    std::optional<std::string> bundleID;
    // Default: the file name without ".app".
    std::optional<std::string> displayName;
};

class SimServices : public std::enable_shared_from_this<SimServices> {
public:
    SimServices() = default;
    SimServices(const SimServices&) = delete;
    SimServices& operator=(const SimServices&) = delete;

    // Addresses and files opened and revealed, in order.
    bool openURL(std::string_view url);
    std::vector<std::string> openedURLs() const;
    // No application opens addresses with this scheme ("mailto"): openURL answers false.
    void refuseScheme(std::string scheme);
    void reveal(const std::vector<std::string>& paths);
    std::vector<std::vector<std::string>> revealed() const;

    // Bundles at paths (applications and file packages).
    void addBundle(const std::string& path, BundleSpec spec);
    std::optional<std::string> bundleIdentifier(std::string_view path) const;
    std::string displayName(std::string_view path) const;
    bool isFilePackage(std::string_view path) const;

    // Lifecycle.
    void setActivationPolicy(workspace::ActivationPolicy policy);
    std::optional<workspace::ActivationPolicy> requestedPolicy() const;
    void setApplicationDelegate(workspace::ApplicationDelegate delegate);
    // The system's requests, answered on the main queue; the answers are kept in order.
    void requestReopen(bool hasVisibleWindows);
    void requestTerminate();
    std::vector<bool> reopenAnswers() const;
    std::vector<workspace::TerminateReply> terminateAnswers() const;

    // Programs. The disk's tools (SimDisk) do their work when their program here lets them end with success.
    void setProgram(const std::filesystem::path& executable, ProgramSpec spec);
    system::LaunchResult launch(const system::LaunchSpec& spec, system::TerminationHandler onExit);
    std::vector<StartedProgram> startedPrograms() const;
    // The program ends (killed, crashed or done): its termination handler runs on the caller's thread.
    void endProgram(int pid, system::ExitStatus status = {});
    // A process of the machine that the application did not start, of this user or another.
    int addProcess(std::string name, bool ofThisUser = true);
    void removeProcess(int pid);
    // This user's running processes of that name, in ascending order.
    std::vector<int> processIDs(std::string_view name) const;

    // Login item.
    system::LoginItemStatus loginItemStatus() const;
    void setLoginItemStatus(system::LoginItemStatus status);
    // Registering or unregistering fails with this text; none clears.
    void setLoginItemError(std::optional<std::string> error);
    std::optional<std::string> registerLoginItem();
    std::optional<std::string> unregisterLoginItem();

    // The disk that a move of the application works on.
    SimDisk& disk() { return disk_; }

    // Code signing (of programs, and of bundles on the disk): the application's own signature (default:
    // readable, without a team).
    void setOwnSigning(std::optional<signing::SigningInfo> info);
    std::optional<signing::SigningInfo> ownSigning() const;
    std::optional<signing::SigningInfo> signingInformation(const std::filesystem::path& path) const;
    std::optional<std::string> checkRequirement(const std::filesystem::path& path);

    // Global hot keys.
    void installHotKeyHandler(system::HotKeyHandler handler);
    // A press goes to `deliver` when given (the desk hands it to the process that registered), else to the
    // installed handler on the main queue.
    system::HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                              const system::HotKeyID& id, system::HotKeyHandler deliver = {});
    void unregisterHotKey(std::uint64_t reference);
    // Another application holds the combination (or lets it go).
    void takeHotKey(std::uint32_t keyCode, std::uint32_t modifiers, bool taken = true);
    // The user presses the combination: the handler of a registered hot key runs on the main queue.
    // False when no hot key of the application has it.
    bool pressHotKey(std::uint32_t keyCode, std::uint32_t modifiers);
    std::size_t registeredHotKeys() const;

    // Facts.
    std::string osVersionString() const;
    void setOSVersionString(std::string text);
    bool isDiskImage(const std::filesystem::path& volume) const;
    void setDiskImage(const std::filesystem::path& volume, bool diskImage);
    std::filesystem::path untranslocatedPath(const std::filesystem::path& bundle) const;
    void setTranslocated(const std::filesystem::path& translocated, const std::filesystem::path& original);

    // The system's crash reporter writes a report into the crash report folder (platform/system/
    // SystemFacts.h), modified at `modified`. Answers the report's path, or none for a name that is no
    // plain file name or a report that cannot be written.
    std::optional<std::filesystem::path> addCrashReport(const std::string& fileName, const std::string& text,
                                                        std::filesystem::file_time_type modified);

    // The application's own bundle (default: outside any bundle).
    bundle::Bundle mainBundle() const;
    void setMainBundle(bundle::Bundle bundle);

    // The updater: none by default (the "no controller" path); a test may supply one.
    using UpdaterFactory =
        std::function<std::shared_ptr<updates::UpdaterController>(std::shared_ptr<updates::UpdaterDelegate>)>;
    void setUpdaterFactory(UpdaterFactory factory);
    std::shared_ptr<updates::UpdaterController>
    makeUpdaterController(std::shared_ptr<updates::UpdaterDelegate> d);

private:
    class Program;
    std::shared_ptr<workspace::ApplicationDelegate> delegate() const;
    void answerReopen(bool hasVisibleWindows);
    void answerTerminate();
    struct HotKey {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        system::HotKeyID id;
        system::HotKeyHandler deliver;
    };
    // The application's hot key of that combination, or end; with lock_ held.
    std::map<std::uint64_t, HotKey>::const_iterator hotKeyFor(std::uint32_t keyCode,
                                                              std::uint32_t modifiers) const;
    struct OtherProcess {
        std::string name;
        bool ofThisUser = true;
    };

    mutable std::mutex lock_;
    std::vector<std::string> opened_;
    std::set<std::string> refusedSchemes_;
    std::vector<std::vector<std::string>> revealed_;
    std::map<std::string, BundleSpec, std::less<>> bundles_;
    std::optional<workspace::ActivationPolicy> policy_;
    std::shared_ptr<workspace::ApplicationDelegate> delegate_;
    std::vector<bool> reopenAnswers_;
    std::vector<workspace::TerminateReply> terminateAnswers_;
    std::map<std::filesystem::path, ProgramSpec> programs_;
    struct Started {
        std::shared_ptr<Program> program;
        system::LaunchSpec spec;
    };
    // By pid, which also orders them by start: pids only grow.
    std::map<int, Started> started_;
    std::map<int, OtherProcess> others_;
    int nextPid_ = 70000;
    system::LoginItemStatus loginStatus_ = system::LoginItemStatus::notRegistered;
    std::optional<std::string> loginError_;
    std::optional<signing::SigningInfo> ownSigning_ = signing::SigningInfo{};
    std::shared_ptr<system::HotKeyHandler> hotKeyHandler_;
    std::map<std::uint64_t, HotKey> hotKeys_;
    std::set<std::pair<std::uint32_t, std::uint32_t>> takenHotKeys_;
    std::uint64_t nextHotKey_ = 1;
    std::string osVersion_ = "Version 14.5 (Build 23F79)";
    std::set<std::filesystem::path> diskImages_;
    std::map<std::filesystem::path, std::filesystem::path> translocated_;
    bundle::Bundle mainBundle_;
    UpdaterFactory updaterFactory_;
    SimDisk disk_;
};

} // namespace platform::sim
