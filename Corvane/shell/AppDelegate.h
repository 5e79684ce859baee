#pragma once

#include "core/store/SettingsStore.h"
#include "platform/workspace/Application.h"
#include "platform/workspace/Notifications.h"

#include <memory>
#include <optional>

namespace corvane::ui {
class DropPreview;
}

namespace corvane::app {

class AppShell;
class AutoGrouping;
class Engine;
class FindTabs;
class Interaction;
class Session;

// Owns the long-lived components, makes those not needed at once on first use, and wires their callbacks
// before the shell starts. Main thread only.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    // The name of the notice a second instance posts so that this one shows its window.
    static constexpr const char* reopenNotification = "kr.halvory.corvane.reopen";

    static std::shared_ptr<AppDelegate> make();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;
    ~AppDelegate();

    void applicationDidFinishLaunching();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    platform::workspace::TerminateReply applicationShouldTerminate();
    void reopen();
    void wire();
    // The system's requests to this application, answered by this delegate while it lives.
    platform::workspace::ApplicationDelegate systemDelegate();

    // First-use accessors: every later call reaches the same object.
    std::shared_ptr<Session> session();
    std::shared_ptr<AutoGrouping> autoGrouping();
    std::shared_ptr<Interaction> interaction();
    std::shared_ptr<AppShell> shell();
    std::shared_ptr<FindTabs> findTabs();

    // ---- Fields
    const bool firstLaunch;
    const std::unique_ptr<core::SettingsStore> store;
    const std::shared_ptr<Engine> engine;

private:
    AppDelegate();

    std::shared_ptr<Session> session_;
    std::shared_ptr<AutoGrouping> auto_;
    std::shared_ptr<Interaction> interaction_;
    std::shared_ptr<AppShell> shell_;
    std::shared_ptr<FindTabs> findTabs_;
    std::shared_ptr<ui::DropPreview> preview_;
    std::optional<platform::workspace::ObserverToken> reopenToken_;
};

} // namespace corvane::app
