/*
 * Simulates the operating-system services a desktop application asks for, so that tests can script
 * the answers and read back what the application did. All recorded state sits behind the single
 * mutex lock_. Callbacks supplied by the application or the test are copied out under that lock
 * and then called after it is released, so they may call back into these services. These callbacks
 * include termination handlers, delegate hooks, hot-key handlers and the updater factory.
 * Launching a program checks the scripts stored by setProgram; the disk's tool then runs only when
 * that script ends the program with success. Lifecycle requests and some hot-key presses are
 * answered later on the main dispatch queue.
 */
#include "platform/sim/SimServices.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/system/SafeFile.h"
#include "platform/system/SystemFacts.h"

#include <algorithm>
#include <condition_variable>

namespace platform::sim {

// Takes the text after the last slash. For example, "/Applications/Foo.app" gives "Foo.app", a
// path with no slash comes back whole, and a trailing slash gives an empty string.
std::string lastPathComponent(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A started program: ends when the test ends it, or at once when the test scripted it to.
class SimServices::Program : public system::Process {
public:
    Program(int pid, system::TerminationHandler onExit) : pid_(pid), onExit_(std::move(onExit)) {}
    int pid() const override { return pid_; }
    std::optional<system::ExitStatus> exitStatus() const override {
        std::lock_guard guard(lock_);
        return status_;
    }
    // Blocks until end() stores a status. The predicate makes spurious wakeups go back to waiting.
    system::ExitStatus waitUntilExit() override {
        std::unique_lock guard(lock_);
        ended_.wait(guard, [this] { return status_.has_value(); });
        return *status_;
    }
    // Ends the program once; the handler runs on the caller's thread.
    void end(system::ExitStatus status) {
        // The handler is moved out under the lock, so it runs at most once even if end races with
        // itself. It is called only after the lock is released, because the handler may call
        // exitStatus(), which takes the same non-recursive mutex.
        system::TerminationHandler handler;
        {
            std::lock_guard guard(lock_);
            // A program that has already ended keeps its first status, and a later end is ignored.
            if (status_) {
                return;
            }
            status_ = status;
            handler = std::move(onExit_);
        }
        ended_.notify_all();
        if (handler) {
            handler(pid_, status);
        }
    }

private:
    const int pid_;
    system::TerminationHandler onExit_;
    mutable std::mutex lock_;
    std::condition_variable ended_;
    std::optional<system::ExitStatus> status_;
};

// The scheme is the text before the first colon. An address with no colon, or with a refused
// scheme, answers false and is not recorded in opened_.
bool SimServices::openURL(std::string_view url) {
    std::lock_guard guard(lock_);
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || refusedSchemes_.count(std::string(url.substr(0, colon)))) {
        return false;
    }
    opened_.emplace_back(url);
    return true;
}

std::vector<std::string> SimServices::openedURLs() const {
    std::lock_guard guard(lock_);
    return opened_;
}

void SimServices::refuseScheme(std::string scheme) {
    std::lock_guard guard(lock_);
    refusedSchemes_.insert(std::move(scheme));
}

void SimServices::reveal(const std::vector<std::string>& paths) {
    std::lock_guard guard(lock_);
    revealed_.push_back(paths);
}

std::vector<std::vector<std::string>> SimServices::revealed() const {
    std::lock_guard guard(lock_);
    return revealed_;
}

void SimServices::addBundle(const std::string& path, BundleSpec spec) {
    std::lock_guard guard(lock_);
    bundles_[path] = std::move(spec);
}

std::optional<std::string> SimServices::bundleIdentifier(std::string_view path) const {
    std::lock_guard guard(lock_);
    // bundles_ uses a transparent comparator, so it can be searched with the string_view directly.
    const auto it = bundles_.find(path);
    return it == bundles_.end() ? std::nullopt : it->second.bundleID;
}

// The lock is held only for the lookup. A bundle with no display name, or a path with no bundle,
// falls back to the file name: "/Applications/Foo.app" gives "Foo", while "notes.txt" stays
// "notes.txt".
std::string SimServices::displayName(std::string_view path) const {
    {
        std::lock_guard guard(lock_);
        const auto it = bundles_.find(path);
        if (it != bundles_.end() && it->second.displayName) {
            return *it->second.displayName;
        }
    }
    auto name = lastPathComponent(path);
    if (name.ends_with(".app")) {
        name.resize(name.size() - 4);
    }
    return name;
}

bool SimServices::isFilePackage(std::string_view path) const {
    std::lock_guard guard(lock_);
    return bundles_.find(path) != bundles_.end();
}

void SimServices::setActivationPolicy(workspace::ActivationPolicy policy) {
    std::lock_guard guard(lock_);
    policy_ = policy;
}

std::optional<workspace::ActivationPolicy> SimServices::requestedPolicy() const {
    std::lock_guard guard(lock_);
    return policy_;
}

void SimServices::setApplicationDelegate(workspace::ApplicationDelegate delegate) {
    std::lock_guard guard(lock_);
    // The delegate is kept behind a shared_ptr. This lets answerReopen and answerTerminate copy it
    // out and call it unlocked, and a replacement made meanwhile does not destroy the copy in use.
    delegate_ = std::make_shared<workspace::ApplicationDelegate>(std::move(delegate));
}

void SimServices::requestReopen(bool hasVisibleWindows) {
    // Holds only a weak pointer to this object. If the services are gone when the main queue runs
    // the block, the request is dropped with no answer recorded. An object not owned by a
    // shared_ptr also yields an empty weak pointer.
    dispatch::async(dispatch::mainQueue(), [weak = weak_from_this(), hasVisibleWindows] {
        if (auto self = weak.lock()) {
            self->answerReopen(hasVisibleWindows);
        }
    });
}

std::shared_ptr<workspace::ApplicationDelegate> SimServices::delegate() const {
    std::lock_guard guard(lock_);
    return delegate_;
}

void SimServices::answerReopen(bool hasVisibleWindows) {
    const auto delegate = this->delegate();
    // Without a delegate or without its shouldHandleReopen hook, the reopen is handled and true is
    // recorded.
    const bool answer =
        delegate && delegate->shouldHandleReopen ? delegate->shouldHandleReopen(hasVisibleWindows) : true;
    std::lock_guard guard(lock_);
    reopenAnswers_.push_back(answer);
}

void SimServices::requestTerminate() {
    dispatch::async(dispatch::mainQueue(), [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->answerTerminate();
        }
    });
}

