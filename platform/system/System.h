#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Operating-system services outside the desktop: file locks, the process table, the account and the boot
// time.
// (The system log is platform/system/SystemLog.h.)
namespace platform::system {

// An exclusive, non-blocking lock on a whole file, held for as long as the object lives (closing the
// descriptor releases it). The file is opened read-write, created with mode 0644 when missing, never through
// a symbolic link and closed on exec.
class FileLock {
public:
    enum class Outcome {
        locked,      // this process holds the lock
        heldByOther, // another open descriptor (another process) holds it
        openFailed,  // the file could not be opened (missing folder, a symbolic link, no permission)
        lockFailed,  // opened, but the system refused the lock for another reason than a holder
    };

    // Tries once, without waiting. The descriptor stays open in every outcome but openFailed. A lock is only
    // reported as held while the path still names the locked file: a file deleted or replaced between the
    // open and the lock is opened and locked again.
    static FileLock tryLock(const std::filesystem::path& path);

    Outcome outcome() const { return outcome_; }
    bool held() const { return outcome_ == Outcome::locked; }
    // The system's words for openFailed and lockFailed; empty otherwise.
    const std::string& error() const { return error_; }

    // Whether `path` names the file this lock holds (the same device and inode): the file may have been
    // deleted or replaced since.
    bool namesLockedFile(const std::filesystem::path& path) const;
    // The locked file's text (the first few hundred bytes), and replacing it: a holder notes itself there.
    std::string contents() const;
    void record(std::string_view text);
    // Makes `path` name this lock's file again: a fresh file with the same text, locked, then renamed over
    // whatever stands at the path. The old file is released. Whether the path names a held file afterwards.
    bool takeBack(const std::filesystem::path& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    FileLock(int fd, Outcome outcome, std::string error = {})
        : fd_(fd), outcome_(outcome), error_(std::move(error)) {}
    int fd_ = -1;
    Outcome outcome_ = Outcome::openFailed;
    std::string error_;
};

// Whether a process exists, as the null signal tells it.
enum class ProcessState {
    running,      // exists, and this process may signal it
    notPermitted, // exists, but belongs to someone this process may not signal (EPERM)
    gone,         // no such process (ESRCH), or not a valid process identifier (0 or less)
};
ProcessState processState(int pid);
// True for running and notPermitted.
bool processExists(int pid);

// The name of a process: its executable's file name (the kernel's short name, completed from the
// executable path or the first argument where the kernel cut it at 15 bytes). Absent when the process does
// not exist or cannot be read.
std::optional<std::string> processName(int pid);
// The environment a process was started with (its variables by name); absent when it cannot be read (gone,
// or another user's).
std::optional<std::map<std::string, std::string>> processEnvironment(int pid);
// This process's identifier on this machine.
int currentProcessID();
// True when `pid` is above 0 and the process's name equals `name` exactly.
bool isProcess(int pid, std::string_view name);
namespace host {
// The identifiers of this user's processes of that name on this machine, in ascending order (the system
// family's processIDs in platform/system/Process.h asks the installed backend).
std::vector<int> processIDs(std::string_view name);
} // namespace host

// The home folder of the account this process runs as, from the user database; absent when it has none.
std::optional<std::filesystem::path> accountHome();

// The moment the system last started (whole seconds, as the kernel reports it); absent when unreadable.
std::optional<std::chrono::system_clock::time_point> bootTime();

} // namespace platform::system
