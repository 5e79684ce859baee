#pragma once

#include "platform/system/System.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace platform::dispatch {
class TimerSource;
}

namespace corvane::app {

// The single-instance lock: "corvane.lock" in the data folder, held for the life of the process. The
// answer's outcome says whether this process is the instance (locked), another one is (heldByOther), or
// the lock could not be taken at all (openFailed, lockFailed: the caller must not run as a second instance).
platform::system::FileLock acquireInstanceLock();
std::filesystem::path instanceLockPath();

// How often the instance makes sure its lock file is still in place.
inline constexpr std::chrono::seconds instanceLockCheckPeriod{1};
// How long a start waits, before it runs, for a running instance to take back a lock file it lost: longer
// than one check of the instance.
inline constexpr std::chrono::milliseconds instanceLockConfirmWait{2500};

// Whether the lock just taken makes this process the instance. A lock file that no instance that has ended
// noted itself in may be one a running instance lost (deleted, or replaced) a moment ago: the start waits
// for that instance to take its path back, and is a second instance when it did. The instance notes itself
// in the file.
bool confirmInstanceLock(platform::system::FileLock& lock);
// From now on, checked every period on the main run loop: a lock file gone or replaced is made again and
// locked, unless another confirmed instance holds the file now standing there. The timer lives as long as
// the answer.
std::shared_ptr<platform::dispatch::TimerSource> keepInstanceLock(platform::system::FileLock& lock);

} // namespace corvane::app
