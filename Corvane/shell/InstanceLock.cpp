#include "Corvane/shell/InstanceLock.h"

#include "core/store/SavedState.h"

#include <system_error>

namespace corvane::app {

std::filesystem::path instanceLockPath() {
    return core::SavedState::directory() / "corvane.lock";
}

platform::system::FileLock acquireInstanceLock() {
    std::error_code ignored;
    std::filesystem::create_directories(core::SavedState::directory(), ignored);
    const auto path = instanceLockPath();
    core::removePlantedLink(path);
    return platform::system::FileLock::tryLock(path);
}

} // namespace corvane::app
