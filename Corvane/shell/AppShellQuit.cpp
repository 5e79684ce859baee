// Quit, the termination signals and the system's power, wake and session events.
#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/engine/Engine.h"
#include "Corvane/session/Session.h"
#include "Corvane/shell/AppShell.h"
#include "Corvane/updates/Updates.h"
#include "ax/AXWindow.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/EventSource.h"

#include <csignal>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace workspace = platform::workspace;

namespace {

// The delay before the session retries after the machine wakes.
constexpr std::chrono::seconds wakeRetryDelay{2};

} // namespace

// The quitting flag makes any later call return at once, and activate checks the same flag, so the
// permission coming back during quit cannot restart input.
void AppShell::quit() {
    dispatch::assertMain();
    if (quitting) {
        return;
    }
    quitting = true;
    // Input and auto grouping stop before the groups are released, so no new group forms in the
    // meantime.
    stopInput();
    autoGrouping->stop();
    // The permission is asked again: it may have gone since the last check, and releasing without it
    // would leave windows half moved.
    if (active && trust()) {
        session->ungroupAll(true, false);
    } else if (!engine->groups.empty()) {
        // The groups stay in the state file, and startCore reads them back as leftovers at the
        // next start.
        log("권한 없이 끝남: 묶음 " + std::to_string(engine->groups.size()) + "개를 상태 파일에 남김");
    }
    ax::AXWindow::unquiet();
}

// Used after the moved copy has been relaunched: the full quit puts windows back, and only then
// does the process end with status 0.
void AppShell::quitNow() {
    quit();
    endProcess(0);
}

void AppShell::signalQuit() {
    quit();
    endProcess(0);
}

void AppShell::installSignalSources() {
    std::weak_ptr<AppShell> weak = weak_from_this();
    // Both signals lead to the same full quit, and each source is kept in signalSources for the
    // life of the shell.
    for (const int number : {SIGTERM, SIGINT}) {
        // A signal source keeps the signal from ending the process by itself.
        auto source = dispatch::EventSource::signal(number, dispatch::mainQueue());
        // The source delivers on the main queue, so quit runs on the same thread as all other
        // shell state.
        source->setHandler([weak] {
            dispatch::assertMain();
            if (auto self = weak.lock()) {
                self->signalQuit();
            }
        });
        source->resume();
        signalSources.push_back(std::move(source));
    }
}

void AppShell::observeSystem() {
    std::weak_ptr<AppShell> weak = weak_from_this();
    // The member-function pointer lets one closure serve each of the four handlers; the tokens are
    // kept so the observers stay registered.
    const auto observe = [&](workspace::Notification name, void (AppShell::*handler)()) {
        tokens.push_back(workspace::addObserver(name, [weak, handler](const workspace::NotificationInfo&) {
            dispatch::assertMain();
            if (auto self = weak.lock()) {
                ((*self).*handler)();
            }
        }));
    };
    observe(workspace::Notification::willPowerOff, &AppShell::powerOff);
    observe(workspace::Notification::didWake, &AppShell::didWake);
    observe(workspace::Notification::sessionDidResignActive, &AppShell::sessionResigned);
    observe(workspace::Notification::sessionDidBecomeActive, &AppShell::sessionActivated);
}

// Windows are put back before logout, restart or shutdown only while the permission is held;
// without it nothing can be moved.
void AppShell::powerOff() {
    log("로그아웃 · 재시동 · 끄기: 창을 원래대로");
    if (active) {
        session->ungroupAll(true, true);
    }
}

// After sleep the session retries its restore after wakeRetryDelay, and an update check is
// requested.
void AppShell::didWake() {
    session->scheduleRetry(wakeRetryDelay);
    updates->checkSoon();
}

void AppShell::sessionResigned() {
    autoGrouping->stop();
}

// checkTrust runs first, so active reflects the current permission before auto grouping is
// restarted.
void AppShell::sessionActivated() {
    checkTrust();
    if (active) {
        autoGrouping->start(settings);
    }
}

} // namespace corvane::app
