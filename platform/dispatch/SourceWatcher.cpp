/*
 * Watches signals and process ends for the whole process on one background thread. A signal
 * handler writes the signal number as one byte into a non-blocking self-pipe; the thread polls
 * that pipe, a control pipe that wake() writes whenever registrations change, and one pidfd per
 * watched process, then runs the matching callbacks outside the lock. Watchers hold registrations
 * weakly, so dropping the returned pointer ends the watch, and its destructor wakes the thread to
 * prune it. A signal that arrives with no live watch is remembered and given to the first watch
 * made later for that number.
 */
#include "platform/dispatch/SourceWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace platform::detail {

namespace {

std::atomic<int> signalPipeWrite{-1};
// False once the watcher is destroyed at exit: a registration released later must not wake it.
std::atomic<bool> watcherAlive{false};

// Runs in signal context, so it only writes one byte to the pipe and restores errno for the
// interrupted code; when the pipe is full the non-blocking write fails and that arrival is lost.
extern "C" void onSignal(int signal) {
    const int saved = errno;
    const int fd = signalPipeWrite.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

// The registration object callers hold; when its last reference goes, released wakes the watcher
// thread so that prune() drops the expired entry.
struct Watch {
    dispatch::Task onEvent;
    std::function<void()> released;
    ~Watch() {
        if (released) {
            released();
        }
    }
};

int openPidfd(int pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// A process without a pidfd (old kernels) is polled with the null signal.
constexpr int fallbackPollMs = 100;

class Watcher {
public:
    static Watcher& shared() {
        static Watcher watcher;
        return watcher;
    }

    // A signal recorded as unclaimed before this registration makes the new callback run once at
    // once, on the calling thread and after the lock is released.
    std::shared_ptr<void> signal(int number, dispatch::Task onEvent) {
        auto watch = makeWatch(std::move(onEvent));
        bool arrivedBefore = false;
        {
            std::lock_guard lock(lock_);
            install(number);
            signals_[number].push_back(watch);
            arrivedBefore = unclaimed_.erase(number) > 0;
        }
        wake();
        if (arrivedBefore) {
            watch->onEvent();
        }
        return watch;
    }

    // Installs the handler without a watch, so the signal is caught and recorded as unclaimed
    // instead of taking its default action.
    void hold(int number) {
        std::lock_guard lock(lock_);
        install(number);
    }

    std::shared_ptr<void> process(int pid, dispatch::Task onEvent) {
        auto watch = makeWatch(std::move(onEvent));
        const int fd = openPidfd(pid);
        // Only ESRCH fires at once; any other failure leaves fd negative, and the process is then
        // checked with kill(pid, 0) on each fallback poll timeout.
        if (fd < 0 && errno == ESRCH) {
            // Already gone: the source fires at once rather than never.
            watch->onEvent();
            return watch;
        }
        {
            std::lock_guard lock(lock_);
            processes_.push_back(Process{pid, fd, watch});
        }
        wake();
        return watch;
    }

    ~Watcher() {
        // Cleared first so that registrations released during or after teardown do not write to
        // pipes about to be closed.
        watcherAlive.store(false);
        {
            std::lock_guard lock(lock_);
            stopping_ = true;
        }
        wake();
        if (thread_.joinable()) {
            thread_.join();
        }
        signalPipeWrite.store(-1);
        for (int fd : {control_[0], control_[1], signalPipe_[0], signalPipe_[1]}) {
            ::close(fd);
        }
        for (auto& process : processes_) {
            if (process.fd >= 0) {
                ::close(process.fd);
            }
        }
    }

private:
    struct Process {
        int pid;
        int fd;
        std::weak_ptr<Watch> watch;
    };

    Watcher() {
        [[maybe_unused]] int a = ::pipe2(control_, O_CLOEXEC | O_NONBLOCK);
        [[maybe_unused]] int b = ::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK);
        signalPipeWrite.store(signalPipe_[1]);
        watcherAlive.store(true);
        thread_ = std::thread([this] { loop(); });
    }

    std::shared_ptr<Watch> makeWatch(dispatch::Task onEvent) {
        auto watch = std::make_shared<Watch>();
        watch->onEvent = std::move(onEvent);
        // Captures this, so it relies on watcherAlive to skip wake() once the watcher is gone.
        watch->released = [this] {
            if (watcherAlive.load()) {
                wake();
            }
        };
        return watch;
    }

    void wake() {
        const unsigned char byte = 0;
        [[maybe_unused]] auto written = ::write(control_[1], &byte, 1);
    }

    static void drainPipe(int fd, std::vector<unsigned char>* into) {
        unsigned char buffer[64];
        for (;;) {
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            if (into) {
                into->insert(into->end(), buffer, buffer + n);
            }
        }
    }

    void loop() {
        for (;;) {
            // The two pipes always take indexes 0 and 1; the scan of ended processes starts at
            // index 2 on that basis.
            std::vector<pollfd> fds{{control_[0], POLLIN, 0}, {signalPipe_[0], POLLIN, 0}};
            std::vector<int> pids;
            // When any process lacks a pidfd, poll times out after fallbackPollMs instead of
            // waiting forever, so deliver() gets a chance to check it with kill.
            bool fallback = false;
            {
                std::lock_guard lock(lock_);
                if (stopping_) {
                    return;
                }
                prune();
                for (auto& process : processes_) {
                    if (process.fd >= 0) {
                        fds.push_back({process.fd, POLLIN, 0});
                        pids.push_back(process.pid);
                    } else {
                        fallback = true;
                    }
                }
            }
            ::poll(fds.data(), fds.size(), fallback ? fallbackPollMs : -1);
            // Control bytes carry no data; they only end the poll so the lists are rebuilt.
            drainPipe(control_[0], nullptr);
            std::vector<unsigned char> arrived;
            drainPipe(signalPipe_[0], &arrived);
            std::set<int> ended;
            // Any returned event on a pidfd, not only POLLIN, counts as that process having ended.
            for (std::size_t i = 2; i < fds.size(); ++i) {
                if (fds[i].revents != 0) {
                    ended.insert(fds[i].fd);
                }
            }
            deliver(arrived, ended);
        }
    }

    // Under lock_: from now on the signal comes to this watcher instead of ending the process.
    void install(int number) {
        // The handler is installed once per signal number; SA_RESTART lets system calls
        // interrupted by it resume.
        if (installed_.insert(number).second) {
            struct sigaction action {};
            action.sa_handler = onSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(number, &action, nullptr);
        }
    }

    // Under lock_: forgets watches whose registrations are gone.
    void prune() {
        for (auto& [number, list] : signals_) {
            std::erase_if(list, [](const auto& weak) { return weak.expired(); });
        }
        std::erase_if(processes_, [](const Process& p) {
            if (!p.watch.expired()) {
                return false;
            }
            if (p.fd >= 0) {
                ::close(p.fd);
            }
            return true;
        });
    }

    void deliver(const std::vector<unsigned char>& arrived, const std::set<int>& endedFds) {
        std::vector<std::shared_ptr<Watch>> due;
        {
            std::lock_guard lock(lock_);
            // Each byte is handled on its own, so a signal that arrived twice runs every live
            // callback twice.
            for (auto number : arrived) {
                bool claimed = false;
                for (auto& weak : signals_[number]) {
                    if (auto watch = weak.lock()) {
                        due.push_back(watch);
                        claimed = true;
                    }
                }
                if (!claimed) {
                    unclaimed_.insert(number);
                }
            }
            std::erase_if(processes_, [&](const Process& p) {
                // For a process without a pidfd (fd -1), kill returning -1 with ESRCH means it has
                // ended; any other result keeps it watched.
                const bool ended =
                    p.fd >= 0 ? endedFds.count(p.fd) > 0 : (::kill(p.pid, 0) != 0 && errno == ESRCH);
                if (!ended) {
                    return false;
                }
                if (auto watch = p.watch.lock()) {
                    due.push_back(watch);
                }
                if (p.fd >= 0) {
                    ::close(p.fd);
                }
                return true;
            });
        }
        // Run without the lock so that a callback may register or release watches.
        for (auto& watch : due) {
            watch->onEvent();
        }
        // Released outside the lock: the last reference may wake this very watcher.
        due.clear();
    }

    std::mutex lock_;
    int control_[2] = {-1, -1};
    int signalPipe_[2] = {-1, -1};
    std::thread thread_;
    bool stopping_ = false;
    std::set<int> installed_;
    // Signals that arrived while no source watched them: the first source made for one gets it.
    std::set<int> unclaimed_;
    // Held weakly so that the watcher never keeps a registration alive.
    std::map<int, std::vector<std::weak_ptr<Watch>>> signals_;
    std::vector<Process> processes_;
};

} // namespace

// The first call of any of these entry points builds the shared watcher, which opens both pipes
// and starts the thread.
std::shared_ptr<void> watchSignal(int signal, dispatch::Task onEvent) {
    return Watcher::shared().signal(signal, std::move(onEvent));
}

std::shared_ptr<void> watchProcessExit(int pid, dispatch::Task onEvent) {
    return Watcher::shared().process(pid, std::move(onEvent));
}

void holdSignal(int signal) {
    Watcher::shared().hold(signal);
}

} // namespace platform::detail