void SimServices::answerTerminate() {
    const auto delegate = this->delegate();
    // Without a shouldTerminate hook, termination proceeds at once.
    const auto answer =
        delegate && delegate->shouldTerminate ? delegate->shouldTerminate() : workspace::TerminateReply::now;
    std::lock_guard guard(lock_);
    terminateAnswers_.push_back(answer);
}

std::vector<bool> SimServices::reopenAnswers() const {
    std::lock_guard guard(lock_);
    return reopenAnswers_;
}

std::vector<workspace::TerminateReply> SimServices::terminateAnswers() const {
    std::lock_guard guard(lock_);
    return terminateAnswers_;
}

void SimServices::setProgram(const std::filesystem::path& executable, ProgramSpec spec) {
    std::lock_guard guard(lock_);
    programs_[executable] = std::move(spec);
}

// Fails without starting anything in three cases: the executable has no script, the script says it
// cannot start, or a requirement is given that the scripted signature does not meet. The signature
// must exist and match both the team and the signing identifier.
system::LaunchResult SimServices::launch(const system::LaunchSpec& spec, system::TerminationHandler onExit) {
    std::shared_ptr<Program> program;
    std::optional<system::ExitStatus> endsAt;
    {
        std::lock_guard guard(lock_);
        const auto known = programs_.find(spec.executable);
        if (known == programs_.end()) {
            return {nullptr, spec.executable.string() + ": No such file or directory"};
        }
        const ProgramSpec& behaviour = known->second;
        if (behaviour.cannotStart) {
            return {nullptr, *behaviour.cannotStart};
        }
        if (spec.requirement) {
            const auto& signature = behaviour.signing;
            if (!signature || signature->teamIdentifier != spec.requirement->teamIdentifier ||
                signature->identifier != spec.requirement->signingIdentifier) {
                return {nullptr,
                        spec.executable.string() + ": the program does not meet its launch requirement"};
            }
        }
        // Pids share one counter with addProcess and only grow, so started and added processes
        // never collide.
        const int pid = nextPid_++;
        program = std::make_shared<Program>(pid, std::move(onExit));
        // The program is recorded before it may end, so startedPrograms() already lists it when
        // the termination handler runs.
        started_[pid] = {program, spec};
        endsAt = behaviour.exitsWith;
    }
    // Only a scripted success lets the disk's tool do its work. The tool's own status then
    // replaces it, for example 1 when the copy cannot be made. A program that is not one of the
    // disk's tools keeps its scripted status.
    if (endsAt && endsAt->succeeded()) {
        endsAt = disk_.runTool(spec).value_or(*endsAt);
    }
    // Ending happens outside lock_, because end() runs the termination handler synchronously on
    // the launching thread before launch returns.
    if (endsAt) {
        program->end(*endsAt);
    }
    return {program, std::nullopt};
}

std::vector<StartedProgram> SimServices::startedPrograms() const {
    std::lock_guard guard(lock_);
    std::vector<StartedProgram> list;
    for (const auto& [pid, started] : started_) {
        list.push_back({pid, started.spec, started.program->exitStatus()});
    }
    return list;
}

