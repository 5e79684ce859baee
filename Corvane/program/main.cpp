#include "Corvane/shell/AppDelegate.h"
#include "Corvane/shell/EditMenu.h"
#include "Corvane/shell/InstanceLock.h"
#include "ax/AXWindow.h"
#include "platform/appkit/Application.h"
#include "platform/desk/DeskClient.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/EventSource.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/system/SystemLog.h"
#include "platform/workspace/Application.h"
#include "platform/workspace/Notifications.h"

#include <csignal>
#include <exception>
#include <iostream>

namespace {

// Neither a second instance nor the instance: the lock could not be taken.
constexpr int lockFailureStatus = 1;
constexpr int noDesktopStatus = 1;

} // namespace

int main() {
    using namespace corvane::app;
    namespace workspace = platform::workspace;
    // First of all: a termination signal during the start is handled by the shell once it is there, and the
    // program then quits in order like one terminated later.
    for (const int number : {SIGTERM, SIGINT}) {
        platform::dispatch::holdSignal(number);
    }
    try {
        platform::desk::installFromEnvironment(std::nullopt,
                                               {.name = "Corvane", .bundleID = "kr.halvory.corvane"});
    } catch (const std::exception& e) {
        std::cerr << "Corvane: no desktop to work on: " << e.what() << '\n';
        return noDesktopStatus;
    }

    // The lock lasts exactly as long as the process.
    static auto lock = acquireInstanceLock();
    const auto secondInstance = [] {
        platform::system::log("Corvane: 이미 떠 있어 끝냄 (떠 있는 쪽이 설정 창을 띄움)");
        workspace::postDistributedNotification(AppDelegate::reopenNotification);
        return 0;
    };
    switch (lock.outcome()) {
    case platform::system::FileLock::Outcome::locked:
        if (!confirmInstanceLock(lock)) {
            return secondInstance();
        }
        break;
    case platform::system::FileLock::Outcome::heldByOther:
        return secondInstance();
    case platform::system::FileLock::Outcome::openFailed:
    case platform::system::FileLock::Outcome::lockFailed:
        platform::system::log("Corvane: 하나만 띄우는 잠금을 못 잡아 끝냄 " + lock.error());
        return lockFailureStatus;
    }

    corvane::ax::AXWindow::limitMessaging();
    workspace::setActivationPolicy(workspace::ActivationPolicy::accessory);

    platform::appkit::ensureApplication();
    platform::appkit::bindMainQueue(dynamic_cast<platform::RealScheduler&>(platform::scheduler()));
    installEditMenu();
    static const auto lockKeeper = keepInstanceLock(lock);
    // Held for the life of the process and never destroyed: the system may end the process from inside the
    // main loop, and the windows the delegate holds must not outlive the framework's own tables.
    static const auto* delegate = new std::shared_ptr<AppDelegate>(AppDelegate::make());
    workspace::setApplicationDelegate((*delegate)->systemDelegate());
    platform::dispatch::async(platform::dispatch::mainQueue(),
                              [] { (*delegate)->applicationDidFinishLaunching(); });
    return platform::appkit::runMainLoop();
}
