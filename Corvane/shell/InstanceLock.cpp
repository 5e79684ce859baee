#include "Corvane/shell/InstanceLock.h"

#include "core/store/SavedState.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/system/SystemLog.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <system_error>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace system = platform::system;

namespace {

std::optional<int> notedPid(const std::string& text) {
    int pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// The instance noted in a lock file, when it still runs as a program of this one's name and is not this one.
bool notesAnotherLiveInstance(const std::string& text) {
    const auto pid = notedPid(text);
    const auto ownName = system::processName(system::currentProcessID());
    return pid && *pid != system::currentProcessID() && ownName && system::isProcess(*pid, *ownName);
}

// What stands at the lock's path now, without following a link; nothing when missing or unreadable.
std::string textAt(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    std::getline(in, text, '\0');
    return text;
}

} // namespace

std::filesystem::path instanceLockPath() {
    return core::SavedState::directory() / "corvane.lock";
}

platform::system::FileLock acquireInstanceLock() {
    std::error_code ignored;
    const bool newFolder = std::filesystem::create_directories(core::SavedState::directory(), ignored);
    const auto path = instanceLockPath();
    core::removePlantedLink(path);
    auto lock = platform::system::FileLock::tryLock(path);
    // No instance can have lost a lock file in a folder that did not exist: nothing to wait for.
    if (lock.held() && newFolder) {
        lock.record(std::to_string(system::currentProcessID()));
    }
    return lock;
}

bool confirmInstanceLock(platform::system::FileLock& lock) {
    const auto noted = lock.contents();
    const bool own = notedPid(noted) == system::currentProcessID();
    // A pid of a program that has ended (or is another program now) was left by an instance that is gone.
    if (!own && (!notedPid(noted) || notesAnotherLiveInstance(noted))) {
        dispatch::sleep(instanceLockConfirmWait);
        if (!lock.namesLockedFile(instanceLockPath())) {
            return false;
        }
    }
    lock.record(std::to_string(system::currentProcessID()));
    return true;
}

std::shared_ptr<dispatch::TimerSource> keepInstanceLock(platform::system::FileLock& lock) {
    auto timer = dispatch::TimerSource::make(dispatch::RunLoop::main());
    timer->setHandler([&lock] {
        const auto path = instanceLockPath();
        if (lock.namesLockedFile(path) || notesAnotherLiveInstance(textAt(path))) {
            return;
        }
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        core::removePlantedLink(path);
        if (lock.takeBack(path)) {
            system::log("Corvane: 하나만 띄우는 잠금 파일이 없어지거나 바뀌어 다시 잡음");
        }
    });
    timer->scheduleAfter(instanceLockCheckPeriod, instanceLockCheckPeriod);
    timer->resume();
    return timer;
}

} // namespace corvane::app
