/*
 * Implements the Linux side of file locks, the process table, the account home and the boot time.
 * FileLock wraps one descriptor locked with flock. tryLock opens and locks the file;
 * namesLockedFile compares the locked file with what the path names; contents and record read and
 * rewrite the holder's note in place; takeBack puts a fresh locked copy at the path. The process
 * queries read /proc. processName feeds isProcess, which host::processIDs applies to each of this
 * user's processes. The move operations keep each descriptor owned by exactly one object, and
 * closing that descriptor releases the lock.
 */
#include "platform/system/System.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform::system {

namespace {
constexpr mode_t lockFileMode = 0644;
// How often a lock is taken again when its file keeps being replaced under it.
constexpr int lockAttempts = 8;
// A lock file holds a short note of its holder.
constexpr std::size_t lockTextLimit = 256;
// The kernel's short process name keeps at most this many bytes.
constexpr std::size_t shortNameLimit = 15;

// Reads until end of stream instead of trusting a file size, so /proc files of any reported size
// are read whole. A file that cannot be opened answers none.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The whole text must be a positive number: "42" gives 42, while "42a", "0", "-3", "self" and
// out-of-range values give none.
std::optional<int> parsePid(std::string_view text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// "/usr/bin/tool" gives "tool"; a text without a slash is returned as it is.
std::string baseName(std::string path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

FileLock FileLock::tryLock(const std::filesystem::path& path) {
    for (int attempt = 0;; ++attempt) {
        // Each attempt opens the path anew, so a file replaced since the last attempt is picked
        // up.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, lockFileMode);
        if (fd < 0) {
            return FileLock(-1, Outcome::openFailed, std::strerror(errno));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                // The descriptor stays open even though the lock is not held.
                return FileLock(fd, Outcome::heldByOther);
            }
            return FileLock(fd, Outcome::lockFailed, std::strerror(errno));
        }
        // When the path no longer names this file, `lock` is destroyed at the end of the
        // iteration. That closes its descriptor and releases the stale lock before the next open.
        FileLock lock(fd, Outcome::locked);
        if (lock.namesLockedFile(path)) {
            return lock;
        }
        // Deleted or replaced after the open: a lock on a file nobody else can find guards nothing.
        if (attempt + 1 == lockAttempts) {
            return FileLock(-1, Outcome::lockFailed, "the file keeps being replaced");
        }
    }
}

bool FileLock::namesLockedFile(const std::filesystem::path& path) const {
    struct stat held {};
    struct stat named {};
    // lstat does not follow links, so a link at the path never counts as naming the locked file. A
    // closed lock answers false.
    if (fd_ < 0 || ::fstat(fd_, &held) != 0 || ::lstat(path.c_str(), &named) != 0) {
        return false;
    }
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::string FileLock::contents() const {
    std::string text(lockTextLimit, '\0');
    // pread leaves the file offset untouched and reads at most 256 bytes. An error or an empty
    // file gives "".
    const auto n = fd_ < 0 ? -1 : ::pread(fd_, text.data(), text.size(), 0);
    text.resize(n > 0 ? std::size_t(n) : 0);
    return text;
}

void FileLock::record(std::string_view text) {
    // Truncating first keeps a shorter note from leaving the tail of a longer one: "abc" written
    // over "abcdef" reads "abc".
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) {
        return;
    }
    [[maybe_unused]] auto written = ::pwrite(fd_, text.data(), text.size(), 0);
}

bool FileLock::takeBack(const std::filesystem::path& path) {
    if (namesLockedFile(path)) {
        return true;
    }
    std::string name = path.string() + ".XXXXXX";
    // The fresh file goes beside the path, so the rename below stays on one filesystem.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Wrapped at once, so each early return closes the descriptor. The unlink removes the file's
    // name.
    FileLock fresh(fd, Outcome::locked);
    if (::fchmod(fd, lockFileMode) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::unlink(name.c_str());
        return false;
    }
    // Copies the current holder's note into the fresh file before it becomes visible at the path.
    fresh.record(contents());
    if (::rename(name.c_str(), path.c_str()) != 0) {
        ::unlink(name.c_str());
        return false;
    }
    *this = std::move(fresh);
    // Checked again because the path may have been replaced once more after the rename.
    return namesLockedFile(path);
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(other.fd_), outcome_(other.outcome_), error_(std::move(other.error_)) {
    // Only one object owns the descriptor, so only one closes it.
    other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // Closing the current descriptor releases any lock it held before another is adopted.
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.fd_;
        outcome_ = other.outcome_;
        error_ = std::move(other.error_);
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

ProcessState processState(int pid) {
    // kill() with 0 or a negative number addresses process groups: never a single process.
    if (pid <= 0) {
        return ProcessState::gone;
    }
    // Signal 0 sends nothing and only tests whether the process exists and may be signalled. EPERM
    // still proves that it exists.
    if (::kill(pid, 0) == 0) {
        return ProcessState::running;
    }
    return errno == EPERM ? ProcessState::notPermitted : ProcessState::gone;
}

bool processExists(int pid) {
    return processState(pid) != ProcessState::gone;
}

// comm holds at most 15 bytes plus a newline. A shorter name is complete. A name of exactly 15
// bytes may have been cut: "averyLongProgramName" appears as "averyLongProgra".
std::optional<std::string> processName(int pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const std::filesystem::path dir = "/proc/" + std::to_string(pid);
    auto comm = readFile(dir / "comm");
    if (!comm) {
        return std::nullopt;
    }
    if (!comm->empty() && comm->back() == '\n') {
        comm->pop_back();
    }
    if (comm->size() < shortNameLimit) {
        return comm;
    }
    // The short name may have been cut: complete it from the executable's path, else the first argument.
    std::error_code error;
    auto exe = std::filesystem::read_symlink(dir / "exe", error);
    if (!error) {
        auto name = baseName(exe.string());
        constexpr std::string_view deleted = " (deleted)";
        // The kernel appends " (deleted)" to the exe link when the executable has been removed;
        // the suffix is dropped before the prefix comparison.
        if (name.size() > deleted.size() && name.ends_with(deleted)) {
            name.resize(name.size() - deleted.size());
        }
        // The longer name is taken only when it begins with the short name, so a process running
        // some other binary keeps its short name.
        if (name.starts_with(*comm)) {
            return name;
        }
    }
    if (auto cmdline = readFile(dir / "cmdline")) {
        // cmdline holds the arguments separated by NUL bytes; only the first is used.
        auto name = baseName(cmdline->substr(0, cmdline->find('\0')));
        if (name.starts_with(*comm)) {
            return name;
        }
    }
    return comm;
}

std::optional<std::map<std::string, std::string>> processEnvironment(int pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const auto text = readFile("/proc/" + std::to_string(pid) + "/environ");
    if (!text) {
        return std::nullopt;
    }
    std::map<std::string, std::string> variables;
    std::string_view rest = *text;
    while (!rest.empty()) {
        // The last entry may lack a trailing NUL; find then answers npos, and the min clamps it to
        // the text's end.
        const auto end = std::min(rest.find('\0'), rest.size());
        const auto entry = rest.substr(0, end);
        if (const auto equals = entry.find('='); equals != std::string_view::npos) {
            // The split is at the first '=': "X=a=b" gives X → "a=b". emplace keeps the first of
            // any duplicate names, and entries without '=' are skipped.
            variables.emplace(entry.substr(0, equals), entry.substr(equals + 1));
        }
        // Skips the NUL as well, without passing the end after the last entry.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return variables;
}

int currentProcessID() {
    return static_cast<int>(::getpid());
}

bool isProcess(int pid, std::string_view name) {
    const auto actual = processName(pid);
    return actual && *actual == name;
}

std::vector<int> host::processIDs(std::string_view name) {
    std::vector<int> pids;
    std::error_code error;
    const uid_t user = ::getuid();
    // A failure to list /proc ends the loop at once and answers an empty list. Entries such as
    // "self" fail parsePid and are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        auto pid = parsePid(entry.path().filename().string());
        // A process's folder belongs to the user it runs as: other users' processes are left out.
        struct stat owner {};
        if (pid && ::stat(entry.path().c_str(), &owner) == 0 && owner.st_uid == user) {
            pids.push_back(*pid);
        }
    }
    // Sorted before filtering, so the result is in ascending order.
    std::sort(pids.begin(), pids.end());
    std::vector<int> matching;
    std::copy_if(pids.begin(), pids.end(), std::back_inserter(matching),
                 [&](int pid) { return isProcess(pid, name); });
    return matching;
}

std::optional<std::chrono::system_clock::time_point> bootTime() {
    std::ifstream in("/proc/stat");
    std::string key;
    // Reads the first word of each line and skips the rest of that line. The "btime" line's number
    // is seconds since the epoch.
    while (in >> key) {
        if (key == "btime") {
            long long seconds = 0;
            if (in >> seconds && seconds > 0) {
                return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
            }
            return std::nullopt;
        }
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> accountHome() {
    // Uses the user database instead of the HOME variable, so the answer does not depend on the
    // environment.
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return std::filesystem::path(pw->pw_dir);
    }
    return std::nullopt;
}

} // namespace platform::system
