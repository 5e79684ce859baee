/*
 * Starts programs with posix_spawn after checking the executable, then wraps each pid in a Child
 * that watches for the process's exit. Whichever comes first, the exit watch or waitUntilExit,
 * reaps the child under its lock. The status is recorded once, waiters are woken, and the
 * termination handler runs once outside the lock. Child holds a strong reference to itself until
 * it is reaped, so callers may drop the result without losing the handler.
 */
#include "platform/system/ChildProcess.h"

#include "platform/dispatch/SourceWatcher.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>

extern char** environ;

namespace platform::system {

namespace {

ExitStatus statusOf(int raw) {
    if (WIFSIGNALED(raw)) {
        // A child ended by a signal reports code 0 and that signal; otherwise it reports the exit
        // code with signal 0.
        return ExitStatus{.code = 0, .signal = WTERMSIG(raw)};
    }
    return ExitStatus{.code = WEXITSTATUS(raw), .signal = 0};
}

// One started child. It keeps itself alive until the child has been reaped.
class Child : public Process, public std::enable_shared_from_this<Child> {
public:
    Child(int pid, TerminationHandler onExit) : pid_(pid), onExit_(std::move(onExit)) {}

    void watch() {
        // Needs shared ownership already, so it runs after make_shared; the callback captures a
        // weak pointer because watch_ is owned by the child, and a strong capture would keep the
        // child alive for ever.
        self_ = shared_from_this();
        std::weak_ptr<Child> weak = self_;
        watch_ = detail::watchProcessExit(pid_, [weak] {
            if (auto child = weak.lock()) {
                child->reap();
            }
        });
    }

    int pid() const override { return pid_; }

    std::optional<ExitStatus> exitStatus() const override {
        std::lock_guard guard(lock_);
        return status_;
    }

    ExitStatus waitUntilExit() override {
        {
            std::lock_guard guard(lock_);
            if (status_) {
                return *status_;
            }
        }
        // Waits for the end without reaping, so the one reaper below stays the only one.
        siginfo_t info{};
        // WNOWAIT leaves the child unreaped, so reap can still collect its status with waitpid.
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        reap();
        std::unique_lock guard(lock_);
        // Covers another thread being inside reap: this one waits until the status is recorded.
        ended_.wait(guard, [this] { return status_.has_value(); });
        return *status_;
    }

private:
    void reap() {
        // Resetting self_ below may drop the last other reference; this one keeps the object alive
        // until reap returns.
        auto keep = shared_from_this();
        TerminationHandler handler;
        ExitStatus status;
        {
            std::lock_guard guard(lock_);
            if (status_) {
                return;
            }
            int raw = 0;
            // WNOHANG returns 0 while the child still runs, so an early watch event changes
            // nothing.
            if (::waitpid(pid_, &raw, WNOHANG) != pid_) {
                return; // not ended yet
            }
            status_ = status = statusOf(raw);
            // Moving the handler out makes it run once; it is called after the lock is released so
            // it may query exitStatus.
            handler = std::move(onExit_);
            self_.reset();
        }
        ended_.notify_all();
        if (handler) {
            handler(pid_, status);
        }
    }

    const int pid_;
    TerminationHandler onExit_;
    mutable std::mutex lock_;
    std::condition_variable ended_;
    std::optional<ExitStatus> status_;
    std::shared_ptr<Child> self_;
    std::shared_ptr<void> watch_;
};

LaunchResult refused(std::string why) {
    return LaunchResult{nullptr, std::move(why)};
}

} // namespace

std::optional<std::string> executableProblem(const std::filesystem::path& path, bool followLinks) {
    if (!path.is_absolute()) {
        return "not an absolute path: " + path.string();
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return path.string() + ": " + std::strerror(errno);
    }
    if (S_ISLNK(info.st_mode)) {
        // With followLinks, a link is accepted when its target is an executable regular file.
        if (!followLinks) {
            return path.string() + ": a symbolic link where a program was expected";
        }
        if (::stat(path.c_str(), &info) != 0) {
            return path.string() + ": " + std::strerror(errno);
        }
    }
    if (!S_ISREG(info.st_mode)) {
        return path.string() + ": not a regular file";
    }
    if (::access(path.c_str(), X_OK) != 0) {
        return path.string() + ": not executable";
    }
    return std::nullopt;
}

LaunchResult spawnChild(const LaunchSpec& spec, TerminationHandler onExit) {
    if (auto problem = executableProblem(spec.executable, spec.followLinks)) {
        return refused(*problem);
    }
    if (spec.requirement) {
        return refused(spec.executable.string() + ": launch requirements cannot be checked on this platform");
    }
    std::vector<std::string> words;
    // argv[0] is the program's file name; words owns the strings argv points into until the spawn
    // returns.
    words.push_back(spec.executable.filename().string());
    words.insert(words.end(), spec.arguments.begin(), spec.arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    // Every signal gets its default disposition and none is blocked in the child; a detached child
    // also starts a new session.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (spec.detached) {
        flags |= POSIX_SPAWN_SETSID;
    }
    posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, spec.executable.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return refused(spec.executable.string() + ": " + std::strerror(error));
    }
    auto child = std::make_shared<Child>(pid, std::move(onExit));
    child->watch();
    return LaunchResult{child, std::nullopt};
}

} // namespace platform::system