// An unknown pid is ignored. Ending the same program twice keeps the first status, because
// Program::end returns early.
void SimServices::endProgram(int pid, system::ExitStatus status) {
    std::shared_ptr<Program> program;
    {
        std::lock_guard guard(lock_);
        const auto it = started_.find(pid);
        if (it == started_.end()) {
            return;
        }
        program = it->second.program;
    }
    program->end(status);
}

int SimServices::addProcess(std::string name, bool ofThisUser) {
    std::lock_guard guard(lock_);
    const int pid = nextPid_++;
    others_[pid] = {std::move(name), ofThisUser};
    return pid;
}

void SimServices::removeProcess(int pid) {
    std::lock_guard guard(lock_);
    others_.erase(pid);
}

// Added processes count only when they belong to this user. Started programs count only while they
// have no exit status, and they are matched by the executable's file name. Sorting merges the two
// maps, for example added 70001 and started 70000 give [70000, 70001].
std::vector<int> SimServices::processIDs(std::string_view name) const {
    std::lock_guard guard(lock_);
    std::vector<int> pids;
    for (const auto& [pid, other] : others_) {
        if (other.ofThisUser && other.name == name) {
            pids.push_back(pid);
        }
    }
    for (const auto& [pid, started] : started_) {
        if (!started.program->exitStatus() && started.spec.executable.filename() == name) {
            pids.push_back(pid);
        }
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

system::LoginItemStatus SimServices::loginItemStatus() const {
    std::lock_guard guard(lock_);
    return loginStatus_;
}

void SimServices::setLoginItemStatus(system::LoginItemStatus status) {
    std::lock_guard guard(lock_);
    loginStatus_ = status;
}

void SimServices::setLoginItemError(std::optional<std::string> error) {
    std::lock_guard guard(lock_);
    loginError_ = std::move(error);
}

// A set error makes every register and unregister fail with the same text until it is cleared with
// none. The status is left unchanged on failure.
std::optional<std::string> SimServices::registerLoginItem() {
    std::lock_guard guard(lock_);
    if (loginError_) {
        return loginError_;
    }
    loginStatus_ = system::LoginItemStatus::enabled;
    return std::nullopt;
}

std::optional<std::string> SimServices::unregisterLoginItem() {
    std::lock_guard guard(lock_);
    if (loginError_) {
        return loginError_;
    }
    loginStatus_ = system::LoginItemStatus::notRegistered;
    return std::nullopt;
}

void SimServices::setOwnSigning(std::optional<signing::SigningInfo> info) {
    std::lock_guard guard(lock_);
    ownSigning_ = std::move(info);
}

std::optional<signing::SigningInfo> SimServices::ownSigning() const {
    std::lock_guard guard(lock_);
    return ownSigning_;
}

// The disk is asked first, without lock_, since it keeps its own lock. An outer value means a
// bundle is at the path. Its answer wins even when the bundle has no signature, and only otherwise
// are the program scripts consulted.
std::optional<signing::SigningInfo> SimServices::signingInformation(const std::filesystem::path& path) const {
    if (auto bundle = disk_.signingOf(path)) {
        return *bundle;
    }
    std::lock_guard guard(lock_);
    const auto it = programs_.find(path);
    return it == programs_.end() ? std::nullopt : it->second.signing;
}

std::optional<std::string> SimServices::checkRequirement(const std::filesystem::path& path) {
    if (auto bundle = disk_.checkOf(path)) {
        return *bundle;
    }
    std::lock_guard guard(lock_);
    const auto it = programs_.find(path);
    if (it == programs_.end() || !it->second.signing) {
        // A path with no program script counts as unreadable, just like a script without a
        // signature.
        return path.string() + ": the code's signature cannot be read";
    }
    if (!it->second.meetsRequirements) {
        return path.string() + ": the code does not satisfy the requirement";
    }
    return std::nullopt;
}

// A linear search over the combinations; the map is keyed by reference, not by key combination.
std::map<std::uint64_t, SimServices::HotKey>::const_iterator
SimServices::hotKeyFor(std::uint32_t keyCode, std::uint32_t modifiers) const {
    return std::find_if(hotKeys_.begin(), hotKeys_.end(), [&](const auto& entry) {
        return entry.second.keyCode == keyCode && entry.second.modifiers == modifiers;
    });
}

void SimServices::installHotKeyHandler(system::HotKeyHandler handler) {
    std::lock_guard guard(lock_);
    hotKeyHandler_ = std::make_shared<system::HotKeyHandler>(std::move(handler));
}

system::HotKeyRegistration SimServices::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                       const system::HotKeyID& id,
                                                       system::HotKeyHandler deliver) {
    std::lock_guard guard(lock_);
    // A combination is refused when the application already holds it, or when takeHotKey marked it
    // as held by another application.
    if (hotKeyFor(keyCode, modifiers) != hotKeys_.end() || takenHotKeys_.count({keyCode, modifiers})) {
        return {system::hotKeyTaken, std::nullopt};
    }
    // References start at 1 and are never reused, so unregistering a stale reference cannot remove
    // a newer hot key.
    const auto reference = nextHotKey_++;
    hotKeys_[reference] = {keyCode, modifiers, id, std::move(deliver)};
    return {system::hotKeyOK, reference};
}

void SimServices::unregisterHotKey(std::uint64_t reference) {
    std::lock_guard guard(lock_);
    hotKeys_.erase(reference);
}

void SimServices::takeHotKey(std::uint32_t keyCode, std::uint32_t modifiers, bool taken) {
    std::lock_guard guard(lock_);
    if (taken) {
        takenHotKeys_.insert({keyCode, modifiers});
    } else {
        takenHotKeys_.erase({keyCode, modifiers});
    }
}

// Pressing a combination that another application took, but this one never registered, answers
// false.
bool SimServices::pressHotKey(std::uint32_t keyCode, std::uint32_t modifiers) {
    std::shared_ptr<system::HotKeyHandler> handler;
    system::HotKeyHandler deliver;
    system::HotKeyID id;
    {
        std::lock_guard guard(lock_);
        const auto it = hotKeyFor(keyCode, modifiers);
        if (it == hotKeys_.end()) {
            return false;
        }
        handler = hotKeyHandler_;
        deliver = it->second.deliver;
        id = it->second.id;
    }
    // A per-key deliver callback runs synchronously on the pressing thread, and the installed
    // handler is then skipped. Without either, the press still answers true and nothing runs.
    if (deliver) {
        deliver(id);
    } else if (handler) {
        dispatch::async(dispatch::mainQueue(), [handler, id] { (*handler)(id); });
    }
    return true;
}

std::size_t SimServices::registeredHotKeys() const {
    std::lock_guard guard(lock_);
    return hotKeys_.size();
}

std::string SimServices::osVersionString() const {
    std::lock_guard guard(lock_);
    return osVersion_;
}

void SimServices::setOSVersionString(std::string text) {
    std::lock_guard guard(lock_);
    osVersion_ = std::move(text);
}

bool SimServices::isDiskImage(const std::filesystem::path& volume) const {
    std::lock_guard guard(lock_);
    return diskImages_.count(volume) > 0;
}

void SimServices::setDiskImage(const std::filesystem::path& volume, bool diskImage) {
    std::lock_guard guard(lock_);
    if (diskImage) {
        diskImages_.insert(volume);
    } else {
        diskImages_.erase(volume);
    }
}

// A bundle with no translocation recorded is answered unchanged.
std::filesystem::path SimServices::untranslocatedPath(const std::filesystem::path& bundle) const {
    std::lock_guard guard(lock_);
    const auto it = translocated_.find(bundle);
    return it == translocated_.end() ? bundle : it->second;
}

void SimServices::setTranslocated(const std::filesystem::path& translocated,
                                  const std::filesystem::path& original) {
    std::lock_guard guard(lock_);
    translocated_[translocated] = original;
}

std::optional<std::filesystem::path> SimServices::addCrashReport(const std::string& fileName,
                                                                 const std::string& text,
                                                                 std::filesystem::file_time_type modified) {
    const auto folder = system::host::crashReportsFolder();
    // Rejecting empty names, "." and "..", and any name with a slash keeps the report directly
    // inside the crash report folder.
    if (!folder || fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find('/') != std::string::npos) {
        return std::nullopt;
    }
    const auto report = *folder / fileName;
    // A truthy answer from writeFileAtomically is treated as a write failure.
    if (system::writeFileAtomically(report, text)) {
        return std::nullopt;
    }
    std::error_code ec;
    // The modification time is set afterwards. If that fails, the answer is none even though the
    // file has already been written.
    std::filesystem::last_write_time(report, modified, ec);
    return ec ? std::nullopt : std::optional(report);
}

bundle::Bundle SimServices::mainBundle() const {
    std::lock_guard guard(lock_);
    return mainBundle_;
}

void SimServices::setMainBundle(bundle::Bundle bundle) {
    std::lock_guard guard(lock_);
    mainBundle_ = std::move(bundle);
}

void SimServices::setUpdaterFactory(UpdaterFactory factory) {
    std::lock_guard guard(lock_);
    updaterFactory_ = std::move(factory);
}

std::shared_ptr<updates::UpdaterController>
SimServices::makeUpdaterController(std::shared_ptr<updates::UpdaterDelegate> delegate) {
    // The factory is copied under the lock and called outside it. When no factory is set, the
    // answer is null.
    UpdaterFactory factory;
    {
        std::lock_guard guard(lock_);
        factory = updaterFactory_;
    }
    return factory ? factory(std::move(delegate)) : nullptr;
}

} // namespace platform::sim
