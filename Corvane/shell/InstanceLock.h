#pragma once

#include "platform/system/System.h"

#include <filesystem>

namespace corvane::app {

// The single-instance lock: "corvane.lock" in the data folder, held for the life of the process. The
// answer's outcome says whether this process is the instance (locked), another one is (heldByOther), or
// the lock could not be taken at all (openFailed, lockFailed: the caller must not run as a second instance).
platform::system::FileLock acquireInstanceLock();
std::filesystem::path instanceLockPath();

} // namespace corvane::app
