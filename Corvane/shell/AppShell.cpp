/*
 * Builds the shell from the delegate's parts and holds two helpers the other shell files share:
 * one line in the event log, and a delayed call on the main queue. The constructor gives every
 * callback field a do-nothing default, so a call made before wiring is harmless. It also makes its
 * own Updates when none is handed over, and ends the process by stopping the main loop with the
 * given status.
 */
#include "Corvane/shell/AppShell.h"

#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/engine/Engine.h"
#include "Corvane/session/FindTabs.h"
#include "Corvane/session/Session.h"
#include "Corvane/shell/FullLog.h"
#include "Corvane/updates/Updates.h"
#include "CorvaneUI/links/AppLinks.h"
#include "CorvaneUI/menu/AppMenu.h"
#include "CorvaneUI/onboarding/OnboardingWindowController.h"
#include "CorvaneUI/report/ReportForm.h"
#include "CorvaneUI/settings/SettingsWindowController.h"
#include "core/log/EventLog.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/StatusItem.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/EventSource.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/system/Process.h"

#include <utility>

namespace corvane::app {

namespace dispatch = platform::dispatch;

namespace {

constexpr std::string_view category = "앱";

} // namespace

// The constructor is private, so std::make_shared cannot reach it and the shell is created with
// new here.
std::shared_ptr<AppShell> AppShell::make(Parts parts) {
    return std::shared_ptr<AppShell>(new AppShell(std::move(parts)));
}

// settings starts as a copy of the store's settings at construction.
AppShell::AppShell(Parts parts)
    : store(parts.store), engine(std::move(parts.engine)), session(std::move(parts.session)),
      autoGrouping(std::move(parts.autoGrouping)), startInput([] {}), stopInput([] {}),
      onUpdateChanged([](bool) {}), trust(std::move(parts.trust)), firstLaunch(parts.firstLaunch),
      settings(parts.store.settings()), updates(parts.updates ? std::move(parts.updates) : Updates::make()),
      findTabs(std::move(parts.findTabs)), reportService{.address = ui::AppLinks::report()},
      endProcess([](int status) { platform::appkit::stopMainLoop(status); }) {}

AppShell::~AppShell() = default;

void AppShell::log(const std::string& message) {
    core::EventLog::write(category, message, fullLog);
}

// Only a weak reference goes into the queued block. If the shell is gone when the delay ends, fn
// is dropped and never runs.
void AppShell::later(std::chrono::nanoseconds delay, std::function<void(AppShell&)> fn) {
    std::weak_ptr<AppShell> weak = weak_from_this();
    dispatch::asyncAfter(dispatch::mainQueue(), delay, [weak, fn = std::move(fn)] {
        if (auto self = weak.lock()) {
            fn(*self);
        }
    });
}

} // namespace corvane::app
